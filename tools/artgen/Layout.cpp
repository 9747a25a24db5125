/*
 * Supplies the positions and sizes that the drawings and the scene files share. Parts of a piece
 * of gear are given in that gear's local units; the room functions return placements that scale
 * and shift those units to plate pixels, and a pedal goes through two of them, board then room.
 * The table accessors hand out references to lists built once on first call, so callers may keep
 * them. Cable curves and knob ids are computed afresh on each call, the ids from the pedal, amp
 * and meter tables.
 */
#include "Layout.h"

#include <cmath>

namespace artgen
{
Placement Placement::fit (float w, float h, R area)
{
    // The smaller ratio wins, so the whole shape fits and the other axis is left with equal
    // margins: 300 x 130 into 600 x 600 gives a scale of 2 and 170 free above and below. Both w
    // and h must be non-zero.
    const float s = juce::jmin (area.getWidth() / w, area.getHeight() / h);
    return { area.getCentreX() - w * s * 0.5f, area.getCentreY() - h * s * 0.5f, s, s };
}

// Table order is board order, since boardPedal() takes the index. Faders list yLo before yHi, and
// as y grows downwards the low end (78) lies below the high end (22).
const std::vector<PedalDef>& pedals()
{
    static const std::vector<PedalDef> table {
        { "gate", "NOISE GATE", 0xff2f5d50,
          { { "THRESHOLD", 28, 34, 12, "THRESH" }, { "DECAY", 72, 34, 12, "DECAY" }, { "MODE", 50, 64, 8, "MODE" } },
          {},
          { { "gate_check", 30, 88, 3.2f }, { "gate_reduction", 70, 88, 3.2f } } },
        { "comp", "COMPRESSOR", 0xff2b4f7e,
          { { "SENSITIVITY", 28, 40, 14, "SENS" }, { "OUTPUT", 72, 40, 14, "OUTPUT" } },
          {},
          { { "comp_led", 50, 88, 3.2f } } },
        { "drive", "OVERDRIVE", 0xffc8a23a,
          { { "GAIN", 28, 40, 14, "GAIN" }, { "LEVEL", 72, 40, 14, "LEVEL" } },
          {},
          { { "drive_led", 50, 88, 3.2f } } },
        { "eq", "GRAPHIC EQ", 0xffd9d4c7,
          {},
          { { "100", 17, 78, 22, 3.5f, "100" }, { "200", 28, 78, 22, 3.5f, "200" }, { "400", 39, 78, 22, 3.5f, "400" },
            { "800", 50, 78, 22, 3.5f, "800" }, { "1K6", 61, 78, 22, 3.5f, "1.6k" }, { "3K2", 72, 78, 22, 3.5f, "3.2k" },
            { "LEVEL", 85, 78, 22, 3.5f, "LVL" } },
          { { "eq_led", 50, 94, 3.2f } } },
        { "delay", "ANALOG DELAY", 0xff3d7f9a,
          { { "DTIME", 28, 30, 11, "TIME" }, { "FBACK", 72, 30, 11, "REPEAT" },
            { "ELEVEL", 28, 62, 11, "LEVEL" }, { "MODE", 72, 62, 11, "MODE" } },
          {},
          { { "delay_led", 50, 88, 3.2f } } },
        { "reverb", "REVERB", 0xff7a3448,
          { { "MIX", 28, 30, 11, "MIX" }, { "DECAY", 72, 30, 11, "DECAY" },
            { "TONE", 28, 62, 11, "TONE" }, { "MODE", 72, 62, 11, "MODE" } },
          {},
          { { "reverb_led", 50, 88, 3.2f } } },
    };
    return table;
}

const PedalDef& pedal (const juce::String& name)
{
    // A linear search by exact, case-sensitive name. An unknown name yields the first entry, so
    // the returned reference is valid for any input.
    for (const auto& p : pedals())
        if (name == p.name)
            return p;
    return pedals().front();
}

// Pedals are 100 wide at a pitch of 120, leaving gaps of 20. With six pedals the last spans x 650
// to 750, inside the board's 820; a seventh would end at 870.
Placement boardPedal (int index) { return { 50.0f + (float) index * 120.0f, 18.0f, 1.0f, 1.0f }; }

const std::vector<KnobDef>& ampKnobs()
{
    static const std::vector<KnobDef> table { { "BASS", 118, 100, 13, "BASS" }, { "MIDDLE", 168, 100, 13, "MIDDLE" },
                                              { "TREBLE", 218, 100, 13, "TREBLE" }, { "PRESENCE", 268, 100, 13, "PRESENCE" } };
    return table;
}
P ampJewel() { return { 320, 100 }; }
R ampPanel() { return { 14, 72, 332, 56 }; }
R ampPowerSwitch() { return { 62, 92, 10, 16 }; }
R cabGrille() { return { 22, 22, 296, 300 }; }

const std::vector<KnobDef>& meterKnobs()
{
    static const std::vector<KnobDef> table { { "INPUT", 190, 52, 14, "INPUT" }, { "MASTER", 228, 52, 14, "MASTER" },
                                              { "WIDTH", 266, 52, 14, "WIDTH" } };
    return table;
}
// Steps count from 0 to meterSteps - 1, so the last lamp is centred at 24 + 11 * 11.5 = 150.5,
// left of the INPUT knob's edge at 176.
P meterLed (bool output, int step) { return { 24.0f + (float) step * 11.5f, output ? 62.0f : 38.0f }; }
float meterLedRadius() { return 3.6f; }
R meterButton (bool reset) { return reset ? R { 92, 92, 58, 20 } : R { 24, 92, 58, 20 }; }

// 120 x 70 is a ratio of 1.714, matching the live panel's 1000 x 583; moving one corner means
// keeping that ratio.
std::vector<P> metronomeScreen() { return { { 20, 14 }, { 140, 14 }, { 140, 84 }, { 20, 84 } }; }
P metronomeLed() { return { 80, 102 }; }
R metronomeButton (bool tap) { return tap ? R { 104, 94, 36, 16 } : R { 20, 94, 36, 16 }; }

std::vector<P> tapeScreen() { return { { 14, 12 }, { 226, 12 }, { 226, 72 }, { 14, 72 } }; }
P tapeLamp() { return { 150, 90 }; }
KnobDef tapeLevelKnob() { return { "LEVEL", 206, 94, 12, "LEVEL" }; }
const std::vector<TapeKeyDef>& tapeKeys()
{
    // Columns step by 12.5 for keys 11 wide, so neighbouring boxes stay 1.5 apart and do not
    // overlap.
    static const std::vector<TapeKeyDef> keys = {
        { "rew", "<<", { 80.0f, 77.0f, 11.0f, 10.0f } },  { "play", ">", { 92.5f, 77.0f, 11.0f, 10.0f } },
        { "stop", "[]", { 105.0f, 77.0f, 11.0f, 10.0f } }, { "ff", ">>", { 117.5f, 77.0f, 11.0f, 10.0f } },
        { "rec", "REC", { 130.0f, 77.0f, 11.0f, 10.0f } }, { "a", "A", { 80.0f, 90.0f, 11.0f, 10.0f } },
        { "b", "B", { 92.5f, 90.0f, 11.0f, 10.0f } },      { "loop", "LOOP", { 105.0f, 90.0f, 11.0f, 10.0f } },
        { "rtz", "RTZ", { 117.5f, 90.0f, 11.0f, 10.0f } },
    };
    return keys;
}
const std::vector<ReelDef>& tapeReels()
{
    static const std::vector<ReelDef> reels = { { 30.0f, 93.0f, 10.0f }, { 60.0f, 93.0f, 10.0f } };
    return reels;
}
R tapeReelWindow() { return { 14.0f, 78.0f, 62.0f, 30.0f }; }
R clockScreen() { return { 14, 12, 182, 52 }; }

Placement roomBoard() { return { 540, 790, 1.0f, 0.82f }; }
// Composes pedal-in-board with board-in-room. Pedal 2 sits at local (290, 18), which becomes (830,
// 804.76) with scales 1 and 0.82, so it is squashed vertically along with the board.
Placement roomPedal (int index) { return boardPedal (index).then (roomBoard()); }
Placement roomAmp() { return { 870, 300, 1, 1 }; }
Placement roomCab() { return { 880, 440, 1, 1 }; }
// Scales the meter to 260 plate pixels wide; the same factor on both axes keeps its aspect.
Placement roomMeter() { return { 1500, 836, 260.0f / meterW, 260.0f / meterW }; }
Placement roomMetronome() { return { 227, 544, 0.8f, 0.8f }; }
Placement roomTape() { return { 1520, 525, 1, 1 }; }
Placement roomClock() { return { 1480, 60, 1, 1 }; }
Placement roomMagazines() { return { 1545, 678, 1, 1 }; }

const std::vector<FrameDef>& frames()
{
    // In left-to-right order of their boxes: the room numbers frames that way (frame0 is the leftmost).
    // Square, because the pictures they show are square (a chosen photo is cropped to its centre square).
    static const std::vector<FrameDef> table {
        { { 70, 111, 178, 178 }, -1.5f, 16, 0xff3b2618 },
        { { 104, 328, 132, 132 }, 1.2f, 12, 0xff5a3b22 },
        { { 277, 117, 186, 186 }, 0.8f, 14, 0xff1d1b1a },
        { { 285, 327, 120, 120 }, -2.2f, 11, 0xff222222 },
        { { 452, 319, 146, 146 }, 0.5f, 14, 0xff6b4a2c },
        { { 505, 99, 126, 126 }, 2.0f, 12, 0xffb08a4e },
        { { 1279, 199, 144, 144 }, -1.0f, 13, 0xff2a1c12 },
        { { 1305, 362, 128, 128 }, 1.6f, 12, 0xffa98458 },
    };
    return table;
}

juce::AffineTransform frameRotation (const FrameDef& f)
{
    // JUCE takes radians, and pivoting on the box's centre keeps the frame in place while it
    // tilts.
    return juce::AffineTransform::rotation (f.degrees * juce::MathConstants<float>::pi / 180.0f,
                                            f.outer.getCentreX(), f.outer.getCentreY());
}

// The mat comes off all four sides, so the first frame's 178 square leaves a picture of 146.
R framePicture (const FrameDef& f) { return f.outer.reduced (f.mat); }

const std::vector<NoteDef>& notes()
{
    static const std::vector<NoteDef> table {
        { "yellow", { 1132, 168, 92, 92 }, -4.0f, 0xfff6e27a },
        { "blue", { 1306, 84, 84, 84 }, 3.0f, 0xff9fd0ee },
        { "pink", { 470, 498, 82, 82 }, -2.5f, 0xfff4a9c4 },
    };
    return table;
}

R roomSign() { return { 838, 158, 224, 86 }; }
R roomGuitar() { return { 662, 236, 196, 560 }; }
R roomPaper() { return { 122, 852, 228, 66 }; }
std::vector<P> roomPaperQuad() { return { { 142, 858 }, { 330, 852 }, { 348, 912 }, { 124, 918 } }; }
R roomTable() { return roomMagazines().map (R { 0, 0, magsW, magsH }); }

namespace
{
// Catmull-Rom through the control points, sampled evenly per segment.
std::vector<P> spline (const std::vector<P>& c, int perSegment)
{
    std::vector<P> out;
    for (size_t i = 0; i + 1 < c.size(); ++i)
    {
        // Each segment runs from p1 to p2, with p0 and p3 only shaping the tangents. At either end
        // of the list the missing neighbour is replaced by the end point itself, which keeps the
        // indices in range.
        const P p0 = c[i == 0 ? 0 : i - 1], p1 = c[i], p2 = c[i + 1], p3 = c[juce::jmin (c.size() - 1, i + 2)];
        for (int k = 0; k < perSegment; ++k)
        {
            const float t = (float) k / (float) perSegment, t2 = t * t, t3 = t2 * t;
            out.push_back ((p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2
                            + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) * 0.5f);
        }
    }
    // Each segment stops short of t = 1 because the next one starts on that point, so the final
    // control point has to be added here. Eight points at 3 per segment give 7 * 3 + 1 = 22. The
    // list must not be empty.
    out.push_back (c.back());
    return out;
}
} // namespace

std::vector<std::vector<P>> roomCables()
{
    // Guitar jack -> floor -> the board's input; the board's output -> up the cabinet -> amp input.
    return { spline ({ { 760, 772 }, { 742, 786 }, { 660, 788 }, { 566, 780 }, { 506, 802 }, { 492, 852 }, { 514, 900 }, { 552, 906 } }, 3),
             spline ({ { 1338, 900 }, { 1372, 858 }, { 1352, 800 }, { 1250, 772 }, { 1236, 640 }, { 1228, 470 }, { 1214, 414 } }, 4) };
}

// The prefix keeps ids distinct where gear shares a param name, as in gate_DECAY and reverb_DECAY.
// Only the knob lists are read, so the eq's faders and the tape deck's level knob get no id.
std::vector<KnobId> knobIds()
{
    std::vector<KnobId> ids;
    for (const auto& p : pedals())
        for (const auto& k : p.knobs)
            ids.push_back ({ juce::String (p.name) + "_" + k.param, p.name, k.param });
    for (const auto& k : ampKnobs())
        ids.push_back ({ juce::String ("amp_") + k.param, "amp", k.param });
    for (const auto& k : meterKnobs())
        ids.push_back ({ juce::String ("meter_") + k.param, "meter", k.param });
    return ids;
}
} // namespace artgen
