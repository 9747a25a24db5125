#include "room/EmbeddedResources.h"

#include "VantResources.h"

#include <cstring>

namespace ZB::Embedded
{
namespace
{
struct NamedResource
{
    const char* name;
    const char* data;
    int size;
    std::uint32_t hash;
};

constexpr std::uint32_t nameHash (const char* s) noexcept
{
    std::uint32_t h = 0;
    for (; *s != 0; ++s)
        h = h * 31u + (std::uint32_t) (unsigned char) *s;
    return h;
}

#define VANT_PICTURE(id) { #id, VantResources::id, VantResources::id##Size, nameHash (#id) }
const NamedResource pictures[] = {
    VANT_PICTURE (donut0_jpg), VANT_PICTURE (donut1_jpg), VANT_PICTURE (donut2_jpg),
    VANT_PICTURE (donut3_jpg), VANT_PICTURE (donut4_jpg), VANT_PICTURE (donut5_jpg),
    VANT_PICTURE (donut6_jpg), VANT_PICTURE (donut7_jpg), VANT_PICTURE (SOURCES_json),
};
#undef VANT_PICTURE

juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

const char* getNamedResource (const char* resourceName, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    // The hash narrows the search; the name itself decides, so two names with one hash never mix.
    const auto hash = nameHash (resourceName);
    for (const auto& r : pictures)
        if (r.hash == hash && std::strcmp (r.name, resourceName) == 0)
        {
            dataSizeInBytes = r.size;
            return r.data;
        }
    return nullptr;
}

juce::Typeface::Ptr caveat500()
{
    static const auto face = makeTypeface (VantResources::Caveat500_ttf, VantResources::Caveat500_ttfSize);
    return face;
}

juce::Typeface::Ptr caveat700()
{
    static const auto face = makeTypeface (VantResources::Caveat700_ttf, VantResources::Caveat700_ttfSize);
    return face;
}

juce::Typeface::Ptr hanken400()
{
    static const auto face = makeTypeface (VantResources::Hanken400_ttf, VantResources::Hanken400_ttfSize);
    return face;
}

juce::Typeface::Ptr hanken500()
{
    static const auto face = makeTypeface (VantResources::Hanken500_ttf, VantResources::Hanken500_ttfSize);
    return face;
}

juce::Typeface::Ptr hanken600()
{
    static const auto face = makeTypeface (VantResources::Hanken600_ttf, VantResources::Hanken600_ttfSize);
    return face;
}

juce::Typeface::Ptr bigShoulders800()
{
    static const auto face =
        makeTypeface (VantResources::BigShoulders800_ttf, VantResources::BigShoulders800_ttfSize);
    return face;
}
} // namespace ZB::Embedded
