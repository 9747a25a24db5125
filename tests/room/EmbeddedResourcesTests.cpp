#include "room/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <set>

using namespace ZB::Embedded;

TEST (EmbeddedFonts, LoadAsTypefacesOfTheirFamilies)
{
    struct Face { juce::Typeface::Ptr (*get)(); const char* family; };
    const Face faces[] = { { caveat500, "Caveat" }, { caveat700, "Caveat" }, { hanken400, "Hanken Grotesk" },
                           { hanken500, "Hanken Grotesk" }, { hanken600, "Hanken Grotesk" },
                           { bigShoulders800, "Big Shoulders Display" } };
    for (const auto& f : faces)
    {
        const auto face = f.get();
        ASSERT_NE (face, nullptr) << f.family;
        EXPECT_TRUE (face->getName().startsWith (f.family)) << face->getName();
        EXPECT_GT (face->getStringWidth ("Practice"), 0.0f) << f.family;
        EXPECT_EQ (f.get().get(), face.get()) << "made once";
    }
}

TEST (EmbeddedPictures, AreFoundByNameAndDistinct)
{
    std::set<juce::String> digests;
    for (int i = 0; i < 8; ++i)
    {
        int size = -1;
        const auto name = "donut" + juce::String (i) + "_jpg";
        const char* data = getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        ASSERT_GT (size, 1000);
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_EQ (image.getWidth(), 700);
        EXPECT_EQ (image.getHeight(), 700);
        digests.insert (juce::String::toHexString (juce::MemoryBlock (data, (size_t) size).toBase64Encoding().hashCode64()));
    }
    EXPECT_EQ (digests.size(), 8u);

    int size = 0;
    const char* sources = getNamedResource ("SOURCES_json", size);
    ASSERT_NE (sources, nullptr);
    const auto credits = juce::JSON::parse (juce::String::fromUTF8 (sources, size));
    ASSERT_TRUE (credits.isArray());
    EXPECT_EQ (credits.size(), 8);
}

TEST (EmbeddedPictures, UnknownNamesGiveNothing)
{
    // "donut0_jqH" has the same 31-multiplier hash as "donut0_jpg": the name decides, not the hash.
    for (const char* name : { "donut8_jpg", "", "Donut0_jpg", "donut0_jqH", "Caveat500_ttf" })
    {
        int size = 123;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    int size = 123;
    EXPECT_EQ (getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
