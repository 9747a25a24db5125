// What moves on the plates: knob pointers and fader caps at the bound controls' values, drawn from
// film strips, from a lit pointer cut out of a strip and rotated, or as vector drawing; and the
// close-up plate itself, fitted to the view through the shared fitted art cache.
#include "room/FittedArtCache.h"
#include "room/VantView.h"

#include <cmath>

namespace
{
// Radians: a full turn of the control covers 280 degrees, centred on the knob's ey axis. Position
// 0 gives -140 degrees, 0.5 gives 0 and 1 gives +140.
constexpr float angleScale = 4.886922f, angleOffset = 2.443461f;

juce::uint8 alphaOf (float a)
{
    // Clamped before the cast, since a value above 1 would wrap round in eight bits. 0.5 becomes
    // 128.
    return (juce::uint8) std::lround (juce::jlimit (0.0f, 1.0f, a) * 255.0f);
}

float brightness (juce::Colour c)
{
    // The strongest channel, not a weighted luminance, so a pure red light counts as fully bright
    // as white.
    return (float) juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) / 255.0f;
}

// Transparent black outside the image.
juce::Colour pixelAt (const juce::Image::BitmapData& data, int x, int y)
{
    if (x < 0 || y < 0 || x >= data.width || y >= data.height)
        return juce::Colour (0x00000000);
    return data.getPixelColour (x, y);
}

bool isPedalView (const juce::String& v)
{
    // These are the views where paintCloseUp may try the rotated pointer before the film strip.
    return v == "gate" || v == "comp" || v == "drive" || v == "delay" || v == "reverb";
}
} // namespace

void VantView::paintStripFrame (juce::Graphics& g, SpriteStrip& strip, float value, float opacity)
{
    const auto dest = juce::Rectangle<float> ((float) strip.origin.x, (float) strip.origin.y, (float) strip.w, (float) strip.h);
    // Tested before addTransform, while the clip bounds are still in view coordinates like the
    // transformed box.
    if (! dest.transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2).intersects (g.getClipBounds()))
        return;
    const int frame = stripFrameFor (value, strip.count);
    const ClipToBox save (g, dest.transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2));
    g.addTransform (fitTransform);
    g.setOpacity (opacity);
    // Frames are stacked downwards in the strip image: with frames 40 pixels high, frame 3 is read
    // from row 120.
    g.drawImage (strip.image, strip.origin.x, strip.origin.y, strip.w, strip.h, 0, frame * strip.h, strip.w, strip.h);
}

// Draws the knob's lit pointer by turning one cut-out instead of switching frames. The cut-out is
// made once per strip, from the pixels of its middle frame that are brighter than the plate. A
// false result means nothing was drawn, and paintCloseUp then uses the strip frame.
bool VantView::paintPointerOverlay (juce::Graphics& g, SpriteStrip& strip, const juce::Image& plate, juce::Point<float> px,
                                    juce::Point<float> ex, juce::Point<float> ey, float rotation, float opacity)
{
    const float det = ex.x * ey.y - ey.x * ex.y;
    // Parallel or zero axes span no plane, and det is a divisor below.
    if (std::abs (det) < 1e-5f)
        return false;
    if (! strip.maskBuilt)
    {
        // Set before the scan, so a strip that yields no usable mask is not scanned again on each
        // repaint.
        strip.maskBuilt = true;
        juce::Image mask (juce::Image::ARGB, juce::jmax (1, strip.w), juce::jmax (1, strip.h), true);
        int lit = 0;
        {
            const juce::Image::BitmapData s (strip.image, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData p (plate, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData m (mask, juce::Image::BitmapData::writeOnly);
            // The middle frame has the pointer along ey, which is angle 0 below, so the mask needs
            // no starting offset.
            const int mid = strip.count / 2;
            for (int j = 0; j < strip.h; ++j)
                for (int k = 0; k < strip.w; ++k)
                {
                    const float dx = (float) (strip.origin.x + k) - px.x, dy = (float) (strip.origin.y + j) - px.y;
                    // Solves d = a * ex + b * ey for the pixel's offset from the knob's centre.
                    // With ex (20, 0), ey (0, -20) and offset (2, -10), det is -400, a is 0.1 and
                    // b is 0.5, so the pixel is inside the band and is examined.
                    const float a = (dx * ey.y - dy * ey.x) / det;
                    const float b = (ex.x * dy - ex.y * dx) / det;
                    // Keeps a narrow band around the pointer's axis: 0.2 of ex to either side,
                    // from just off the centre to slightly past the rim. Highlights elsewhere on
                    // the knob stay out of the mask.
                    if (std::abs (a) > 0.2f || b < 0.08f || b > 1.04f)
                        continue;
                    const auto sp = pixelAt (s, k, mid * strip.h + j);
                    // The strip's origin is in plate pixels, so the same spot on the plate is
                    // found by adding it.
                    const auto pp = pixelAt (p, strip.origin.x + k, strip.origin.y + j);
                    const float B = brightness (sp) - brightness (pp);
                    if (B > 0.025f && sp.getAlpha() != 0)
                    {
                        const auto colour = sp;
                        // Opacity rises with the difference from the plate, giving the mask soft
                        // edges: a difference of 0.1 gives half the strip's alpha, 0.2 or more
                        // gives all of it.
                        const int alpha = juce::jmin (255, (int) std::lround (colour.getAlpha() * juce::jmin (1.0f, 5.0f * B)));
                        m.setPixelColour (k, j, colour.withAlpha ((juce::uint8) alpha));
                        ++lit;
                    }
                }
        }
        // Fewer than 8 lit pixels is taken as no pointer. The mask then stays invalid, and later
        // calls return false just below.
        if (lit >= 8)
            strip.mask = mask;
    }
    if (! strip.mask.isValid())
        return false;

    const float angle = rotation * angleScale - angleOffset;
    const float ca = std::cos (angle), sa = std::sin (angle);
    const auto o = juce::Point<float> ((float) strip.origin.x, (float) strip.origin.y);
    // Three matching points fix the placement: the centre and the tips of both axes, first inside
    // the mask, then on the plate after the turn. Turning within ex and ey, rather than rotating
    // the picture rigidly, keeps the pointer on the knob's ellipse when it is seen at a slant. At
    // 90 degrees the tip at ey lands on ex.
    const auto m0 = px - o, m1 = px - o + ex, m2 = px - o + ey;
    const auto t0 = px, t1 = px + ex * ca - ey * sa, t2 = px + ex * sa + ey * ca;
    const auto place = juce::AffineTransform::fromTargetPoints (m0.x, m0.y, t0.x, t0.y, m1.x, m1.y, t1.x, t1.y, m2.x, m2.y, t2.x, t2.y)
                           .followedBy (fitTransform);
    juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (opacity);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (strip.mask, place);
    return true;
}

void VantView::paintFaderCap (juce::Graphics& g, const ControlTrack& track, juce::Slider* slider, float opacity)
{
    const auto delta = track.hi - track.lo;
    const float len = delta.getDistanceFromOrigin();
    // A track without length has no direction, and the division below would fail.
    if (len < 0.001f)
        return;
    const auto u = delta / len;
    // Across the travel. u and n are found on the plate but used in the view, which holds as long
    // as fitTransform only shifts and scales evenly.
    const juce::Point<float> n (u.y, -u.x);
    const float v = normalisedValue (slider);
    const auto c = (track.lo + delta * v).transformedBy (fitTransform);
    const float L = fitScale * track.width;
    // The cap's size along the travel, kept at 3 pixels or more so it stays visible in a small
    // view. With track width 10 and fitScale 0.5, L is 5, m is 3.9 and the cap spans 9.5 across.
    const float m = juce::jmax (0.78f * L, 3.0f);
    const auto A = c + n * (0.95f * L), B = c - n * (0.95f * L);

    juce::Path cap;
    cap.startNewSubPath (A - u * (m / 2));
    cap.lineTo (B - u * (m / 2));
    cap.lineTo (B + u * (m / 2));
    cap.lineTo (A + u * (m / 2));
    cap.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (alphaOf (0.55f * opacity)));
    // The shadow goes down first, pushed along the travel by a share of the cap's size, so that
    // the body covers most of it.
    g.fillPath (cap, juce::AffineTransform::translation (1.0f + 0.3f * m * u.x, 1.6f + 0.3f * m * u.y));

    juce::ColourGradient body (juce::Colour (0xff4a4744).withMultipliedAlpha (opacity), A, juce::Colour (0xff17161a).withMultipliedAlpha (opacity), B, false);
    body.addColour (0.42, juce::Colour (0xff2b2926).withMultipliedAlpha (opacity));
    g.setGradientFill (body);
    g.fillPath (cap);

    g.setColour (juce::Colours::black.withAlpha (alphaOf (0.75f * opacity)));
    g.drawLine ({ c - n * (0.817f * L), c + n * (0.817f * L) }, juce::jmax (0.16f * m, 1.0f));
    g.setColour (juce::Colour (0xffb9b2a6).withAlpha (alphaOf (0.85f * opacity)));
    const auto back = u * (0.36f * m);
    g.drawLine ({ c - n * (0.874f * L) - back, c + n * (0.874f * L) - back }, juce::jmax (0.13f * m, 1.0f));
    g.setColour (juce::Colours::black.withAlpha (alphaOf (0.65f * opacity)));
    g.strokePath (cap, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

float VantView::trackPositionAt (juce::Point<float> point) const
{
    if (activeTrack == nullptr)
        return 0.0f;
    const auto lo = activeTrack->lo.transformedBy (fitTransform), hi = activeTrack->hi.transformedBy (fitTransform);
    const auto e = hi - lo;
    const float len2 = e.x * e.x + e.y * e.y;
    if (len2 < 1e-6f)
        return 0.0f;
    const auto d = point - lo;
    // Projects the point onto the track, so sideways movement does not matter. With lo at (0,
    // 100), hi at (0, 0) and the point at (30, 25) the result is 7500 / 10000 = 0.75. It is not
    // clamped: past the ends it is below 0 or above 1.
    return (d.x * e.x + d.y * e.y) / len2;
}

void VantView::paintCloseUp (juce::Graphics& g)
{
    if (currentView.isEmpty() || zoom < 0.004f)
        return;
    ensureViewPatches (currentView);

    const bool isAbove = currentView == "above";
    const bool hasOff = hasView ("above_off");
    // With the light practically out, the unlit plate is used alone as the main plate, and the
    // blending below is skipped.
    const auto plateName = isAbove && hasOff && lightLevel <= 0.002f ? juce::String ("above_off") : currentView;
    const auto plate = plateImage (plateName);
    if (! plate.isValid())
        return;

    float D = 1.0f;
    {
        juce::Graphics::ScopedSaveState save (g);
        if (isAbove && hasOff && plateName == currentView)
        {
            // Between dark and lit, the unlit plate lies underneath and the lit one is blended
            // over it by D. At light level 0.4 and full zoom they are drawn at 1.0 and 0.4. Near
            // full light the lower one would be hidden, so it is left out.
            if (lightLevel < 0.998f)
            {
                g.setOpacity (zoom);
                g.drawImageTransformed (plateImage ("above_off"), fitTransform);
            }
            D = lightLevel;
        }
        // Comes before the lookups of this view's fader background, knob strips and fader strips
        // below.
        loadViewSprites (currentView);

        const auto size = getLocalBounds();
        // While plate, transform and size are unchanged, the fitted image of the last paint is
        // reused without touching the cache list.
        if (! (closeUpSource == plate && closeUpTransform == fitTransform && closeUpImage.isValid()
               && closeUpImage.getBounds() == size))
        {
            closeUpSource = plate;
            closeUpTransform = fitTransform;
            if (size != closeUpCacheSize)
            {
                // Entries are found by plate name alone, so images fitted to another view size
                // have to go.
                closeUpCache.clear();
                closeUpCacheSize = size;
            }
            juce::Image entryImage;
            // The list is ordered by use. A hit is taken out and put back at the end, so the front
            // is the entry unused for longest; a miss appends an empty image that is filled in
            // below.
            for (auto it = closeUpCache.begin(); it != closeUpCache.end(); ++it)
                if (it->first == plateName)
                {
                    entryImage = it->second;
                    closeUpCache.erase (it);
                    break;
                }
            closeUpCache.emplace_back (plateName, entryImage);
            const auto bytesFor = [&] (size_t n) { return (std::uint64_t) n * (std::uint64_t) size.getWidth() * (std::uint64_t) size.getHeight() * 4u; };
            // At most 32 images and 192 MiB, counted at 4 bytes per pixel: at 1920 x 1080 that
            // allows 24. Dropping from the front and stopping at one entry keeps the current
            // plate, so back() below is still this one.
            while (closeUpCache.size() > 32 || (closeUpCache.size() > 1 && bytesFor (closeUpCache.size()) > 0xC000000u))
                closeUpCache.pop_front();
            auto& entry = closeUpCache.back();
            if (! entry.second.isValid())
            {
                ZB::FittedArtCache::Key key;
                key.source = plate;
                key.transform = fitTransform;
                key.width = size.getWidth();
                key.height = size.getHeight();
                // The fader background becomes part of the fitted image, so it needs no separate
                // drawing in paintCloseUp.
                if (auto bg = viewFaderBackgrounds.find (currentView); bg != viewFaderBackgrounds.end())
                    if (auto strip = bg->second.find ("__background"); strip != bg->second.end())
                    {
                        key.patch = strip->second.image;
                        key.patchArea = { strip->second.origin.x, strip->second.origin.y, strip->second.w, strip->second.h };
                    }
                entry.second = ZB::FittedArtCache::instance().get (key);
                ZB::FittedArtCache::instance().trim();
            }
            closeUpImage = entry.second;
        }
        if (closeUpImage.isValid())
            blitImage (g, closeUpImage, 0, 0, D * zoom);
    }

    // After the plate, so the pictures lie on it, and before the controls, which are drawn over
    // both.
    paintCloseUpFrames (g);
    const float M = isAbove ? lightLevel : 1.0f;
    if (zoom >= 0.02f)
    {
        if (auto q = viewMetroScreens.find (currentView); q != viewMetroScreens.end())
            paintMetronomeScreen (g, q->second, 0.55f * zoom * M, screenSlots.metronomeCloseWarp);
        if (auto q = viewTapeScreens.find (currentView); q != viewTapeScreens.end())
            paintTapeScreen (g, q->second, 0.55f * zoom * M, screenSlots.tapeCloseWarp);
    }
    const float Mp = zoom * M;
    // In the view from above with the light out, this also leaves out the controls.
    if (Mp < 0.002f)
        return;

    if (auto knobs = viewKnobs.find (currentView); knobs != viewKnobs.end())
        for (const auto& knob : knobs->second)
        {
            auto* slider = sliderFor (knob.key);
            if (slider == nullptr)
                continue;
            const float v = normalisedValue (slider);
            const float rotation = modeSwitchPosition (knob.key, v);
            auto& sprites = viewKnobSprites[currentView];
            if (auto strip = sprites.find (knob.key); strip != sprites.end())
            {
                // Three ways to show a knob, in this order: the rotated pointer on pedal views
                // when rendered strips are off, the strip's frame, and without a strip a plain
                // line. The pointer takes zoom rather than Mp, which is the same on pedal views
                // because M is 1 there.
                if (! renderedKnobStrips && isPedalView (currentView)
                    && paintPointerOverlay (g, strip->second, plate, knob.px, knob.ex, knob.ey, rotation, zoom))
                    continue;
                paintStripFrame (g, strip->second, modeSwitchPosition (knob.key, v, strip->second.count), Mp);
                continue;
            }
            const auto c = knob.px.transformedBy (fitTransform);
            const float a = rotation * angleScale - angleOffset;
            // The pointer's direction on the knob's ellipse, the same turn as in
            // paintPointerOverlay. At position 0.5 it is ey itself; the line runs from 0.24 to
            // 0.82 of the way out.
            const auto d = knob.ex * std::sin (a) + knob.ey * std::cos (a);
            const float t = juce::jmax (knob.r * fitScale * 0.12f, 2.0f);
            const juce::Point<float> shadow (1.5f, 1.5f);
            g.setColour (juce::Colours::black.withAlpha (alphaOf (0.55f * zoom)));
            g.drawLine ({ c + d * (0.24f * fitScale) + shadow, c + d * (0.82f * fitScale) + shadow }, t);
            g.setColour (juce::Colour (0xfff2e8d6).withAlpha (alphaOf (zoom)));
            g.drawLine ({ c + d * (0.24f * fitScale), c + d * (0.82f * fitScale) }, t);
        }

    if (auto faders = viewFaders.find (currentView); faders != viewFaders.end())
        for (const auto& track : faders->second)
        {
            auto* slider = sliderFor (track.id);
            if (slider == nullptr)
                continue;
            auto& sprites = viewFaderSprites[currentView];
            if (auto strip = sprites.find (track.id); strip != sprites.end())
                paintStripFrame (g, strip->second, normalisedValue (slider), Mp);
            else
                paintFaderCap (g, track, slider, zoom);
        }
}

void VantView::paintRoomFaders (juce::Graphics& g)
{
    if (zoom > 0.5f || pedalFaders.empty())
        return;
    // Fades out as the close-up comes in: at full light and zoom 0.25 the faders are at 0.75.
    const float c = lightLevel * (1.0f - zoom);
    if (c < 0.002f)
        return;
    if (renderedKnobStrips)
    {
        loadViewSprites ("room");
        auto& backgrounds = viewFaderBackgrounds["room"];
        // Frame 0, drawn before the caps so that they land on top of it.
        if (auto bg = backgrounds.find ("__background"); bg != backgrounds.end())
            paintStripFrame (g, bg->second, 0.0f, c);
    }
    for (const auto& [pedal, tracks] : pedalFaders)
        for (const auto& track : tracks)
        {
            auto* slider = sliderFor (track.id);
            if (slider == nullptr)
                continue;
            if (renderedKnobStrips)
            {
                auto& sprites = viewFaderSprites["room"];
                if (auto strip = sprites.find (track.id); strip != sprites.end())
                {
                    paintStripFrame (g, strip->second, normalisedValue (slider), c);
                    continue;
                }
            }
            // Reached with rendered strips off, and also for a single track that has no strip.
            paintFaderCap (g, track, slider, c);
        }
}
