// The tuner face over the guitar's close view: tuning and reference, the six strings, the detected note,
// status, target and cents, the needle scale, the strobe window and the buttons that set the tuner.
#include "core/PitchDetector.h"
#include "room/EmbeddedResources.h"
#include "room/VantView.h"
#include "screens/TunerFace.h"

#include <cmath>

namespace
{
const juce::Colour cream (0xFFECE8DE), grey (0xFF96928A), signalColour (0xFFFF6028), green (0xFF78DC78);

// A reading can have a pitch that is no longer fresh. The big note stays up on hasPitch alone,
// while the status, target, needle and strobe go by this stricter test and fall back to idle.
bool readingShown (const vant::TunerReading& r) { return r.hasPitch && r.fresh; }

// Cuts off decimals instead of rounding. The buttons move the reference by whole steps.
juce::String wholeHz (float a) { return juce::String ((int) a); }
} // namespace

// Shared by painting and clicking, so a button moved here moves in both. Ids: 1 mute, 2 and 3
// reference down and up, 4 auto string, 5 chromatic, 10 to 14 the tunings, 20 to 25 the strings.
// Id 0 marks areas that do nothing when clicked.
std::vector<PanelButton> tunerFaceButtons()
{
    std::vector<PanelButton> b;
    b.push_back ({ 90, 130, 620, 700, 0, {} });
    b.push_back ({ 130, 772, 100, 36, 1, "Mute" });
    b.push_back ({ 240, 772, 36, 36, 2, "-" });
    b.push_back ({ 280, 772, 120, 36, 0, {} });
    b.push_back ({ 404, 772, 36, 36, 3, "+" });
    b.push_back ({ 480, 772, 190, 36, 5, "Chromatic" });
    const char* const tunings[] = { "Standard", "1/2 down", "1 down", "1 1/2 down", "Drop D" };
    for (int i = 0; i < 5; ++i)
        b.push_back ({ 130.0f + 114.0f * (float) i, 720, 104, 34, 10 + i, tunings[i] });
    // The string cells have no label; paintTunerFace draws the notes at the same x, 130 + 90 * i,
    // from its own numbers. Change both together.
    for (int i = 0; i < 6; ++i)
        b.push_back ({ 130.0f + 90.0f * (float) i, 392, 90, 58, 20 + i, {} });
    b.push_back ({ 548, 348, 122, 30, 4, "Auto string" });
    return b;
}

void drawTunerCaption (juce::Graphics& g, const juce::String& text, float x, float y, float height, juce::Colour colour,
                       juce::Justification justification, float width)
{
    g.setColour (colour);
    g.setFont (ZB::Embedded::namedFont ({}, height).withExtraKerningFactor (0.12f));
    // The box is 1.4 times the text height, cut to whole pixels: a height of 14 gives 19. Text too
    // wide is cut off without an ellipsis.
    g.drawText (text.toUpperCase(), juce::Rectangle<int> ((int) x, (int) y, (int) width, (int) (1.4f * height)), justification, false);
}

juce::String tunerHeaderText (const vant::PitchDetector& t)
{
    static const char* const names[] = { "Standard", "1/2 step down", "1 step down", "1 1/2 steps down", "Drop D" };
    // The tuning number is clamped, so a value outside 0 to 4 names the nearest tuning instead of
    // reading past the table.
    const juce::String tuning = t.chromatic ? "Chromatic" : names[juce::jlimit (0, 4, t.tuning)];
    return ("Tuner  -  A = " + wholeHz (t.referenceA) + "  -  " + tuning).toUpperCase();
}

// The status number is 1 for flat, 2 for in tune and 3 for sharp; others read as listening. It
// counts only while a reading is shown. Without one, the input level decides between the two
// prompts.
juce::String tunerStatusText (const vant::TunerReading& r, int status)
{
    if (readingShown (r))
        return status == 2 ? "In tune." : status == 3 ? "SHARP - TUNE DOWN" : status == 1 ? "FLAT - TUNE UP" : "Listening - hold the note.";
    return r.level >= 0.00056f ? "Listening - play one string." : "Play one string clearly.";
}

juce::String tunerTargetText (const vant::PitchDetector& t, const vant::TunerReading& r)
{
    juce::String text;
    if (readingShown (r))
    {
        // One decimal; a reading that rounds to zero reads "0.0", without a sign.
        auto cents = juce::String (r.centsFromTarget, 1);
        const bool zero = cents == "0.0" || cents == "-0.0";
        if (zero)
            cents = "0.0";
        // The octave follows MIDI note numbers: note 40 gives 40 / 12 - 1 = 2. A plus is added by
        // hand because negative numbers bring their own sign: 3.24 reads "+3.2 cents", and -0.04
        // reads "0.0 cents".
        text << "Target " << t.noteName (r.targetNote) << (r.targetNote / 12 - 1) << "  /  "
             << (r.centsFromTarget > 0 && ! zero ? "+" : "") << cents << " cents";
    }
    else
        text = t.chromatic ? "Free tuning: any note. Tap a string for a fixed target." : "Tap a target string. Chromatic tunes any note.";
    return text.toUpperCase();
}

// Index 0 is the 6th string and index 5 the 1st. Other values, such as -1 for no string, give an
// empty text.
juce::String tunerStringText (int i)
{
    static const char* const names[] = { "6th", "5th", "4th", "3rd", "2nd", "1st" };
    return i >= 0 && i <= 5 ? juce::String (names[i]) + " string" : juce::String();
}

// Two equal keys mean the face would look the same. Anything new that paintTunerFace shows must be
// added here. The input level is left out because it shows through the status text, which is in
// the key.
juce::String VantView::tunerFaceKey() const
{
    if (pitchDetector == nullptr)
        return {};
    const auto& t = *pitchDetector;
    const auto& r = tunerReading;
    juce::String key;
    // Cents and strobe phase go in unrounded, so the smallest move of needle or strobe changes the
    // key. The frequency is rounded to one decimal, as it is printed.
    key << tunerHeaderText (t) << "|" << tunerStatusText (r, tunerZone) << "|" << tunerTargetText (t, r) << "|" << (int) r.hasPitch
        << (int) r.fresh << (int) r.steady << "|" << r.nearestNote << "|" << juce::String (r.frequency, 1) << "|" << r.stringIndex
        << "|" << r.centsFromTarget << "|" << tunerZone << "|" << strobePhase << "|" << (int) t.chromatic << t.targetString
        << t.tuning << (int) t.muteWhileTuning.load() << "|" << wholeHz (t.referenceA);
    for (int note : t.stringNotes())
        key << "," << t.noteName (note);
    return key;
}

void VantView::paintTunerFace (juce::Graphics& g)
{
    if (pitchDetector == nullptr || currentView != "guitar" || zoom < 0.5f)
        return;
    const auto& t = *pitchDetector;
    const auto& r = tunerReading;
    // Runs before the transform is added, so the panel is converted to view pixels for the test.
    // The 2 pixels allow for soft edges.
    if (! g.clipRegionIntersects (juce::Rectangle<float> (90, 130, 620, 700).transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2)))
        return;

    // Takes the transform and the other drawing settings off again when the function returns.
    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (fitTransform);
    g.setOpacity (zoom);
    const bool shown = readingShown (r);
    const bool inTune = r.steady;

    g.setColour (juce::Colour (0xD00A0A0C));
    g.fillRoundedRectangle (90, 130, 620, 700, 18);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 41));
    g.drawRoundedRectangle (90, 130, 620, 700, 18, 1);

    drawTunerCaption (g, tunerHeaderText (t), 124, 158, 18, grey, juce::Justification::centredLeft);

    const auto notes = t.stringNotes();
    for (int k = 0; k < 6; ++k)
    {
        // A fixed target string is lit whether or not it sounds. In auto mode, where the target is
        // -1, the detected string lights up. Chromatic mode lights none.
        const bool lit = ! t.chromatic && (k == t.targetString || (t.targetString == -1 && r.hasPitch && k == r.stringIndex));
        g.setFont (ZB::Embedded::namedFont ("Georgia", lit ? 30.0f : 24.0f, juce::Font::bold));
        g.setColour (lit ? (inTune ? green : signalColour) : grey.withAlpha ((juce::uint8) 178));
        g.drawText (t.noteName (notes[(size_t) k]), juce::Rectangle<float> (130.0f + 90.0f * (float) k, 392, 90, 40),
                    juce::Justification::centred, false);
        // Strings count down from the left: cell 0 is number 6, in step with tunerStringText.
        drawTunerCaption (g, juce::String (6 - k), 130.0f + 90.0f * (float) k, 426, 10, grey.withAlpha ((juce::uint8) 153),
                          juce::Justification::centred, 90);
    }

    // Tests hasPitch and not readingShown, so the last note stays readable after its reading stops
    // being fresh.
    if (r.hasPitch)
    {
        const juce::String name = t.noteName (r.nearestNote);
        const auto big = ZB::Embedded::namedFont ("Georgia", 210, juce::Font::bold);
        g.setFont (big);
        g.setColour (cream);
        g.drawText (name, juce::Rectangle<float> (120, 180, 400, 230), juce::Justification::centredLeft, false);
        // Octave, frequency and string name start after the measured width of the note, because a
        // name with a sharp is wider than a single letter.
        const float x = (float) (int) (130.0f + big.getStringWidthFloat (name));
        g.setColour (grey);
        g.setFont (ZB::Embedded::namedFont ("Georgia", 64));
        g.drawText (juce::String (r.nearestNote / 12 - 1), juce::Rectangle<float> (x, 230, 80, 70), juce::Justification::centredLeft, false);
        g.setFont (ZB::Embedded::namedFont ("Georgia", 30));
        g.drawText (juce::String (r.frequency, 1) + " Hz", juce::Rectangle<float> (x, 316, 200, 36), juce::Justification::centredLeft, false);
        if (r.stringIndex >= 0)
            g.drawText (tunerStringText (r.stringIndex), juce::Rectangle<float> (x, 352, 260, 34), juce::Justification::centredLeft, false);
    }

    g.setFont (ZB::Embedded::namedFont ({}, 34));
    // Green here follows the tuner zone, while the needle and the strobe's centre line turn green
    // on the steady flag. They need not change at the same moment.
    g.setColour (shown ? (tunerZone == 2 ? green : cream) : grey);
    g.drawText (tunerStatusText (r, tunerZone), juce::Rectangle<float> (124, 458, 552, 40), juce::Justification::centredLeft, false);

    drawTunerCaption (g, tunerTargetText (t, r), 124, 503, 14, grey, juce::Justification::centredLeft);

    g.setColour (grey);
    g.fillRect (130.0f, 550.0f, 540.0f, 2.0f);
    // 100 cents span 540 pixels from x 130: -50 is at 130, 0 at 400 and +25 at 535. Ticks come
    // every 5 cents, or 27 pixels, with taller, numbered ones every 25.
    for (int c = -50; c <= 50; c += 5)
    {
        const float x = 130.0f + 540.0f * (float) (c + 50) / 100.0f;
        const float h = c % 25 == 0 ? 14.0f : 7.0f, w = c == 0 ? 3.0f : 1.0f;
        g.setColour (c == 0 ? signalColour : grey);
        g.fillRect (c == 0 ? x - 1.5f : x - 0.5f, 550.0f - h, w, h);
        if (c % 25 == 0)
            drawTunerCaption (g, c == 0 ? juce::String ("0") : (c > 0 ? "+" : "") + juce::String (c), x - 30.0f, 558, 14, grey,
                              juce::Justification::centred, 60);
    }
    if (shown)
    {
        // The reading is held to the ends of the scale, so a note 80 cents sharp puts the needle
        // at +50. 10 cents sharp gives 130 + 540 * 60 / 100 = 454.
        const float n = 130.0f + 540.0f * (float) (juce::jlimit (-50.0, 50.0, r.centsFromTarget) + 50.0) / 100.0f;
        juce::Path needle;
        needle.addTriangle (n - 9.0f, 490.0f, n + 9.0f, 490.0f, n, 546.0f);
        g.setColour (inTune ? green : signalColour);
        g.fillPath (needle);
    }

    const juce::Rectangle<float> strobe (130, 630, 540, 54);
    g.setColour (juce::Colour (0xFF0C0C0E));
    g.fillRect (strobe);
    {
        // The narrower clip ends with this block; the centre line and frame that follow are drawn
        // without it.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (strobe.toNearestInt());
        // The light bar colour is written without an alpha byte, which makes it fully transparent
        // until withAlpha gives it one.
        g.setColour (shown ? juce::Colour (0xE8E2D2).withAlpha ((juce::uint8) (inTune ? 255 : 204)) : juce::Colour (0xFF3A3834));
        // Bars of 22 repeat every 44 pixels. Starting one period early and ending one late keeps
        // the window filled as the phase moves from 0 to 44: at phase 10 the bars start at 96,
        // 140, 184 and so on, and the clip cuts off the overhang.
        for (float x = 130.0f + strobePhase - 44.0f; x < 130.0f + 540.0f + 44.0f; x += 44.0f)
            g.fillRect (x, 630.0f, 22.0f, 54.0f);
    }
    g.setColour (inTune ? green : signalColour);
    // Centred on x 400, straight below the scale's zero.
    g.fillRect (130.0f + 270.0f - 1.0f, 630.0f, 2.0f, 54.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 64));
    g.drawRect (strobe, 1.0f);
    drawTunerCaption (g, "Strobe: right = sharp, left = flat, still = in tune", 130, 692, 13, grey, juce::Justification::centredLeft);

    for (const auto& b : tunerFaceButtons())
    {
        if (b.id == 0)
        {
            // Of the two areas with id 0, the width picks out the reference readout, 120 wide,
            // from the whole panel at 620.
            if (b.w > 100 && b.w < 600)
                drawTunerCaption (g, "A = " + wholeHz (t.referenceA), 280, 781, 16, cream, juce::Justification::centred, 120);
            continue;
        }
        if (b.id >= 20)
            continue;
        // The highlights mirror what clickTunerFace sets. Chromatic mode turns off those of the
        // tunings and of Auto string, and a fixed string turns off Auto string alone.
        const bool active = (b.id == 1 && t.muteWhileTuning.load()) || (b.id >= 10 && b.id <= 14 && b.id - 10 == t.tuning && ! t.chromatic)
                         || (b.id == 4 && ! t.chromatic && t.targetString == -1) || (b.id == 5 && t.chromatic);
        g.setColour (active ? signalColour : juce::Colours::white.withAlpha ((juce::uint8) 71));
        g.drawRoundedRectangle (b.x, b.y, b.w, b.h, 8.0f, active ? 1.5f : 1.0f);
        drawTunerCaption (g, b.label, b.x, b.y + (b.h - 22.0f) / 2.0f, 15, active ? cream : grey, juce::Justification::centred, b.w);
    }
}

// Takes q in the face's own units, the ones used by tunerFaceButtons, not in view pixels. True
// means the click is used up, which also holds for a bare spot on the panel. Without a detector it
// is false everywhere.
bool VantView::clickTunerFace (juce::Point<float> q)
{
    if (pitchDetector == nullptr)
        return false;
    auto& t = *pitchDetector;
    for (const auto& b : tunerFaceButtons())
    {
        // The whole-panel entry comes first in the list, so id 0 must be passed over or it would
        // catch each click. Right and bottom edges are excluded: x 220, where two string cells
        // meet, belongs to the second.
        if (b.id == 0 || ! (q.x >= b.x && q.y >= b.y && q.x < b.x + b.w && q.y < b.y + b.h))
            continue;
        const int id = b.id;
        if (id == 1)
        {
            bool was = t.muteWhileTuning.load();
            // Flips an atomic flag in one step. If the exchange fails, was is reloaded with the
            // current value and the flip is tried again from there, so a change made meanwhile by
            // other code is not lost.
            while (! t.muteWhileTuning.compare_exchange_weak (was, ! was)) {}
        }
        else if (id == 2)
            t.referenceA = juce::jmax (t.referenceA - 1.0f, 430.0f);
        else if (id == 3)
            t.referenceA = juce::jmin (t.referenceA + 1.0f, 450.0f);
        else if (id >= 20 && id <= 25)
        {
            // Choosing a string fixes the target and leaves chromatic mode, but keeps the tuning.
            t.targetString = id - 20;
            t.chromatic = false;
        }
        else if (id >= 10 && id <= 14)
        {
            t.tuning = id - 10;
            // A string fixed under the old tuning is let go, and the detected string becomes the
            // target again.
            t.targetString = -1;
            t.chromatic = false;
        }
        else if (id == 4 || id == 5)
        {
            t.targetString = -1;
            t.chromatic = id == 5;
        }
        // A new setting invalidates what the face showed; status and strobe phase stay.
        vant::TunerReading cleared;
        cleared.fresh = cleared.hasPitch = cleared.steady = false;
        cleared.targetNote = cleared.nearestNote = 0;
        cleared.stringIndex = -1;
        tunerReading = cleared;
        return true;
    }
    // The panel's own bounds: 90 + 620 = 710 and 130 + 700 = 830.
    return q.x >= 90 && q.y >= 130 && q.x < 710 && q.y < 830;
}
