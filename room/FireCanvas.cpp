/*
 * Animates a grid of heat values and paints it as a glow under dark gradients. The timer calls
 * step, which seeds the bottom row of heat, lifts the other rows with riseRow and writes palette
 * colours into image. paint only stretches that image, so an extra repaint never advances the
 * simulation. The activity object calls back into updateAnimationTimer, which settles whether the
 * timer runs.
 */
#include "room/FireCanvas.h"

#include <cmath>

namespace
{
const juce::Colour smoke (0xff0b0a0c);
constexpr float seedHeat = 0.16f; // the hottest a cell gets; palette entry 40 at most
} // namespace

juce::Colour FireCanvas::paletteColour (int index)
{
    if (index <= 0)
        return juce::Colour (0x00000000u);
    const float x = (float) juce::jmin (index, 255) / 255.0f;
    if (x < 0.35f)
    {
        // Alpha grows linearly with the index and reaches 85 % at x = 0.35: index 40 gives 40 * 17
        // / 7, an alpha of 97.
        const auto alpha = (juce::uint8) juce::roundToInt (255.0f * x * 17.0f / 7.0f);
        return juce::Colour ((juce::uint8) 0x2a, (juce::uint8) 0x06, (juce::uint8) 0x00, alpha);
    }
    if (x < 0.6f)
        return juce::Colour (0xe6b32a00u);
    if (x < 0.82f)
        return juce::Colour (0xf2ff7a12u);
    return juce::Colour (0xffffd884u);
}

FireCanvas::FireCanvas() : image (juce::Image::ARGB, columns, rows, true)
{
    for (int i = 0; i < 256; ++i)
        palette[(size_t) i] = paletteColour (i);
    setInterceptsMouseClicks (false, false);
    activity = std::make_unique<ZB::VisualActivity> (this, [this] { updateAnimationTimer(); });
    updateAnimationTimer();
}

FireCanvas::~FireCanvas()
{
    // The timer stops first; reset then empties the pointer before deleting the activity, so a
    // callback made during the deletion meets the null check in updateAnimationTimer.
    stopTimer();
    activity.reset();
}

void FireCanvas::updateAnimationTimer()
{
    if (activity != nullptr)
        ZB::updateAnimationTimer (*activity, *this, *this, 33);
}

void FireCanvas::timerCallback()
{
    if (activity == nullptr || ! activity->isOnScreen())
    {
        updateAnimationTimer();
        return;
    }
    step();
    repaint();
}

void FireCanvas::riseRow (const float* below, float* row, juce::Random& rng)
{
    for (int x = 0; x < columns; ++x)
    {
        // Adding columns - 1 instead of subtracting 1 keeps the index from going negative: x = 0
        // reads column 127 on its left, x = 127 reads column 0 on its right.
        const float left = below[(x + columns - 1) % columns], right = below[(x + 1) % columns];
        // The weights add up to 1, so heat is lost only through the cooling, 0.055 on average: a
        // row at 0.16 throughout gives about 0.105 in the row above.
        const float v = 0.25f * left + 0.25f * right + 0.5f * below[x] - 0.11f * rng.nextFloat();
        row[x] = juce::jmax (0.0f, v);
    }
}

void FireCanvas::step()
{
    float* bottom = heat.data() + (rows - 1) * columns;
    for (int x = 0; x < columns; ++x)
    {
        const float r = random.nextFloat();
        // About 18 % of the cells get the full seed, the others 55 to 100 % of it, so 0.088 to
        // 0.16.
        bottom[x] = r >= 0.82f ? seedHeat : (0.55f + 0.45f * random.nextFloat()) * seedHeat;
    }
    // Top down, so each row rises from the row below as it stood at the last step; only row 70
    // reads the fresh seed.
    for (int y = 0; y < rows - 1; ++y)
        riseRow (heat.data() + (y + 1) * columns, heat.data() + y * columns, random);

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            // The cast cuts off the fraction: 0.16 gives 40.8 and so entry 40.
            const int index = juce::jlimit (0, 255, (int) (255.0f * heat[(size_t) (y * columns + x)]));
            pixels.setPixelColour (x, y, palette[(size_t) index]);
        }
}

void FireCanvas::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (smoke);
    g.setOpacity (0.85f);
    g.drawImage (image, { 0.0f, 0.3f * h, w, juce::jmax (h - 0.3f * h, 0.0f) }, juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);

    // Each gradient is transparent beyond its band, so only the band is filled (same pixels, a
    // fraction of the fill work at large sizes).
    juce::ColourGradient rise (juce::Colours::transparentBlack, 0.0f, 0.0f, smoke, 0.0f, h, false);
    rise.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (rise);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.55f * h, w, 0.45f * h).getSmallestIntegerContainer());
    // The side gradients run from smoke at the edge to clear at 28 % of the width, hiding the
    // image's straight sides.
    g.setGradientFill (juce::ColourGradient (smoke, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.28f * w, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 0.28f * w, h).getSmallestIntegerContainer());
    g.setGradientFill (juce::ColourGradient (smoke, w, 0.0f, juce::Colours::transparentBlack, 0.72f * w, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (0.72f * w, 0.0f, 0.28f * w, h).getSmallestIntegerContainer());
}
