/*
 * Runs one dialogue step at a time as a card whose place and text follow from a single number, the
 * card time. show() stores the step and restarts that time, elapsedSeconds() carries it on,
 * cardBounds() turns it into a rectangle, and paint() draws either the whole card in a fading
 * layer or a stored picture with the bar and marker on top. Frames come from the room's tick or
 * the card's own timer, and both end in advance(). Painting fills answerBounds and the mouse
 * handlers read it, so a question has to be painted before its answers can be clicked.
 */
#include "editor/DialogueCard.h"

#include "editor/OverlayDrawing.h"
#include "room/EmbeddedResources.h"
#include "room/ShownParts.h"

#include <cmath>

using ZB::Overlay::withAlphaFraction;

namespace
{
// A null face falls back to the default font. Kerning is a fraction of the font height, so it
// scales with the card.
juce::Font faceAt (juce::Typeface::Ptr face, float height, float kerning = 0.0f)
{
    juce::Font f = face != nullptr ? juce::Font (face) : juce::Font();
    f.setHeight (height);
    if (kerning != 0.0f)
        f.setExtraKerningFactor (kerning);
    return f;
}

// Compares the key code alone, so the character a key press carries cannot spoil the match.
bool plainKey (const juce::KeyPress& key, int code)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == code && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}

// The step waits for its title and, for a pointing card, for its 0.78 s move before it types.
double leadBeforeTyping (const DialogueStep& step) { return step.compact && ! step.banner ? 0.78 : 0.0; }
} // namespace

DialogueCard::DialogueCard()
{
    // Children get no clicks, and hitTest() narrows the card's own to its rectangle. It starts
    // hidden, so no timer runs until show().
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, false);
    setVisible (false);
}

DialogueCard::~DialogueCard() { stopTimer(); }

float DialogueCard::scale() const
{
    // The tighter side decides: 1140 x 840 gives min(0.75, 1) = 0.75. The floor keeps the scale
    // above zero while the component has no size yet.
    return juce::jmax (0.1f, juce::jmin ((float) getWidth() / 1520.0f, (float) getHeight() / 840.0f));
}

// Room around the card for what is drawn outside it: 80 s at each side, 68 s above and 92 s below.
// The bottom needs more because the shadow reaches 35 s and sits 28 s low. At s = 1 a 376 x 150
// card gives 536 x 310.
juce::Rectangle<int> DialogueCard::repaintArea (juce::Rectangle<float> r) const
{
    const float s = scale();
    return juce::Rectangle<float> (r.getX() - 80.0f * s, r.getY() - 68.0f * s, juce::jmax (0.0f, r.getWidth() + 160.0f * s),
                                   juce::jmax (0.0f, r.getHeight() + 160.0f * s))
        .getSmallestIntegerContainer();
}

double DialogueCard::ease (double p)
{
    // The curve's x for parameter u. It only rises between 0 and 1, which is what lets the halving
    // below close in on the u where x equals p.
    auto bx = [] (double u) { return 3.0 * (1 - u) * (1 - u) * u * 0.65 + 3.0 * (1 - u) * u * u * 0.3 + u * u * u; };
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 16; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        if (bx (mid) < p)
            lo = mid;
        else
            hi = mid;
    }
    const double u = 0.5 * (lo + hi);
    // The curve's y: with control heights 0 and 1 the cubic reduces to this polynomial.
    return 3.0 * u * u - 2.0 * u * u * u;
}

double DialogueCard::elapsedSeconds() const
{
    // With the clock stopped or the card off screen, the time stands at what was last carried.
    if (! clockRunning || ! onScreen())
        return carriedTime;
    // Seconds plus milliseconds: 1.5 carried and 500 ms since shownAt give 2.0.
    return carriedTime + (nowMs() - shownAt) / 1000.0;
}

void DialogueCard::setClockRunning (bool running)
{
    // Must be read before clockRunning changes: once that is false, elapsedSeconds() returns only
    // the old carriedTime and the stretch since shownAt would be lost.
    carriedTime = elapsedSeconds();
    clockRunning = running;
    shownAt = nowMs();
    if (running && isVisible())
        startTimer (frameMs);
    else
        stopTimer();
}

// Where the card is at card time t, without changing any state: first the resting place for its
// kind, then the glide or the bob applied to it.
juce::Rectangle<float> DialogueCard::cardBounds (double t) const
{
    const float s = scale(), W = (float) getWidth(), H = (float) getHeight();
    juce::Rectangle<float> r;
    if (current.compact && current.banner)
    {
        r = { (W - 272.0f * s) / 2.0f, 34.0f * s, 272.0f * s, 92.0f * s };
    }
    else if (current.compact)
    {
        const float m = 14.0f * s;
        float x = target.getCentreX() - 116.0f * s;
        // Centred on the target but kept 14 s from the window's sides. At s = 1 and W = 1520, a
        // target centred at 1500 asks for x = 1384 and gets 1274. The inner jmax makes a window
        // too narrow for the card fall back to the left margin.
        x = x < m ? m : juce::jmin (x, juce::jmax (W - 232.0f * s - m, m));
        // The card's bottom ends 14 s above the target, unless that would push its top out of the
        // window.
        const float y = juce::jmax (target.getY() - 92.0f * s - m, m);
        r = { x, y, 232.0f * s, 92.0f * s };
    }
    else
    {
        r = { (W - 376.0f * s) / 2.0f, (H - 150.0f * s) / 2.0f + 20.0f * s, 376.0f * s, 150.0f * s };
    }

    // For 0.16 s the card holds its old place while the old text fades, then it glides for 0.62 s;
    // t = 0.47 is halfway through that time. From 0.78 s on the resting place is used itself, so
    // the glide's tiny rounding error does not remain.
    if (moving && t < 0.78)
    {
        const auto e = (float) ease (juce::jlimit (0.0, 1.0, (t - 0.16) / 0.62));
        auto lerp = [e] (float a, float b) { return a + e * (b - a); };
        return { lerp (fromBounds.getX(), r.getX()), lerp (fromBounds.getY(), r.getY()),
                 lerp (fromBounds.getWidth(), r.getWidth()), lerp (fromBounds.getHeight(), r.getHeight()) };
    }
    // The bob lifts the card by 0 to 5 s and back every 1.7 s. It starts at cos(0) = 1, a lift of
    // zero, so the card does not jump when the typing ends.
    const double typing = titleTypingTime (current);
    if (current.compact && ! current.banner && t > 0.78 + typing)
        r.setY (r.getY() - 2.5f * (s - s * (float) std::cos ((t - 0.78 - typing) * 3.6959913)));
    return r;
}

bool DialogueCard::isTyped() const
{
    // Answers wait for this: a 25-character title on a full card is done at 25 * 0.032 + 0.06 =
    // 0.86 s.
    return elapsedSeconds() >= titleTypingTime (current) + leadBeforeTyping (current);
}

// The serial decides what happens. A known one only refreshes content, target and time, leaving
// the selection and a running fade alone; a new one starts the transition from whatever is on
// screen.
void DialogueCard::show (const DialogueStep& step, juce::Rectangle<float> targetArea, int serial, double shownTime)
{
    const auto oldArea = repaintArea (bounds);
    // The guide shows the step again on every tick: only a new step, target or place is repainted.
    auto same = [] (const DialogueStep& a, const DialogueStep& b) {
        return a.title == b.title && a.body == b.body && a.yesText == b.yesText && a.noText == b.noText
               && a.autoAdvance == b.autoAdvance && a.compact == b.compact && a.banner == b.banner;
    };
    // Worked out before the fields below are overwritten, since it compares the new values with
    // the old ones.
    const bool changed = serial != shownSerial || ! same (step, current) || targetArea != target || ! isVisible();
    if (serial == shownSerial)
    {
        current = step;
    }
    else
    {
        const float s = scale();
        if (isVisible() && shownSerial >= 0)
        {
            previous = current;
            // Taken while current, target, moving and the clock still describe the old step, so a
            // card interrupted in mid-glide sets off from where it is.
            fromBounds = cardBounds (elapsedSeconds());
        }
        else
        {
            // With no card to come from, a compact card glides out of the full card's central
            // place, and the empty previous step leaves no old title to fade.
            previous = {};
            fromBounds = { ((float) getWidth() - 376.0f * s) / 2.0f, ((float) getHeight() - 150.0f * s) / 2.0f + 20.0f * s,
                           376.0f * s, 150.0f * s };
        }
        // Compact cards glide in; full ones zoom and fade in at their place.
        moving = step.compact;
        current = step;
        selected = 0;
        // A new step cancels a fade that is still running.
        fadeStart = -1.0;
        shownSerial = serial;
    }
    // The pair carriedTime and shownAt sets the card to the given time as of now, so it has to be
    // complete before elapsedSeconds() is asked below.
    carriedTime = shownTime;
    target = targetArea;
    shownAt = nowMs();
    setVisible (true);
    bounds = cardBounds (elapsedSeconds());
    // Starting a running timer again would reset its countdown and undo the slower rate roomTick()
    // may have chosen.
    if (clockRunning && ! isTimerRunning()) // the guide shows the step again on every tick
        startTimer (frameMs);
    if (changed || repaintArea (bounds) != oldArea)
        repaint (oldArea.getUnion (repaintArea (bounds)));
}

void DialogueCard::hide (bool now)
{
    if (! isVisible())
        return;
    if (now)
    {
        setVisible (false);
        stopTimer();
        // With no serial remembered, showing the same step again counts as new and plays its
        // entrance.
        shownSerial = -1;
        fadeStart = -1.0;
    }
    else if (! isFading())
    {
        fadeStart = nowMs();
        // Started even when the card's clock is stopped, because the fade needs frames to reach
        // its end.
        startTimer (frameMs);
    }
}

void DialogueCard::reset()
{
    hide (true);
    // hide() returns early for a card that is already hidden, so these are cleared here as well.
    shownSerial = -1;
    fadeStart = -1.0;
    carriedTime = 0.0;
    shownAt = 0.0;
    moving = false;
}

void DialogueCard::repaintCard() { repaint (repaintArea (bounds)); }

bool DialogueCard::hitTest (int x, int y)
{
    // A fading card lets clicks through to what lies beneath.
    if (isFading())
        return false;
    // Uses the place at this moment rather than the stored bounds, which are as old as the last
    // frame.
    return cardBounds (elapsedSeconds()).contains ((float) x, (float) y);
}

void DialogueCard::mouseMove (const juce::MouseEvent& e)
{
    // The highlight changes only when the pointer reaches the other answer; leaving both keeps the
    // last choice for the Return key.
    if (! isTyped())
        return;
    const float grow = 6.0f * scale();
    const auto p = e.position;
    if (answerBounds[0].expanded (grow).contains (p) && selected == 1)
    {
        selected = 0;
        repaintCard();
    }
    else if (answerBounds[1].expanded (grow).contains (p) && selected == 0)
    {
        selected = 1;
        repaintCard();
    }
}

void DialogueCard::mouseUp (const juce::MouseEvent& e)
{
    if (! isTyped() || current.yesText.isEmpty())
        return;
    // The answers lie 54 s apart, so growing each by 6 s still leaves 42 s between them and no
    // point hits both.
    const float grow = 6.0f * scale();
    for (int i = 0; i < 2; ++i)
        if (answerBounds[(size_t) i].expanded (grow).contains (e.position))
        {
            if (onAnswer)
                onAnswer (i);
            // Leaves right after the callback, since the owner may show another step in it and the
            // loop must not go on with that step's rectangles.
            return;
        }
}

bool DialogueCard::keyPressed (const juce::KeyPress& key)
{
    if (plainKey (key, juce::KeyPress::F1Key))
    {
        if (onRestart)
            onRestart();
        return true;
    }
    if (plainKey (key, juce::KeyPress::escapeKey))
    {
        if (onClose)
            onClose();
        return true;
    }
    // Until the title is typed, arrows and Return come back as unused and pass on to the parent
    // components.
    const bool answerable = isVisible() && current.yesText.isNotEmpty() && isTyped();
    if (plainKey (key, juce::KeyPress::leftKey) || plainKey (key, juce::KeyPress::rightKey))
    {
        if (! answerable)
            return false;
        // With two answers both arrows do the same, so Right on NO goes back to YES.
        selected = 1 - selected;
        repaintCard();
        return true;
    }
    if (plainKey (key, juce::KeyPress::returnKey))
    {
        if (! answerable)
            return false;
        if (onAnswer)
            onAnswer (selected);
        return true;
    }
    return false;
}

void DialogueCard::resized() { bounds = cardBounds (elapsedSeconds()); }

void DialogueCard::timerCallback()
{
    if (! onScreen())
    {
        // No frames while off screen; the activity member starts the timer again when the card is
        // back.
        stopTimer();
        return;
    }
    // With the last room tick at 1000 ms, a callback at 1060 does nothing, while one at 1160 takes
    // over and returns to 33 ms frames.
    if (nowMs() - lastRoomTickMs < roomTickStaleMs)
        return; // the room's ticks drive the card
    if (getTimerInterval() != frameMs)
        startTimer (frameMs);
    // Comes after startTimer() because advance() stops the timer when a fade ends; the other way
    // round, the timer would be started again for a hidden card.
    advance();
}

void DialogueCard::roomTick()
{
    // Only while the card wants frames (its clock running, or fading out).
    if (! isTimerRunning() || ! onScreen())
        return;
    lastRoomTickMs = nowMs();
    // Changed only when it differs, as each start resets the countdown. It precedes advance() for
    // the same reason as in timerCallback().
    if (getTimerInterval() != watchMs)
        startTimer (watchMs);
    advance();
}

void DialogueCard::advance()
{
    const auto oldArea = repaintArea (bounds);
    const double t = elapsedSeconds();
    bounds = cardBounds (t);
    // A moved card needs its old and its new place repainted, or it would leave a trail.
    if (repaintArea (bounds) != oldArea)
        repaint (oldArea.getUnion (repaintArea (bounds)));
    else if (const auto area = changingArea (t); ! area.isEmpty())
        repaint (area);
    // Ends the fade in the same state as hide (true).
    if (isFading() && nowMs() - fadeStart >= fadeMs && isVisible())
    {
        setVisible (false);
        stopTimer();
        shownSerial = -1;
        fadeStart = -1.0;
    }
}

void DialogueCard::paint (juce::Graphics& g)
{
    const double t = elapsedSeconds();
    bounds = cardBounds (t);

    // Everything the card draws lies in its repaint area; the layer below costs as much as its clip.
    juce::Graphics::ScopedSaveState state (g);
    const auto area = repaintArea (bounds);
    if (! g.reduceClipRegion (area))
        return;

    if (stands (t))
    {
        // A standing card (full size and strength, typed) is its picture, made once for the step and
        // place, with the bar and the marker drawn live over it: the room repainting beneath it costs a
        // blit, not the shadow, the glyphs and the lamp's glow.
        juce::String key;
        // The key has to name whatever the stored picture depends on; something new drawn in the
        // standing part must be added here or a stale picture stays up. The automatic wait is left
        // out because its bar is drawn live.
        key << area.toString() << "|" << scale() << "|" << current.title << "|" << current.body << "|" << current.yesText
            << "|" << current.noText << "|" << (int) current.compact << (int) current.banner << "|" << selected;
        picture.update (key, area, [&] (juce::Graphics& pg) { paintCard (pg, t, Parts::standing); });
        picture.blit (g);
        // The text's clock starts after the glide, as in paintCard(). Nothing is recorded here,
        // because the pass that makes the picture stores the answer rectangles.
        paintStepText (g, current, bounds, moving ? t - 0.78 : t, 1.0f, false, Parts::moving);
        return;
    }

    // Halfway through the 280 ms fade, f = 0.5 gives a size of 0.95 and an opacity of 0.5. A full
    // card comes in over 0.28 s from 0.96 of its size; a gliding one skips that.
    const double f = isFading() ? juce::jlimit (0.0, 1.0, (nowMs() - fadeStart) / fadeMs) : 0.0;
    const double intro = moving ? 1.0 : juce::jlimit (0.0, 1.0, t / 0.28);
    const float z = f > 0.0 ? (float) (1.0 - 0.1 * f) : (float) (0.96 + 0.04 * intro);
    g.addTransform (juce::AffineTransform::scale (z, z, bounds.getCentreX(), bounds.getCentreY()));
    // One layer fades shadow, plate and text together; fading them one by one would let the lower
    // parts show through the upper ones.
    g.beginTransparencyLayer ((float) (intro * (1.0 - f)));
    paintCard (g, t, Parts::all);
    g.endTransparencyLayer();
}

// Draws from back to front: shadow, plate, arrow, lamp, text. Only the text depends on parts.
void DialogueCard::paintCard (juce::Graphics& g, double t, Parts parts)
{
    const float s = scale();
    const auto [x, y, w, h] = std::tuple { bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight() };

    juce::Path shape;
    shape.addRoundedRectangle (bounds, 10.0f * s);
    cardShadow.draw (g, shape, juce::Colour (0xb8000000), juce::jmax (1, (int) (35.0f * s)), { 0, (int) (28.0f * s) });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf71e1d22), 0.0f, y, juce::Colour (0xf7141317), 0.0f, y + h, false));
    g.fillPath (shape);
    g.setColour (juce::Colour (0xe6b8a46e));
    g.strokePath (shape, juce::PathStrokeType (s));
    g.setColour (juce::Colour (0x38b8a46e));
    g.drawRoundedRectangle ({ x + 4.0f * s, y + 4.0f * s, juce::jmax (0.0f, w - 8.0f * s), juce::jmax (0.0f, h - 8.0f * s) }, 6.0f * s, s);

    const bool pointing = current.compact && ! current.banner;
    if (pointing)
    {
        // The arrow fades in from 0.6 to 0.8 s, as the glide ends.
        const double a = juce::jlimit (0.0, 1.0, (t - 0.6) * 5.0);
        if (a > 0.0)
        {
            // Follows the target's centre but stays 12 s inside the card's sides, so the 16 s wide
            // base never overhangs a corner.
            const float ax = juce::jmin (juce::jmax (target.getCentreX(), x + 12.0f * s), x + w - 12.0f * s);
            juce::Path arrow;
            // The base starts one line width inside the card, so the fill covers the border there.
            // The path stays open so that the stroke draws just the two slanted edges.
            arrow.startNewSubPath (ax - 8.0f * s, y + h - s);
            arrow.lineTo (ax, y + h + 7.0f * s);
            arrow.lineTo (ax + 8.0f * s, y + h - s);
            g.setColour (withAlphaFraction (0xff141317, a));
            g.fillPath (arrow);
            g.setColour (withAlphaFraction (0xffb8a46e, 0.9 * a));
            g.strokePath (arrow, juce::PathStrokeType (s));
        }
    }

    // The lamp pulses while the card speaks and settles once the title is typed.
    {
        const float d = 11.0f * s;
        const juce::Rectangle<float> disc (x + w / 2.0f - d / 2.0f, y - s / 2.0f - d / 2.0f, d, d);
        const double spoken = juce::jmax (0.0, t - (pointing ? 0.78 : 0.0));
        double glowAlpha = 0.55, radius = 14.0;
        if (spoken < titleTypingTime (current))
        {
            // One pulse takes 0.36 s. Its low point, alpha 0.55 and radius 14, equals the settled
            // glow.
            const double q = std::sin (t * 17.453292);
            glowAlpha = 0.7 + 0.15 * q;
            radius = 18.0 + 4.0 * q;
        }
        juce::Path discPath;
        discPath.addEllipse (disc);
        juce::DropShadow (withAlphaFraction (0xffff5a28, glowAlpha), (int) (radius * s), {}).drawForPath (g, discPath);
        g.setColour (juce::Colour (0xffb8a46e));
        g.fillEllipse (disc.expanded (3.0f * s));
        g.setColour (juce::Colour (0xff141317));
        g.fillEllipse (disc.expanded (2.0f * s));
        juce::ColourGradient lens (juce::Colour (0xffffe2b0), disc.getX() + 0.4f * d, disc.getY() + 0.35f * d,
                                   juce::Colour (0xff7a1d08), disc.getX() + d, disc.getY() + d, true);
        lens.addColour (0.35, juce::Colour (0xffff9a4a));
        lens.addColour (0.6, juce::Colour (0xffff5a28));
        g.setGradientFill (lens);
        g.fillEllipse (disc);
    }

    if (moving)
    {
        if (t < 0.16)
        {
            // At a text time of 100 s the old title is fully typed and the bar of an automatic
            // step has run out. 6.25 is 1 / 0.16, so the text is gone as the glide starts, and no
            // text is drawn until 0.78 s.
            if (previous.title.isNotEmpty())
                paintStepText (g, previous, bounds, 100.0, (float) (1.0 - 6.25 * t), false, parts);
        }
        else if (t >= 0.78)
        {
            paintStepText (g, current, bounds, t - 0.78, 1.0f, true, parts);
        }
    }
    else
    {
        paintStepText (g, current, bounds, t, 1.0f, true, parts);
    }
}

bool DialogueCard::stands (double t) const
{
    if (isFading() || (moving && t < 0.78) || (! moving && t < 0.28))
        return false; // gliding, zooming in or fading out
    if (current.compact && ! current.banner)
        return false; // a pointing card's arrow comes in, then it bobs
    const double c = moving ? t - 0.78 : t; // the text's clock
    // A 16-character banner types for 0.572 s and so stands from 0.78 + 0.572 + 0.3 = 1.652 s.
    const double typing = titleTypingTime (current);
    // The title typing, the body fading in (a quarter second), the lamp pulsing while it types.
    return c >= typing + 0.3 && t >= typing;
}

juce::Rectangle<int> DialogueCard::changingArea (double t) const
{
    if (! stands (t))
        return repaintArea (bounds);
    const double c = moving ? t - 0.78 : t;
    const double typing = titleTypingTime (current);
    const float s = scale();
    juce::Rectangle<int> area;
    // The extra 0.1 s leaves time for a frame that clears the bar after it has run out.
    if (current.autoAdvance > 0.0 && c < typing + current.autoAdvance + 0.1)
    {
        // The bar and its soft spot, at most the bar's full length across.
        const float length = bounds.getWidth() - s * (current.compact ? 36.0f : 52.0f);
        const float y = barTop (current, bounds);
        area = juce::Rectangle<float> (bounds.getCentreX() - length / 2.0f, y - 2.0f * s, length, 5.0f * s)
                   .getSmallestIntegerContainer()
                   .expanded (2);
    }
    if (current.yesText.isNotEmpty())
    {
        // The marker sways 3 s beside the highlighted answer; its glow reaches 4 s around it.
        const auto& answer = answerBounds[(size_t) juce::jlimit (0, 1, selected)];
        // Ten s wide: the marker's 7 s plus its 3 s of sway. This box and the bar's repeat the
        // geometry of paintStepText() and must change along with it.
        const juce::Rectangle<float> sway (answer.getX() - 16.0f * s, answer.getCentreY() - 4.5f * s, 10.0f * s, 9.0f * s);
        const auto marker = sway.expanded (4.0f * s).getSmallestIntegerContainer().expanded (2);
        area = area.isEmpty() ? marker : area.getUnion (marker);
    }
    return area;
}

// Repeats the layout sums of paintStepText(), so the two must stay equal. For a 150 high question
// card at s = 1, content is 31 + 15 + 8 + 26 + 16.25 = 96.25, the text starts 29.375 below the
// card's top and the bar lies at 94.625.
float DialogueCard::barTop (const DialogueStep& step, juce::Rectangle<float> r) const
{
    const float s = scale();
    const bool compact = step.compact;
    const float T = compact ? 21.0f : 26.0f, B = compact ? 11.5f : 12.5f, G = compact ? 10.0f : 15.0f,
                P = compact ? 5.0f : 8.0f, K = compact ? 10.0f : 5.0f;
    const float E = step.yesText.isNotEmpty() ? 31.0f : 1.0f;
    const float content = E + G + P + T + 1.3f * B;
    const float top = r.getY() + (r.getHeight() - s * content + s * K) / 2.0f;
    return top + s * (P + T) + s * (1.3f * B + G);
}

// Lays out and draws a step's text in r, with c as the seconds since its typing began and a0 as
// the overall opacity.
void DialogueCard::paintStepText (juce::Graphics& g, const DialogueStep& step, juce::Rectangle<float> r, double c, float a0,
                                  bool record, Parts parts)
{
    const bool standing = parts != Parts::moving, live = parts != Parts::standing;
    const float s = scale();
    const bool compact = step.compact;
    const float T = compact ? 21.0f : 26.0f, B = compact ? 11.5f : 12.5f, G = compact ? 10.0f : 15.0f,
                P = compact ? 5.0f : 8.0f, K = compact ? 10.0f : 5.0f;
    const bool hasAnswers = step.yesText.isNotEmpty();
    // The answers' row takes 31: it starts 13 below the bar and is 18 high.
    const float E = hasAnswers ? 31.0f : 1.0f;
    const float content = E + G + P + T + 1.3f * B;
    const float top = r.getY() + (r.getHeight() - s * content + s * K) / 2.0f;
    const float cx = r.getCentreX();

    // Title: one glyph at a time, 32 ms apart, each fading in over 60 ms.
    if (standing)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (faceAt (ZB::Embedded::bigShoulders800(), T * s, 0.025f), step.title.toUpperCase(), 0.0f, 0.0f);
        const auto box = glyphs.getBoundingBox (0, -1, true);
        // The whole title is centred before its first letter shows, so letters appear in their
        // final places instead of the line shifting as it grows.
        glyphs.moveRangeOfGlyphs (0, -1, cx - box.getCentreX(), top + T * s / 2.0f - box.getCentreY());
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph (i);
            if (glyph.isWhitespace())
                continue;
            // Letter 10 starts at 0.32 s and is full at 0.38 s. Skipped spaces still use up their
            // 32 ms.
            const double alpha = a0 * juce::jlimit (0.0, 1.0, (c - 0.032 * i) * 16.666666666666668);
            if (alpha <= 0.0)
                continue;
            g.setColour (withAlphaFraction (0xffe0d6bc, alpha));
            glyph.draw (g);
        }
    }

    const double typing = titleTypingTime (step);
    // Body and answers fade in over the quarter second after the title.
    const double b = juce::jlimit (0.0, 1.0, (c - typing) * 4.0);

    if (standing)
    {
        g.setFont (faceAt (ZB::Embedded::hanken400(), B * s));
        g.setColour (withAlphaFraction (0xffe0d6bc, 0.66 * a0 * b));
        g.drawText (step.body, juce::Rectangle<float> (r.getX() + 18.0f * s, top + s * (P + T), r.getWidth() - 36.0f * s, 1.3f * B * s),
                    juce::Justification::centred, true);
    }

    // The bar runs down while an automatic step waits.
    const float yb = top + s * (P + T) + s * (1.3f * B + G);
    // With a 1.8 s wait, 0.9 s after typing gives v = 0.5, so the bar shrinks towards the middle
    // from 324 to 162 on a full card at s = 1. While the title types the clamp keeps it full, and
    // a step without a wait keeps a full bar.
    const double v = step.autoAdvance > 0.0 ? juce::jlimit (0.0, 1.0, 1.0 - (c - typing) / step.autoAdvance) : 1.0;
    const float n = (r.getWidth() - s * (compact ? 36.0f : 52.0f)) * (float) v;
    const float x0 = cx - n / 2.0f;
    if (n > 0.0f && live)
    {
        juce::ColourGradient bar (juce::Colours::transparentBlack, x0, 0.0f, juce::Colours::transparentBlack, x0 + n, 0.0f, false);
        bar.addColour (0.14, withAlphaFraction (0xff6f7b8a, 0.7 * a0));
        bar.addColour (0.5, withAlphaFraction (0xffffd08a, a0));
        bar.addColour (0.86, withAlphaFraction (0xff6f7b8a, 0.7 * a0));
        g.setGradientFill (bar);
        g.fillRect (juce::Rectangle<float> (x0, yb, n, s));
        juce::ColourGradient spot (withAlphaFraction (0xffffd08a, 0.3 * a0), x0 + n / 2.0f, yb + s / 2.0f,
                                   juce::Colours::transparentBlack, x0 + n / 2.0f + 0.15f * n, yb + s / 2.0f, true);
        g.setGradientFill (spot);
        g.fillEllipse (x0 + 0.35f * n, yb - 2.0f * s, 0.3f * n, 5.0f * s);
    }

    if (record)
        answerBounds = {};
    if (! hasAnswers)
        return;

    const auto answerFont = faceAt (ZB::Embedded::hanken600(), 12.0f * s, 0.2f);
    const float wy = answerFont.getStringWidthFloat (step.yesText), wn = answerFont.getStringWidthFloat (step.noText);
    const float ya = yb + 13.0f * s;
    const float bx = cx - (wy + wn + 54.0f * s) / 2.0f;
    const std::array<juce::Rectangle<float>, 2> rects { juce::Rectangle<float> (bx, ya, wy, 18.0f * s),
                                                        juce::Rectangle<float> (bx + wy + 54.0f * s, ya, wn, 18.0f * s) };
    if (record)
        answerBounds = rects;
    if (standing)
    {
        g.setFont (answerFont);
        for (int i = 0; i < 2; ++i)
        {
            g.setColour (withAlphaFraction (0xffdecc92, a0 * b * (i == selected ? 1.0 : 0.5)));
            g.drawText (i == 0 ? step.yesText : step.noText, rects[(size_t) i], juce::Justification::centred, true);
        }
    }
    if (! live)
        return;

    // The marker sways beside the highlighted answer.
    const auto& sel = rects[(size_t) juce::jlimit (0, 1, selected)];
    // Sways 0 to 3 s to the right every 0.9 s, leaving the tip at least 6 s from the answer.
    const float j = (s - s * (float) std::cos (c * 6.9813175)) * 1.5f;
    const float px = sel.getX() - 16.0f * s + j, cy = sel.getCentreY();
    juce::Path marker;
    marker.addTriangle (px, cy - 4.5f * s, px + 7.0f * s, cy, px, cy + 4.5f * s);
    // Below s = 0.25 the radius would truncate to 0, and DropShadow needs a positive one.
    juce::DropShadow (withAlphaFraction (0xffff5a28, 0.8 * a0 * b), juce::jmax (1, (int) (4.0f * s)), {}).drawForPath (g, marker);
    g.setColour (withAlphaFraction (0xffff5a28, a0 * b));
    g.fillPath (marker);
}
