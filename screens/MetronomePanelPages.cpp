// The metronome's 1000 x 583 panel: its controls for each screen mode, their texts and positions, how
// each kind is drawn, and the panel image re-rendered only when the panel's state key changes.
#include "core/MetronomeEngine.h"
#include "room/EmbeddedResources.h"
#include "room/VantView.h"

#include <cmath>
#include <mutex>

namespace
{
// Lays out, draws and caches the metronome's panel. metronomeControls builds one list of boxes,
// texts and ids for the current mode, in panel units, and both the painting and the hit test read
// it, so what is drawn is what can be clicked. currentMetronomePanel joins the visible state into
// a key and paints a new image only when the key differs from the stored one or no valid image
// exists. Layout and painting read the settings under the metronome's recursive lock, which lets
// them call each other while holding it.
constexpr juce::uint32 inkArgb = 0xFF17161A, greyArgb = 0xFF6D6A72, lineArgb = 0xFFC9C5BC, boxArgb = 0xFFE6E2D9,
                       runningArgb = 0xFF1F7A4D;

// background also serves as the text colour on filled shapes, such as the current tab, so the two
// must stay in contrast.
struct PanelColours
{
    juce::Colour background, accent;
};

PanelColours coloursFor (const juce::String& mode)
{
    if (mode == "learn")
        return { juce::Colour (0xFFEEF4EC), juce::Colour (0xFF2F6B4F) };
    if (mode == "advanced")
        return { juce::Colour (0xFFECEFF5), juce::Colour (0xFF3A5578) };
    return { juce::Colour (0xFFF4F2ED), juce::Colour (0xFF9A5A1E) };
}

// The panel's text face (the default sans-serif through the face map).
juce::Font panelFont (float height, bool bold)
{
    return ZB::Embedded::namedFont ({}, height, bold ? juce::Font::bold : juce::Font::plain);
}

// Builds the list top-down: a header or row takes its height from the top of its column area.
struct PanelRowBuilder
{
    std::vector<MetronomeControl>& list;
    float a; // row height

    // Shrinks the column it is given, so the order of calls is the order on the panel. labelOnly
    // keeps the header out of hit tests.
    void addHeader (juce::Rectangle<float>& column, const juce::String& title)
    {
        MetronomeControl c;
        c.bounds = column.removeFromTop (juce::jmin (0.82f * a, column.getHeight()));
        c.valueBox = c.bounds;
        c.label = title;
        c.kind = 1;
        c.labelOnly = 1;
        list.push_back (c);
    }

    // Splits a row into a label area of 46% and a strip of left arrow, value and right arrow. In
    // the 472.88 wide left column the strip starts at 245.5 and is 255.4 wide; 20% of that exceeds
    // 28, so each arrow gets 28 and the value box the 199.4 between them.
    void addRow (juce::Rectangle<float>& column, const juce::String& label, const juce::String& value, int id, int kind)
    {
        MetronomeControl c;
        c.bounds = column.removeFromTop (juce::jmin (a, column.getHeight()));
        const float x = c.bounds.getX(), y = c.bounds.getY(), w = c.bounds.getWidth(), r = c.bounds.getHeight();
        // Boxes are inset by 0.15 of a row above and below; a row cut to less than 0.3 of the full
        // height gets boxes of height 0 rather than a negative one.
        const float t = y + 0.15f * a, ih = juce::jmax (0.0f, r - 0.3f * a);
        const float g = x + 0.46f * w, d = juce::jmax (0.0f, x + w - g);
        const float k = juce::jmin (0.2f * d, 28.0f), kl = juce::jmin (k, d);
        const float d2 = d - kl, kr = juce::jmin (d2, k);
        c.leftBox = { g, t, kl, ih };
        c.rightBox = { g + kl + d2 - kr, t, kr, ih };
        c.valueBox = { g + kl, t, d2 - kr, ih };
        c.label = label;
        c.valueText = value;
        c.id = id;
        c.kind = (juce::uint8) kind;
        list.push_back (c);
    }
};

// The whole button is its value box, so a click counts as a forward step. The caption goes into
// valueText and label stays empty, which is how the painting tells buttons from setting rows.
void addPanelButton (std::vector<MetronomeControl>& list, juce::Rectangle<float> bounds, const juce::String& caption, int id)
{
    MetronomeControl c;
    c.bounds = c.valueBox = bounds;
    c.valueText = caption;
    c.id = id;
    c.kind = 1;
    list.push_back (c);
}

juce::String onOff (bool on) { return on ? "On" : "Off"; }

void paintPanelReadout (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption,
                        const juce::String& value, juce::Colour valueColour)
{
    const float h = area.getHeight(), c = juce::jmin (0.38f * h, h);
    g.setColour (juce::Colour (greyArgb));
    g.setFont (panelFont (0.24f * h, false));
    g.drawText (caption, area.withHeight (c), juce::Justification::centred, false);
    g.setColour (valueColour);
    g.setFont (panelFont (0.58f * (h - c), true));
    g.drawText (value, area.withTrimmedTop (c), juce::Justification::centred, false);
}

void paintPanelArrow (juce::Graphics& g, juce::Rectangle<float> box, bool pointsRight, float alpha)
{
    // Clamped to 0 to 255 before the cast to a byte, which would otherwise wrap; 0.55 gives 140.
    const int a = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f);
    // Taking the smaller side keeps the triangle inside the box: it reaches 0.42 of that side up
    // and down, and less sideways.
    const float r = 0.42f * juce::jmin (box.getWidth(), box.getHeight());
    const auto centre = box.getCentre();
    const float base = pointsRight ? centre.x - 0.55f * r : centre.x + 0.55f * r;
    const float tip = pointsRight ? centre.x + 0.65f * r : centre.x - 0.65f * r;
    juce::Path p;
    p.addTriangle (base, centre.y - r, tip, centre.y, base, centre.y + r);
    g.setColour (juce::Colour (inkArgb).withAlpha ((juce::uint8) a));
    g.fillPath (p);
}
} // namespace

float MetronomeControl::sliderFraction (float x) const
{
    const float f = (x - leftBox.getX()) / juce::jmax (1.0f, rightBox.getRight() - 52.0f - leftBox.getX());
    // A NaN fails every range comparison, so it is caught before the clamp.
    return std::isnan (f) ? 0.0f : juce::jlimit (0.0f, 1.0f, f);
}

// The host's tempo is shown only once hostSynced is set; hostSync alone still shows the
// metronome's own tempo. The metronome must exist.
int VantView::shownMetronomeTempo() const
{
    return juce::roundToInt (metronome->hostSynced.load() ? metronome->hostTempo.load() : metronome->tempo.load());
}

juce::String VantView::metronomeOrderText() const
{
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    const auto& mode = metronome->settings.mode;
    return mode == "ramp" ? "Ramp" : mode == "random" ? "Random" : "Step";
}

juce::String VantView::metronomeSubdivisionText() const
{
    static const char* const names[] = { "quarter", "eighth", "triplet", "sixteenth", "quintuplet", "sextuplet", "septuplet", "32nd" };
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    // Keeps the index inside the eight names: 3 gives "3 - triplet", and 0 would read as 1.
    const int n = juce::jlimit (1, 8, metronome->settings.subdivision);
    return juce::String (n) + " - " + names[n - 1];
}

// Rebuilt on each call, in drawing order; the hit test takes the first box that contains the
// point. Entries come and go with the mode, an open question and isPlugin, so callers must go by
// id, not by index.
std::vector<MetronomeControl> VantView::metronomeControls() const
{
    std::vector<MetronomeControl> list;
    if (metronome == nullptr)
        return list;
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    const auto& s = metronome->settings;
    const auto& m = metronomePanelState;
    const int mode = metronome->modeIndex();
    // Shares 387 units of height by 10 or 8: rows are 38.7 high in mode 2, which has the longest
    // columns, and 48.375 in the others.
    const float a = mode == 2 ? 387.0f / 10.0f : 387.0f / 8.0f;
    const float b = juce::jmin (1.05f * a, 387.0f);
    PanelRowBuilder rows { list, a };

    // Takes the place where the painting puts the NEXT readout when isPlugin is false.
    if (isPlugin)
        addPanelButton (list, { 412.0f, 28.0f, 179.76f, 58.0f }, metronome->hostSync.load() ? "DAW SYNC" : "FREE RUN", 14);

    {
        float x0 = 28.0f, remaining = 944.0f;
        const char* const tabs[] = { "STANDARD", "LEARN", "ADVANCED" };
        for (int i = 0; i < 3; ++i)
        {
            // Each tab gets 314.67 less a margin of 4 on both sides. Ids 60 to 62 follow the order
            // of the mode table in clickMetronomePanel, so the two arrays must agree.
            const float p = juce::jmin (remaining, 944.0f / 3.0f);
            addPanelButton (list, { x0 + 4.0f, 115.0f, juce::jmax (0.0f, p - 8.0f), juce::jmax (0.0f, 0.92f * a - 6.0f) }, tabs[i], 60 + i);
            x0 += p;
            remaining -= p;
        }
    }

    // Both columns start below the tab strip: in mode 0 b is 50.8, which puts their top at 162.8
    // and leaves 336.2 for rows.
    juce::Rectangle<float> left (28.0f, 112.0f + b, 472.88f, 387.0f - b), right (536.88f, 112.0f + b, 435.12f, 387.0f - b);
    // Uses the same limits as the click on id 11, so that the name shown is the one the arrows
    // step from.
    const auto feel = s.feel > 0.55 ? "Swing" : s.feel >= 0.45 ? "Normal" : "Shuffle";
    const auto sound = s.sound.substring (0, 1).toUpperCase() + s.sound.substring (1);
    const auto volume = juce::String (juce::roundToInt (s.clickVolume * 100.0f)) + "%";
    // The one place that ties a setting's id to its label, text and kind. Kind 0 together with an
    // entry in metronomeValueRange is what lets a click on the value start typing.
    auto row = [&] (juce::Rectangle<float>& column, int id) {
        switch (id)
        {
            case 1: rows.addRow (column, "Slowest (BPM)", juce::String (s.start), 1, 0); break;
            case 2: rows.addRow (column, "Fastest (BPM)", juce::String (s.end), 2, 0); break;
            case 3: rows.addRow (column, "Step (BPM)", juce::String (s.step), 3, 0); break;
            case 4: rows.addRow (column, "Hold each (s)", juce::String ((int) s.stepDurationSec), 4, 0); break;
            case 5: rows.addRow (column, "Glide (s)", juce::String ((int) s.rampSec), 5, 0); break;
            case 6: rows.addRow (column, "Order", metronomeOrderText(), 6, 1); break;
            case 7: rows.addRow (column, "Loop", onOff (s.loop), 7, 1); break;
            case 8: rows.addRow (column, "Beats/measure", juce::String (s.beatsPerMeasure), 8, 0); break;
            case 9: rows.addRow (column, "Subdivision", metronomeSubdivisionText(), 9, 1); break;
            case 11: rows.addRow (column, "Feel", feel, 11, 1); break;
            case 12: rows.addRow (column, "Sound", sound, 12, 1); break;
            case 13: rows.addRow (column, "Volume", volume, 13, 0); break;
            case 15: rows.addRow (column, "Tempo", juce::String (s.start), 15, 0); break;
            case 16: rows.addRow (column, "Half speed", onOff (s.halfSpeed), 16, 1); break;
            default: break;
        }
    };

    if (mode == 0)
    {
        rows.addHeader (left, "TEMPO");
        for (int id : { 15, 8, 9 })
            row (left, id);
        rows.addHeader (right, "SOUND");
        for (int id : { 16, 12, 13 })
            row (right, id);
    }
    else if (mode == 1)
    {
        rows.addHeader (left, "TEMPO LADDER");
        // A header and six rows need 6.82 row heights of the 6.95 the column has, so a further row
        // would be cut short.
        for (int id : { 1, 2, 3, 4, 6, 7 })
            row (left, id);
        rows.addHeader (right, "BEAT & SOUND");
        for (int id : { 16, 8, 9, 12, 13 })
            row (right, id);
    }
    else
    {
        rows.addHeader (left, "TEMPO LADDER");
        for (int id : { 1, 2, 3, 4, 5, 6, 7 })
            row (left, id);
        rows.addHeader (right, "BEAT");
        for (int id : { 16, 8, 9 })
            row (right, id);

        MetronomeControl caption;
        caption.bounds = caption.valueBox = right.removeFromTop (juce::jmin (0.72f * a, right.getHeight()));
        caption.label = "Mute subdivisions";
        // Matches no branch of the click handler; the painting uses it to pick the smaller grey
        // style without a rule.
        caption.id = -1;
        caption.kind = 1;
        caption.labelOnly = 1;
        list.push_back (caption);
        const auto band = right.removeFromTop (juce::jmin (0.95f * a, right.getHeight()));
        const int count = juce::jmax (1, s.subdivision);
        // Pads are 34 wide at most: 8 steps take 272 of the 435.12 units, and the width would
        // shrink only from 13 steps on.
        const float p = juce::jmin (juce::jmax (0.0f, right.getWidth()) / (float) count, 34.0f);
        // Id 100 + k gives the index into mutes, for the click and the painting alike.
        for (int k = 0; k < count; ++k)
            addPanelButton (list, { right.getX() + (float) k * p + 2.0f, band.getY() + 0.1f * a, juce::jmax (0.0f, p - 4.0f),
                                    juce::jmax (0.0f, band.getHeight() - 0.2f * a) },
                            juce::String (k + 1), 100 + k);
        for (int id : { 11, 12, 13 })
            row (right, id);
    }

    // With a question open, its text and answers replace this row of buttons, while the tabs and
    // settings above stay in the list; a click on one of those cancels the question.
    if (m.pendingSlot < 0)
    {
        float x = 28.0f, u = 944.0f;
        if (mode != 0)
        {
            addPanelButton (list, { 33.0f, 514.0f, 141.04f, 48.0f }, "SKIP", 20);
            x = 179.04f;
            u = 792.96f;
        }
        const float resetWidth = juce::jmin (u, (mode == 0 ? 0.18f : 0.19f) * u);
        addPanelButton (list, { x + 5.0f, 514.0f, juce::jmax (0.0f, resetWidth - 10.0f), 48.0f }, "RESET", 41);
        x += resetWidth;
        u -= resetWidth;
        // A quarter of the rest for each preset leaves the same quarter for SAVE: in mode 0, 944
        // less 169.92 is 774.08, so all four get 193.52.
        const float q = 0.25f * u;
        for (int n = 0; n < 3; ++n)
        {
            const float p = juce::jmin (q, u);
            addPanelButton (list, { x + 5.0f, 514.0f, juce::jmax (0.0f, p - 10.0f), 48.0f }, "PRESET " + juce::String (n + 1), 30 + n);
            x += p;
            u -= p;
        }
        addPanelButton (list, { x + 5.0f, 514.0f, juce::jmax (0.0f, u - 10.0f), 48.0f }, "SAVE", 40);
    }
    else
    {
        juce::String question;
        if (m.pendingAction == 2)
            question = "Reset " + metronome->uiMode.toUpperCase() + " to its defaults?";
        else
            question = juce::String (m.pendingAction == 1 ? "Overwrite preset " : "Load preset ") + juce::String (m.pendingSlot + 1) + "?";
        addPanelButton (list, { 33.0f, 514.0f, 518.64f, 48.0f }, question, 52);
        addPanelButton (list, { 561.64f, 514.0f, 197.68f, 48.0f }, "YES", 50);
        addPanelButton (list, { 769.32f, 514.0f, 197.68f, 48.0f }, "NO", 51);
    }
    return list;
}

// Joins state that the painting shows into one string. A newly painted value needs a place here,
// or the cached image could go on showing the old one.
juce::String VantView::metronomePanelStateKey()
{
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    const auto& m = metronomePanelState;
    const bool running = metronome->running.load();
    juce::String key;
    // Seconds are rounded and the touch level is cut to eighths, so small changes share one image:
    // levels of 0.74 and 0.64 both give 5.
    key << shownMetronomeTempo() << "|" << (metronome->hostSync.load() ? "1" : "0") << (metronome->hostSynced.load() ? "1" : "0")
        << metronome->nextTempo.load() << "|" << (running ? juce::roundToInt (metronome->secondsLeft.load()) : -1) << "|"
        << m.lastTouchedId << "|" << (int) (m.touchLevel * 8.0f) << "|" << (m.saveArmed ? "1" : "0") << (m.saveBlink ? "1" : "0")
        << m.pendingSlot << m.pendingAction << "|" << m.entryId << m.entryText << "|";
    for (const auto& c : metronomeControls())
        key << c.valueText << ",";
    const int first = metronome->firstSlotOfMode();
    for (int n = 0; n < 3; ++n)
        key << (metronome->hasSlot (first + n) ? "1" : "0");
    key << "|" << metronome->uiMode;
    return key;
}

// The lock is held from building the key to the end of the painting, so no other holder can change
// the settings in between and leave an image that does not match its key.
std::pair<juce::Image, juce::String> VantView::currentMetronomePanel()
{
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    auto& m = metronomePanelState;
    auto key = metronomePanelStateKey();
    if (key != m.panelKey || ! m.panel.isValid())
    {
        m.panelKey = key;
        // A new image each time, not a repaint of the old one: copies of a juce::Image share their
        // pixels, and a caller may still hold the last one.
        m.panel = juce::Image (juce::Image::ARGB, 1000, 583, true, juce::SoftwareImageType());
        juce::Graphics g (m.panel);
        paintMetronomePanel (g);
    }
    return { m.panel, m.panelKey };
}

// Draws the background and readouts, then each control by id. Each special kind ends in continue,
// so the order of the tests matters: label-only items come first, the volume row before the other
// labelled rows, and plain buttons last.
void VantView::paintMetronomePanel (juce::Graphics& g)
{
    if (metronome == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    const auto& m = metronomePanelState;
    const auto& s = metronome->settings;
    const auto colours = coloursFor (metronome->uiMode);
    const juce::Colour ink (inkArgb), grey (greyArgb), line (lineArgb), box (boxArgb);
    const bool running = metronome->running.load();

    g.setColour (colours.background);
    g.fillRect (0.0f, 0.0f, 1000.0f, 583.0f);

    g.setColour (ink);
    g.setFont (panelFont (80.84f, true));
    g.drawText (juce::String (shownMetronomeTempo()), juce::Rectangle<float> (30.0f, 14.0f, 376.0f, 86.0f),
                juce::Justification::centredLeft, false);
    g.setColour (grey);
    g.setFont (panelFont (18.92f, false));
    g.drawText ("BPM", juce::Rectangle<float> (248.08f, 62.16f, 157.92f, 37.84f), juce::Justification::topLeft, false);

    if (! isPlugin)
    {
        const int next = metronome->nextTempo.load();
        paintPanelReadout (g, { 406.0f, 14.0f, 191.76f, 86.0f }, "NEXT", next >= 1 ? juce::String (next) : "--", ink);
    }
    paintPanelReadout (g, { 597.76f, 14.0f, 186.12f, 86.0f }, "CHANGE IN",
                       running ? juce::String (juce::roundToInt (metronome->secondsLeft.load())) + "s" : "--", ink);
    const juce::Rectangle<float> stateArea (783.88f, 14.0f, 186.12f, 86.0f);
    // Running with sync asked for but hostSynced not yet set: the state area then tells the user
    // to start the host.
    if (isPlugin && metronome->hostSync.load() && running && ! metronome->hostSynced.load())
        paintPanelReadout (g, stateArea, "START YOUR DAW", "DAW SYNC", colours.accent);
    else
        paintPanelReadout (g, stateArea, "STATE", running ? "RUNNING" : "STOPPED", running ? juce::Colour (runningArgb) : grey);

    g.setColour (line);
    g.fillRect (30.0f, 108.0f, 940.0f, 1.0f);

    const int first = metronome->firstSlotOfMode();
    const int modeIndex = metronome->modeIndex();
    for (const auto& c : metronomeControls())
    {
        const auto r = c.bounds;
        const float h = r.getHeight(), w = r.getWidth();
        const bool touched = c.id == m.lastTouchedId && m.touchLevel > 0.02f;

        if (c.labelOnly != 0)
        {
            const auto font = panelFont (c.id == -1 ? 0.56f * h : 0.62f * h, true);
            g.setColour (c.id == -1 ? grey : colours.accent);
            g.setFont (font);
            g.drawText (c.label, r, juce::Justification::centredLeft, false);
            if (c.id != -1)
            {
                const float tw = font.getStringWidthFloat (c.label);
                g.setColour (line);
                g.fillRect (r.getX() + tw + 10.0f, r.getY() + h / 2.0f, juce::jmax (0.0f, w - tw - 10.0f), 1.0f);
            }
            continue;
        }
        if (c.id >= 100)
        {
            const int step = c.id - 100;
            const bool muted = step < (int) s.mutes.size() && s.mutes[(size_t) step];
            if (muted)
            {
                g.setColour (ink.withAlpha ((juce::uint8) 219));
                g.fillRoundedRectangle (r, 4.0f);
                g.setColour (colours.background);
            }
            else
            {
                g.setColour (touched ? colours.accent : line);
                g.drawRoundedRectangle (r, 4.0f, touched ? 1.8f : 1.2f);
                g.setColour (ink);
            }
            g.setFont (panelFont (0.52f * h, true));
            g.drawText (c.valueText, r, juce::Justification::centred, false);
            continue;
        }
        if (c.id == 13)
        {
            const bool active = touched || metronomeSliderDrag;
            g.setColour (grey);
            g.setFont (panelFont (0.46f * h, false));
            g.drawText (c.label, juce::Rectangle<float> (r.getX(), r.getY(), juce::jmax (0.0f, 0.45f * w), h),
                        juce::Justification::centredLeft, false);
            // The same track ends as in sliderFraction; if only one of them changes, the knob no
            // longer sits under the pointer.
            const float tx = c.leftBox.getX(), te = c.rightBox.getRight() - 52.0f, sh = 0.3f * h;
            const float ty = r.getY() + h / 2.0f - sh / 2.0f, tl = te - tx;
            g.setColour (box);
            g.fillRoundedRectangle (tx, ty, tl, sh, sh / 2.0f);
            const float f = juce::jlimit (0.0f, 1.0f, s.clickVolume);
            g.setColour (active ? colours.accent : ink.withAlpha ((juce::uint8) 191));
            g.fillRoundedRectangle (tx, ty, juce::jmax (0.0f, f * tl), sh, sh / 2.0f);
            const float d = 0.95f * sh;
            // Centred on the end of the filled part, so at 0 and 1 half the knob reaches past the
            // track.
            const juce::Rectangle<float> knob (tx + f * tl - d / 2.0f, ty + sh / 2.0f - d / 2.0f, d, d);
            g.setColour (colours.background);
            g.fillEllipse (knob);
            g.setColour (active ? colours.accent : ink);
            g.drawEllipse (knob, active ? 1.8f : 1.3f);
            g.setFont (panelFont (0.46f * h, true));
            g.drawText (c.valueText, juce::Rectangle<float> (te + 6.0f, r.getY(), c.rightBox.getRight() - te - 6.0f, h),
                        juce::Justification::centredRight, false);
            continue;
        }
        if (c.label.isNotEmpty())
        {
            g.setColour (grey);
            g.setFont (panelFont (0.46f * h, false));
            g.drawText (c.label, juce::Rectangle<float> (r.getX(), r.getY(), juce::jmax (0.0f, 0.45f * w), h),
                        juce::Justification::centredLeft, false);
            paintPanelArrow (g, c.leftBox, false, touched ? 1.0f : 0.55f);
            paintPanelArrow (g, c.rightBox, true, touched ? 1.0f : 0.55f);
            const auto vb = c.valueBox;
            // The box is outlined instead of filled while typing, and shows the digits so far with
            // a trailing underscore, as the setting changes only on Return.
            const bool typing = m.entryId == c.id;
            if (typing)
            {
                g.setColour (colours.accent);
                g.drawRoundedRectangle (vb.getX() + 0.5f, vb.getY() + 0.5f, juce::jmax (0.0f, vb.getWidth() - 1.0f),
                                        juce::jmax (0.0f, vb.getHeight() - 1.0f), 4.0f, 1.6f);
            }
            else
            {
                g.setColour (box);
                g.fillRoundedRectangle (vb, 4.0f);
            }
            g.setColour (ink);
            g.setFont (panelFont (0.54f * h, true));
            g.drawText (typing ? m.entryText + "_" : c.valueText, vb, juce::Justification::centred, false);
            continue;
        }
        if (c.id == 52)
        {
            g.setColour (colours.accent);
            g.setFont (panelFont (0.44f * h, true));
            g.drawText (c.valueText, r, juce::Justification::centredLeft, false);
            continue;
        }
        if (c.id >= 60 && c.id <= 62)
        {
            const bool current = c.id - 60 == modeIndex;
            if (current)
            {
                g.setColour (colours.accent);
                g.fillRoundedRectangle (r, 0.28f * h);
                g.drawRoundedRectangle (r, 0.28f * h, 1.4f);
                g.setColour (colours.background);
            }
            else
            {
                if (touched)
                {
                    g.setColour (colours.accent.withAlpha (0.18f));
                    g.fillRoundedRectangle (r, 0.28f * h);
                }
                g.setColour (line);
                g.drawRoundedRectangle (r, 0.28f * h, 1.0f);
                g.setColour (grey);
            }
            g.setFont (panelFont (0.42f * h, true));
            g.drawText (c.valueText, r, juce::Justification::centred, false);
            continue;
        }

        // Buttons: 14, 20, 30 to 32, 40, 41, 50, 51.
        const bool preset = c.id >= 30 && c.id <= 32;
        const bool empty = preset && ! metronome->hasSlot (first + c.id - 30);
        // YES is lit as long as it is shown. With save armed, SAVE stays lit and the presets blink
        // to show where a click would store.
        const bool lit = touched || (c.id == 40 && m.saveArmed) || c.id == 50 || (preset && m.saveArmed && m.saveBlink);
        if (lit)
        {
            g.setColour (colours.accent.withAlpha (c.id == 50 ? 0.3f : touched ? 0.22f : 0.14f));
            g.fillRoundedRectangle (r, 0.22f * h);
            g.setColour (colours.accent);
        }
        else
        {
            g.setColour (line);
        }
        g.drawRoundedRectangle (r, 0.22f * h, lit ? 1.8f : 1.0f);
        g.setColour (lit ? colours.accent : empty ? grey.withAlpha ((juce::uint8) 140) : ink);
        g.setFont (panelFont (0.4f * h, true));
        g.drawText (c.valueText, r, juce::Justification::centred, false);
    }
}
