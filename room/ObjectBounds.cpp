// Shapes derived from a close-up object's parts: its bounds (a click away from it leaves the close
// view), the quad of its screen or picture, and its button art by state.
#include "room/VantView.h"

namespace
{
// Grows the union by one box. Empty boxes are skipped, and an empty union is replaced rather than
// joined, because joining the initial rectangle at (0, 0) would stretch the result to the plate's
// corner.
void unite (juce::Rectangle<float>& into, juce::Rectangle<float> r)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    into = (into.getWidth() <= 0 || into.getHeight() <= 0) ? r : into.getUnion (r);
}
} // namespace

juce::Rectangle<float> VantView::objectBounds (const juce::String& name) const
{
    // A body box, where the object has one, is the whole answer: the controls are then not
    // consulted. Otherwise the box is the union of the parts found below, in plate coordinates,
    // and stays empty when there are none.
    if (auto body = viewBodies.find (name); body != viewBodies.end())
        return body->second;
    juce::Rectangle<float> bounds;
    if (auto knobs = viewKnobs.find (name); knobs != viewKnobs.end())
        for (const auto& k : knobs->second)
            if (k.key.startsWith (name + "_"))
                unite (bounds, { k.px.x - k.r, k.px.y - k.r, 2 * k.r, 2 * k.r });
    if (auto faders = viewFaders.find (name); faders != viewFaders.end())
        for (const auto& t : faders->second)
            unite (bounds, { juce::jmin (t.lo.x, t.hi.x) - t.width, juce::jmin (t.lo.y, t.hi.y) - t.width,
                             std::abs (t.lo.x - t.hi.x) + 2 * t.width, std::abs (t.lo.y - t.hi.y) + 2 * t.width });
    if (auto s = viewSwitchBoxes.find (name); s != viewSwitchBoxes.end())
        unite (bounds, s->second);
    if (auto leds = viewLeds.find (name); leds != viewLeds.end())
        for (auto p : leds->second)
            unite (bounds, { p.x - 8, p.y - 8, 16, 16 });
    if (auto buttons = viewButtons.find (name); buttons != viewButtons.end())
        for (const auto& [button, box] : buttons->second)
            unite (bounds, box);
    if (auto screen = viewScreens.find (name); screen != viewScreens.end())
        unite (bounds, screen->second);
    return bounds;
}

bool VantView::isNearObject (const juce::String& name, juce::Point<float> point) const
{
    const auto b = objectBounds (name);
    if (b.getWidth() <= 0 || b.getHeight() <= 0)
        return false;
    // The margin is added before the transform, so its 12 units are plate units and grow or shrink
    // with the fitted art. The point is in view coordinates.
    const auto r = b.expanded (12.0f).transformedBy (fitTransform);
    return r.getX() <= point.x && point.x < r.getRight() && r.getY() <= point.y && point.y < r.getBottom();
}

SceneQuad VantView::objectQuad (const juce::String& name) const
{
    if (auto q = viewScreenQuads.find (name); q != viewScreenQuads.end())
        return q->second;
    if (auto s = viewScreens.find (name); s != viewScreens.end())
    {
        const auto r = s->second;
        // Corners run clockwise from the top left, the order hitsObjectQuad joins them in. Without
        // a screen the result has p0 equal to p2, which callers take as "no quad".
        return { r.getTopLeft(), r.getTopRight(), r.getBottomRight(), r.getBottomLeft() };
    }
    return {};
}

bool VantView::hitsObjectQuad (const juce::String& name, juce::Point<float> point) const
{
    const auto q = objectQuad (name);
    if (q.p0 == q.p2)
        return false;
    juce::Path path;
    path.startNewSubPath (q.p0);
    path.lineTo (q.p1);
    path.lineTo (q.p2);
    path.lineTo (q.p3);
    path.closeSubPath();
    // The quad is in plate coordinates and the point in view coordinates, so the path is moved to
    // the view before the test.
    path.applyTransform (fitTransform);
    return path.contains (point);
}

const std::map<juce::String, juce::Rectangle<float>>* VantView::meterObject() const
{
    // The result points into viewButtons, so it must not be kept past a change that removes the
    // entry.
    auto found = viewButtons.find ("meter");
    return found != viewButtons.end() ? &found->second : nullptr;
}

float VantView::ledRadius (const juce::String& view) const
{
    auto found = viewLedRadius.find (view);
    return found != viewLedRadius.end() ? found->second : 6.0f;
}

ButtonArtPainter::ButtonArtPainter (VantView& v, const juce::String& c, const juce::String& b, juce::Graphics& graphics, float o)
    : view (v), closeUp (c), button (b), g (graphics), opacity (o)
{
}

void ButtonArtPainter::paint (const juce::String& suffix)
{
    // A state with no art of its own draws nothing, and whatever was painted before stays visible.
    auto found = view.patches.find (scenePatchName (closeUp, "button_" + button + suffix));
    if (found == view.patches.end())
        return;
    const auto& patch = found->second;
    if (! patch.image.isValid())
        return;
    // The art is drawn at one image pixel per plate unit, so the clip box takes its size from the
    // image and only its position from patch.box. The extra 2 pixels leave room for smoothed
    // edges.
    const ClipToBox local (g, juce::Rectangle<float> (patch.box.getX(), patch.box.getY(), (float) patch.image.getWidth(),
                                                      (float) patch.image.getHeight())
                                  .transformedBy (view.fitTransform).getSmallestIntegerContainer().expanded (2));
    if (! local.visible)
        return;
    g.setOpacity (opacity);
    g.drawImageTransformed (patch.image, juce::AffineTransform::translation (patch.box.getX(), patch.box.getY()).followedBy (view.fitTransform));
}
