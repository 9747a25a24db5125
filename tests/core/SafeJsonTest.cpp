#include "core/SafeJson.h"
#include "core/SongList.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vant;

TEST (SafeJson, ReadsOrdinaryDocumentsAsJuceDoes)
{
    const char* texts[] = {
        R"({"a": [1, 2.5, -3e2, "x[{", "q\"[", true, null], "b": {"c": {}}})",
        "[]",
        R"([{"file": "C:\\songs\\a.mp3", "a": 1.25, "at": 1700000000000}])",
        "  {\"deep\": " "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
        "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
    };
    for (auto* text : texts)
    {
        juce::String reason;
        const auto parsed = parseSafeJson (juce::String::fromUTF8 (text), &reason);
        EXPECT_TRUE (reason.isEmpty()) << text << ": " << reason;
        EXPECT_EQ (juce::JSON::toString (parsed), juce::JSON::toString (juce::JSON::parse (text))) << text;
    }
    // A long fraction or exponent is not a long integer.
    EXPECT_DOUBLE_EQ ((double) parseSafeJson ("[0.1234567890123456789012345]")[0], 0.1234567890123456789);
    EXPECT_DOUBLE_EQ ((double) parseSafeJson ("[1e-0000000000000000000300]")[0], 1e-300);
    EXPECT_EQ ((juce::int64) parseSafeJson ("[-999999999999999999]")[0], -999999999999999999LL);
}

TEST (SafeJson, RefusesHostileTextWithAReason)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        { "empty", "", "empty" },
        { "60000 brackets", std::string (60000, '['), "nested deeper than 64" },
        { "65 levels", "{\"a\":" + std::string (64, '[') + std::string (64, ']') + "}", "nested deeper than 64" },
        { "not UTF-8", "[\"\xff\"]", "not UTF-8 text" },
        { "cut sequence", "[\"\xe2\x82", "not UTF-8 text" },
        { "NUL", std::string ("[1]\0", 4), "not UTF-8 text" },
        // JUCE sums the integer part in an int64 before it looks for a fraction: this overflowed.
        { "long integer", "[12345678901234567890]", "a number JUCE's parser cannot read" },
        { "long integer before a fraction", "{\"x\": -99999999999999999999.5}", "a number JUCE's parser cannot read" },
        // And it sums the exponent's digits in an int.
        { "long exponent", "{\"o\":1e7777777777}", "a number JUCE's parser cannot read" },
        { "long negative exponent", "[2.5E-00012345678]", "a number JUCE's parser cannot read" },
        // It takes whatever follows a minus sign as a digit ('[' as 43).
        { "minus before a bracket", "[-[124389012345678802]]", "a number JUCE's parser cannot read" },
        { "not JSON", "not json", "1:1: error: Expected '{' or '['" },
    };
    for (const auto& c : cases)
    {
        juce::String reason;
        EXPECT_TRUE (parseSafeJson (c.text.data(), c.text.size(), &reason).isVoid()) << c.name;
        EXPECT_EQ (reason, c.reason) << c.name;
    }
    // Brackets inside strings are not nesting.
    EXPECT_TRUE (parseSafeJson ("[\"" + juce::String::repeatedString ("[{", 5000) + "\"]").isArray());
    std::string big (SafeJsonLimits::maxBytes + 1, ' ');
    juce::String reason;
    EXPECT_TRUE (parseSafeJson (big.data(), big.size(), &reason).isVoid());
    EXPECT_EQ (reason, "larger than 4194304 bytes");
}

// Numbers are clamped to the field's range before they become an int (1e300 cast to int is undefined).
TEST (SafeJson, NumbersClampBeforeConversion)
{
    const auto values = parseSafeJson (R"([1e300, -1e300, 1e999, 7.9, -7.9, 5000000000, "12", null, true, 42])");
    ASSERT_TRUE (values.isArray());
    const struct
    {
        int index, expected;
    } cases[] = { { 0, 100 }, { 1, -100 }, { 2, -1 }, { 3, 7 }, { 4, -7 }, { 5, 100 }, { 6, -1 }, { 7, -1 }, { 8, -1 }, { 9, 42 } };
    for (const auto& c : cases)
        EXPECT_EQ (jsonInt (values[c.index], -1, -100, 100), c.expected) << c.index;

    constexpr auto top = std::numeric_limits<juce::int64>::max();
    constexpr auto bottom = std::numeric_limits<juce::int64>::min();
    EXPECT_EQ (jsonInt64 (values[0], 0, bottom, top), 9223372036854774784LL);
    EXPECT_EQ (jsonInt64 (values[1], 0, bottom, top), bottom);
    EXPECT_EQ (jsonInt64 (values[5], 0, bottom, top), 5000000000LL);
    EXPECT_DOUBLE_EQ (jsonNumber (values[2], 0.5, 0.0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ (jsonNumber (values[0], 0.5, 0.0, 1.0), 1.0);
}

// "tape.json" with a huge "at" and deep nesting: the list reads what it can, and a nesting bomb is a
// broken file (kept beside the new one).
TEST (SafeJson, SongListTakesHostileFiles)
{
    const auto list = ZB::Tape::songListFromJson (R"([{"file": "/a.wav", "at": 1e300}, {"file": "/b.wav", "at": -1e300}])");
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].at, ZB::Tape::maxEntryTime); // clamped to a time the list can write back
    EXPECT_EQ (list[1].at, 0);

    const auto folder = vant::test::uniqueTempFolder ("vant-hostile-json");
    folder.createDirectory();
    const auto file = folder.getChildFile ("tape.json");
    file.replaceWithText (juce::String::repeatedString ("[", 60000));
    EXPECT_TRUE (ZB::Tape::readSongList (file).empty());
    ZB::Tape::writeSongList (file, {});
    EXPECT_TRUE (file.getSiblingFile ("tape.json.bak").existsAsFile());
    folder.deleteRecursively();
}
