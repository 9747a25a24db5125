/*
 * Serves pictures by name and fonts by face or system name from data compiled into the program. A
 * picture lookup scans a constant table and returns a pointer into that data, so the caller frees
 * nothing. Font requests end in the Faces singleton, which creates a typeface under a lock when
 * its Id is first asked for and keeps it. A system font name is first matched against word lists,
 * in an order that matters, to choose the Id. The kept faces are the only state that changes.
 */
#include "room/EmbeddedResources.h"

#include "VantResources.h"

#include <array>
#include <cstring>
#include <initializer_list>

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

// The table and the lookup must both use this function. Unsigned arithmetic wraps on long names by
// definition, and the cast gives bytes above 127 the same value whether char is signed or not.
// "ab" gives 97 * 31 + 98 = 3105.
constexpr std::uint32_t nameHash (const char* s) noexcept
{
    std::uint32_t h = 0;
    for (; *s != 0; ++s)
        h = h * 31u + (std::uint32_t) (unsigned char) *s;
    return h;
}

// The lookup name and the data symbol come from the same identifier, so they cannot drift apart.
#define VANT_PICTURE(id) { #id, VantResources::id, VantResources::id##Size, nameHash (#id) }
const NamedResource pictures[] = {
    VANT_PICTURE (donut0_jpg), VANT_PICTURE (donut1_jpg), VANT_PICTURE (donut2_jpg),
    VANT_PICTURE (donut3_jpg), VANT_PICTURE (donut4_jpg), VANT_PICTURE (donut5_jpg),
    VANT_PICTURE (donut6_jpg), VANT_PICTURE (donut7_jpg), VANT_PICTURE (SOURCES_json),
};
#undef VANT_PICTURE

// Every embedded face, made on first use. A DeletedAtShutdown object, so JUCE releases the faces in its
// own shutdown (before a plug-in library unloads), not in the library's static destructors afterwards.
class Faces : public juce::DeletedAtShutdown
{
public:
    // The values index both faces and the table in sources(), so a new face needs its Id and its
    // table row at the same position; count must stay last.
    enum Id
    {
        caveat500, caveat700, hanken400, hanken500, hanken600, bigShoulders800,
        mono400, mono700, serif400, serif700, serif400Italic, pagella400, pagella700,
        count
    };

    // Clears the singleton's pointer so that a later getInstance() makes a new object instead of
    // returning this deleted one. The false in JUCE_DECLARE_SINGLETON permits that.
    ~Faces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr get (Id id)
    {
        // Held while the face is created, so two threads asking at once cannot both make it. A
        // failed creation leaves the slot null, and the next call tries again.
        const juce::SpinLock::ScopedLockType lock (faceLock);
        auto& face = faces[(size_t) id];
        if (face == nullptr)
        {
            const auto& source = sources()[(size_t) id];
            face = juce::Typeface::createSystemTypefaceFor (source.data, (size_t) source.size);
        }
        return face;
    }

    JUCE_DECLARE_SINGLETON (Faces, false)

private:
    struct Source
    {
        const char* data;
        int size;
    };

    static const std::array<Source, count>& sources()
    {
        using namespace VantResources;
        static const std::array<Source, count> table { {
            { Caveat500_ttf, Caveat500_ttfSize }, { Caveat700_ttf, Caveat700_ttfSize },
            { Hanken400_ttf, Hanken400_ttfSize }, { Hanken500_ttf, Hanken500_ttfSize },
            { Hanken600_ttf, Hanken600_ttfSize }, { BigShoulders800_ttf, BigShoulders800_ttfSize },
            { Inconsolata400_ttf, Inconsolata400_ttfSize }, { Inconsolata700_ttf, Inconsolata700_ttfSize },
            { NotoSerif400_ttf, NotoSerif400_ttfSize }, { NotoSerif700_ttf, NotoSerif700_ttfSize },
            { NotoSerif400i_ttf, NotoSerif400i_ttfSize }, { Pagella400_otf, Pagella400_otfSize },
            { Pagella700_otf, Pagella700_otfSize },
        } };
        return table;
    }

    juce::SpinLock faceLock;
    std::array<juce::Typeface::Ptr, count> faces;
};

JUCE_IMPLEMENT_SINGLETON (Faces)

juce::Typeface::Ptr face (Faces::Id id)
{
    return Faces::getInstance()->get (id);
}

// The search is case-sensitive and matches anywhere in the name, so the caller must pass it in
// lower case.
bool nameHasAny (const juce::String& lowerName, std::initializer_list<const char*> words)
{
    for (auto* w : words)
        if (lowerName.contains (w))
            return true;
    return false;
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

juce::Typeface::Ptr caveat500() { return face (Faces::caveat500); }
juce::Typeface::Ptr caveat700() { return face (Faces::caveat700); }
juce::Typeface::Ptr hanken400() { return face (Faces::hanken400); }
juce::Typeface::Ptr hanken500() { return face (Faces::hanken500); }
juce::Typeface::Ptr hanken600() { return face (Faces::hanken600); }
juce::Typeface::Ptr bigShoulders800() { return face (Faces::bigShoulders800); }

juce::Typeface::Ptr typefaceForName (const juce::String& systemName, int styleFlags)
{
    const bool bold = (styleFlags & juce::Font::bold) != 0;
    const bool italic = (styleFlags & juce::Font::italic) != 0;
    const auto name = systemName.toLowerCase();

    // Tested first so that a name such as "DejaVu Sans Mono" gets the monospaced face.
    if (nameHasAny (name, { "consolas", "courier", "lucida console", "mono", "inconsolata" }))
        return face (bold ? Faces::mono700 : Faces::mono400);
    if (nameHasAny (name, { "palatino", "book antiqua", "pagella" }))
        return face (bold ? Faces::pagella700 : Faces::pagella400);
    // "sans-serif" contains "serif", hence the exclusion; it falls through to the default at the
    // end. Bold wins over italic here: both flags together give the upright bold face.
    if (nameHasAny (name, { "georgia", "times", "serif" }) && ! name.contains ("sans"))
        return face (bold ? Faces::serif700 : (italic ? Faces::serif400Italic : Faces::serif400));
    if (nameHasAny (name, { "script", "print", "ink free", "bradley", "snell", "noteworthy", "marker felt",
                            "comic", "caveat" }))
        return face (bold ? Faces::caveat700 : Faces::caveat500);
    if (nameHasAny (name, { "big shoulders" }))
        return face (Faces::bigShoulders800);
    return face (bold ? Faces::hanken600 : Faces::hanken400);
}

juce::Font namedFont (const juce::String& systemName, float height, int styleFlags)
{
    return juce::Font (typefaceForName (systemName, styleFlags)).withHeight (height);
}
} // namespace ZB::Embedded
