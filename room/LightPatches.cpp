// Meter step arithmetic and feathered lamp patches.
#include "room/RoomLights.h"

#include "room/ArtImage.h"

#include <array>
#include <cmath>

// The first half of the indices is the input meter, the second the output. With count 24, index 15
// is output step 3 at position 3 / 11, about 0.27.
MeterStep meterStepOf (int index, int count)
{
    const int half = count / 2;
    MeterStep s;
    s.output = index >= half;
    s.step = s.output ? index - half : index;
    // A half with a single step would divide by zero, so it sits at 0.
    s.position = half < 2 ? 0.0f : (float) s.step / (float) (half - 1);
    return s;
}

juce::String meterStepName (bool output, int step)
{
    // Looked up for every LED at every look and paint: the usual names are made once (a copy of a
    // juce::String only counts a reference), others as asked.
    constexpr int kept = 64;
    // A function-local static is initialised once even when threads meet here, and is only read
    // afterwards.
    static const auto names = [] {
        std::array<std::array<juce::String, kept>, 2> n;
        for (int k = 0; k < kept; ++k)
        {
            n[0][(size_t) k] = "meter_IN" + juce::String (k);
            n[1][(size_t) k] = "meter_OUT" + juce::String (k);
        }
        return n;
    }();
    if (step >= 0 && step < kept)
        return names[output ? 1 : 0][(size_t) step];
    return juce::String (output ? "meter_OUT" : "meter_IN") + juce::String (step);
}

float meterLevel (float peak)
{
    // The square root lifts quiet signals: a peak of 0.25 shows as 0.5. Limiting first keeps
    // negative values out of the root.
    return std::sqrt (juce::jlimit (0.0f, 1.0f, peak));
}

juce::Colour meterStepColour (float p)
{
    // Tested from the top down. On a twelve-step meter, with positions k / 11, steps 0 to 7 are
    // green, 8 and 9 amber, 10 and 11 red.
    if (p >= 0.84f)
        return juce::Colour (0xffff2f10);
    if (p >= 0.66f)
        return juce::Colour (0xffff9e1a);
    return juce::Colour (0xff29d94d);
}

bool twelveStepLit (int step, float level)
{
    // Steps are 1/11 apart, so step 0 is lit even at level 0 and step 11 only at full level. Step
    // 6 needs 0.545, a peak of about 0.30.
    return (float) step * 0.09090909f <= level;
}

juce::Image featherLightPatch (const juce::Image& source)
{
    if (! source.isValid())
        return {};
    const int w = source.getWidth(), h = source.getHeight();
    juce::Image out (juce::Image::ARGB, w, h, true);
    if (source.getFormat() == juce::Image::SingleChannel)
    {
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The mask value goes into all four channels, which is premultiplied white with
                // that alpha.
                const auto v = *in.getPixelPointer (x, y);
                reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y))->setARGB (v, v, v, v);
            }
    }
    else
    {
        // A copy, so no other user of the art file (the plain patch, another view) sees it change.
        juce::Graphics g (out);
        g.drawImageAt (source, 0, 0);
    }

    const float hw = (float) w * 0.5f, hh = (float) h * 0.5f;
    juce::Image::BitmapData pixels (out, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
    {
        const float fy = ((float) y - hh) / hh;
        for (int x = 0; x < w; ++x)
        {
            const float fx = ((float) x - hw) / hw;
            // The factor is 1 / 0.34: the patch keeps full strength up to 0.66 of the way from
            // centre to edge, has half at 0.83 and nothing from 1 on, so the corners vanish.
            // Distances are relative to each half side, which makes the fade an ellipse on oblong
            // patches.
            const float f = juce::jlimit (0.0f, 1.0f, (1.0f - std::sqrt (fx * fx + fy * fy)) * 2.9411764f);
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // Premultiplied: scaling all four channels keeps the colour and scales the alpha.
            auto scale = [f] (juce::uint8 c) { return (juce::uint8) juce::jmin (255, juce::roundToInt ((float) c * f)); };
            p->setARGB (scale (p->getAlpha()), scale (p->getRed()), scale (p->getGreen()), scale (p->getBlue()));
        }
    }
    return out;
}

juce::Image loadLightPatchImage (const juce::File& file, bool feathered)
{
    if (! feathered)
        return loadArtImage (file);
    // The suffix gives the feathered picture a key of its own, apart from one made of the path
    // alone.
    const auto key = (juce::int64) (file.getFullPathName() + "|feathered-light").hashCode64();
    auto cached = juce::ImageCache::getFromHashCode (key);
    if (cached.isValid())
        return cached;
    const auto plain = loadArtImage (file);
    // A failed load is not put in the cache here, so a later call tries the file again.
    if (! plain.isValid())
        return {};
    auto result = featherLightPatch (plain);
    juce::ImageCache::addImageToCache (result, key);
    return result;
}
