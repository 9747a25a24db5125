#pragma once

#include "Canvas.h"

#include <vector>

// The one coordinate table of the room. Every object is designed in its own local units; a placement
// maps those units onto a plate (the room or a close-up). The drawing code paints through the same
// placement that the scene files are written with, so every hotspot sits on the drawn gear.
namespace artgen
{
struct Placement
{
    float x = 0, y = 0, sx = 1, sy = 1;

    juce::AffineTransform transform() const { return juce::AffineTransform::scale (sx, sy).translated (x, y); }
    P map (P p) const { return { x + p.x * sx, y + p.y * sy }; }
    P map (float px, float py) const { return map (P { px, py }); }
    R map (R r) const { return { x + r.getX() * sx, y + r.getY() * sy, r.getWidth() * sx, r.getHeight() * sy }; }
    Placement then (const Placement& outer) const // this inside `outer`
    {
        return { outer.x + x * outer.sx, outer.y + y * outer.sy, sx * outer.sx, sy * outer.sy };
    }
    // A placement that fits `local` (w x h) centred into `area` keeping the aspect.
    static Placement fit (float w, float h, R area);
};

struct KnobDef { const char* param; float x, y, r; const char* caption; };
struct FaderDef { const char* param; float x, yLo, yHi, w; const char* caption; };
struct LedDef { const char* key; float x, y, r; };

// A stomp box, local units 100 x 150.
constexpr float pedalW = 100, pedalH = 150;
struct PedalDef
{
    const char* name;
    const char* label;
    juce::uint32 colour;
    std::vector<KnobDef> knobs;
    std::vector<FaderDef> faders;
    std::vector<LedDef> leds;
    P switchCentre { 50, 124 };
    float switchRadius = 11;
    R switchBox() const { return { switchCentre.x - 16, switchCentre.y - 16, 32, 32 }; }
};

const std::vector<PedalDef>& pedals();
const PedalDef& pedal (const juce::String& name);

// The board, local 820 x 200; pedal i sits at boardPedal(i) inside it.
constexpr float boardW = 820, boardH = 200;
Placement boardPedal (int index);

// Amplifier head (360 x 140), cabinet (340 x 350), meter "audio station" (300 x 130), metronome
// (160 x 120), tape deck (240 x 115), clock (210 x 110), magazine pile (230 x 90).
constexpr float ampW = 360, ampH = 140, cabW = 340, cabH = 350, meterW = 300, meterH = 130;
constexpr float metroW = 160, metroH = 120, tapeW = 240, tapeH = 115, clockW = 210, clockH = 110;
constexpr float magsW = 230, magsH = 90;

const std::vector<KnobDef>& ampKnobs();       // amp_BASS ... amp_PRESENCE
P ampJewel();
R ampPanel();
R ampPowerSwitch();                           // the POWER toggle's body; its close-up hotspot
R cabGrille();

const std::vector<KnobDef>& meterKnobs();     // meter_INPUT, meter_MASTER, meter_WIDTH
constexpr int meterSteps = 12;
P meterLed (bool output, int step);
float meterLedRadius();
R meterButton (bool reset);                   // "audio" or "reset"

// The metronome's and the tape deck's screens carry panels drawn live (1000 x 583 and 1840 x 520), so
// each screen keeps that panel's aspect.
std::vector<P> metronomeScreen();             // four corners, clockwise from top-left
P metronomeLed();
constexpr float metronomeLedRadius = 3.4f;
R metronomeButton (bool tap);                 // "run" or "tap"

std::vector<P> tapeScreen();
P tapeLamp();
constexpr float tapeLampRadius = 3.0f;
KnobDef tapeLevelKnob();
// The deck's transport keys and its two reels behind a window, below the screen.
struct TapeKeyDef { const char* name; const char* label; R box; };
const std::vector<TapeKeyDef>& tapeKeys();
struct ReelDef { float x, y, r; };
const std::vector<ReelDef>& tapeReels();
R tapeReelWindow();
R clockScreen();

// Room placements (room plate pixels).
Placement roomBoard();
Placement roomPedal (int index);
Placement roomAmp();
Placement roomCab();
Placement roomMeter();
Placement roomMetronome();
Placement roomTape();
Placement roomClock();
Placement roomMagazines();

// Picture frames on the room wall: the outer box, the picture's corner rotation and the mat inset.
struct FrameDef { R outer; float degrees; float mat; juce::uint32 wood; };
const std::vector<FrameDef>& frames();
juce::AffineTransform frameRotation (const FrameDef& f); // about the frame's centre
R framePicture (const FrameDef& f);                      // before rotation

// Sticky notes in the room: box (the paper image's area) and the text quad.
struct NoteDef { const char* colour; R box; float degrees; juce::uint32 paper; };
const std::vector<NoteDef>& notes();

// Other room features.
R roomSign();
R roomGuitar();                    // the guitar's zoom target
R roomPaper();                     // the tone paper's box
std::vector<P> roomPaperQuad();
R roomTable();                     // the magazines
constexpr float floorLine = 700;   // where the wall meets the floor
std::vector<std::vector<P>> roomCables();

// ---- The office (its own design space, 1900 x 1050, the same size as the room plate) ----------------
// The editor's help map points at two of these: its "Phone" dot (602.5, 620) lies on officePhoneWide
// and its "Notes" dot (731.25, 597.5) on officeDeskNote, where the update note is drawn.
constexpr float officeDeskTop = 560;        // where the wall meets the desk
R officePhoneWide();                        // the telephone in the wide view ("phone_box")
R officePhoneBody();                        // the telephone's body in its close-up
struct PhoneKeyDef { const char* name; const char* label; };
const std::vector<PhoneKeyDef>& officePhoneKeys(); // in the order the keys are written
R officeKeyRow (int index);                 // a key's clickable row in the close-up
R officeKeyCap (int index);                 // the key itself, which lights up
R officeRedLamp();
R officeGreenLamp();
R officeDeskNote();                         // the desk note's paper in the wide view
R officeCloseNote();                        // the note's paper in its close view

// Ids of every knob with a room strip, with its pedal (object) and param.
struct KnobId { juce::String id, pedal, param; };
std::vector<KnobId> knobIds();
} // namespace artgen
