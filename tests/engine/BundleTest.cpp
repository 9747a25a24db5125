/*
 * Pins down the binary bundle format from both sides, the writer and the parser. A bundle is the
 * magic ZBB1 and a 32-bit entry count, then for each entry a 16-bit name length, the name, a
 * 32-bit data length and the data. Valid bundles come mostly from writeBundle, while damaged ones
 * are cut short or assembled by hand, because the writer would refuse or never produce them.
 * Parsing adds to the given set, so tests use a fresh set unless they check that very behaviour.
 */
#include "engine/Bundle.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vant;

namespace
{
// The length comes from strlen, so the terminating zero is not part of the data.
juce::MemoryBlock block (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

// The expectation sits inside the helper, so a bundle the writer refuses fails the calling test
// instead of passing on as empty input.
juce::MemoryBlock bundleOf (const BundleEntries& entries)
{
    juce::MemoryBlock out;
    EXPECT_TRUE (writeBundle (entries, out));
    return out;
}

juce::MemoryBlock header (std::uint32_t count)
{
    juce::MemoryOutputStream s;
    s.write ("ZBB1", 4);
    // The cast keeps the bits: 0xFFFFFFFF is written as four FF bytes, which the parser must read
    // as 4294967295 and not as -1.
    s.writeInt (static_cast<int> (count));
    return s.getMemoryBlock();
}
} // namespace

// Every text and boundary of the parser in one table: the bytes, the result, the error text and
// the entries that must be in the set afterwards.
TEST (Bundle, ParserTable)
{
    // The whole is 8 + 15 + 17 = 40 bytes, so a cut at 39 loses just the last data byte and a cut
    // at 23 leaves the first entry complete.
    const auto two = bundleOf ({ { "a.wav", block ("AAAA") }, { "b.zbm", block ("BBBBBB") } });
    // Offsets inside `two`: 8 header, entry a: 2 + 5 + 4 + 4 = 15 bytes, entry b from 23: name
    // length 23..24, name 25..29, data length 30..33, data 34..39.
    auto cut = [&two] (size_t n) { return juce::MemoryBlock (two.getData(), n); };

    juce::MemoryBlock many = header (256);
    for (int i = 0; i < 256; ++i)
    {
        // The stream appends to the block and settles its final size when destroyed, so it lives
        // for one pass only and many is complete after the loop.
        juce::MemoryOutputStream s (many, true);
        const auto name = juce::String ("e") + juce::String (i);
        // Counting characters works as the byte length here because these names are plain ASCII.
        s.writeShort (static_cast<short> (name.length()));
        s.write (name.toRawUTF8(), static_cast<size_t> (name.length()));
        s.writeInt (1);
        s.writeByte (static_cast<char> (i));
    }

    // count must stay after names, since members are initialised in declaration order and its
    // default reads names. The row with 256 entries gives count itself because it lists only two
    // of the names.
    struct Case { const char* what; juce::MemoryBlock bytes; bool ok; const char* error; std::vector<const char*> names; size_t count = names.size(); };
    const std::vector<Case> cases {
        { "empty", {}, false, "not a model bundle", {} },
        { "seven bytes", juce::MemoryBlock ("ZBB1\0\0\0", 7), false, "not a model bundle", {} },
        { "bad magic", juce::MemoryBlock ("ZBB2\0\0\0\0", 8), false, "not a model bundle", {} },
        { "count 0", header (0), true, "", {} },
        { "count 257", header (257), false, "bundle claims 257 entries", {} },
        { "count 4294967295", header (0xFFFFFFFFu), false, "bundle claims 4294967295 entries", {} },
        { "count 256 all present", many, true, "", { "e0", "e255" }, 256 },
        { "count 256 none present", header (256), false, "truncated at name length", {} },
        { "whole", two, true, "", { "a.wav", "b.zbm" } },
        { "trailing bytes", [&] { auto b = two; b.append ("xyz", 3); return b; }(), true, "", { "a.wav", "b.zbm" } },
        { "cut in first name length", cut (9), false, "truncated at name length", {} },
        { "cut in first name", cut (12), false, "truncated at name", {} },
        { "cut in first data length", cut (16), false, "truncated at data length", {} },
        { "cut in first data", cut (22), false, "truncated at data", {} },
        { "cut before second entry", cut (23), false, "truncated at name length", { "a.wav" } },
        { "cut in second name length", cut (24), false, "truncated at name length", { "a.wav" } },
        { "cut in second name", cut (29), false, "truncated at name", { "a.wav" } },
        { "cut in second data length", cut (33), false, "truncated at data length", { "a.wav" } },
        { "cut in last data", cut (39), false, "truncated at data", { "a.wav" } },
        // Lengths near 2^32 must not wrap the bound checks.
        { "huge data length", [] { auto b = header (1); juce::MemoryOutputStream s (b, true); s.writeShort (1); s.write ("x", 1);
                                    // Writes FF FF FF FF as the data length. The data starts at
                                    // offset 15, and 15 + 4294967295 in 32 bits would wrap to 14
                                    // and look in range.
                                    s.writeInt (-1); s.write ("abc", 3); return b; }(), false, "truncated at data", {} },
        { "empty name", bundleOf ({ { "", block ("E") } }), true, "", { "" } },
    };

    for (const auto& c : cases)
    {
        SoundPayload set;
        // Successful rows expect an empty text, so the parser must clear what an earlier call left
        // behind.
        juce::String error = "previous text";
        EXPECT_EQ (parseBundle (c.bytes.getData(), c.bytes.getSize(), set, error), c.ok) << c.what;
        EXPECT_EQ (error, juce::String (c.error)) << c.what;
        // Failed rows are checked too: entries completed before the damage stay in the set, so a
        // false result does not mean an empty set.
        EXPECT_EQ (set.size(), c.count) << c.what;
        for (const char* name : c.names)
            EXPECT_EQ (set.count (name), 1u) << c.what << ": " << name;
    }
}

TEST (Bundle, LaterDuplicateWinsAndEntriesAreCopied)
{
    const auto bytes = bundleOf ({ { "cabL.wav", block ("first") }, { "x", block ("1") }, { "cabL.wav", block ("second!") } });
    SoundPayload set;
    juce::String error;
    ASSERT_TRUE (parseBundle (bytes.getData(), bytes.getSize(), set, error));
    ASSERT_EQ (set.size(), 2u);
    EXPECT_EQ (set["cabL.wav"], block ("second!"));

    // The set keeps its own copies; a set is added to, not replaced.
    const auto more = bundleOf ({ { "y", block ("2") } });
    ASSERT_TRUE (parseBundle (more.getData(), more.getSize(), set, error));
    EXPECT_EQ (set.size(), 3u);

    // UTF-8 names round-trip.
    const auto utf = bundleOf ({ { juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9.wav")), block ("c") } });
    // The accented letter takes two bytes, so this name has 8 characters but 9 bytes. A length
    // field counting characters would cut it short.
    SoundPayload named;
    ASSERT_TRUE (parseBundle (utf.getData(), utf.getSize(), named, error));
    EXPECT_EQ (named.begin()->first, juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9.wav")));
}

TEST (Bundle, MissingFullChainEntriesAndWipe)
{
    SoundPayload set { { "wr_b.zbm", block ("b") }, { "wr_ir_b.wav", block ("w") }, { "cabL.wav", block ("c") } };
    // cabL.wav is present but plays no part in the result, which names only the absent entries, in
    // this order.
    EXPECT_EQ (missingFullChainEntries (set), juce::StringArray ({ "wr_a.zbm", "wr_ir_a.wav" }));
    set["wr_a.zbm"] = block ("a");
    set["wr_ir_a.wav"] = block ("a");
    EXPECT_TRUE (missingFullChainEntries (set).isEmpty());

    wipeSoundSet (set);
    EXPECT_TRUE (set.empty());
}

TEST (Bundle, WriterRefusesWhatTheFormatCannotHold)
{
    juce::MemoryBlock out;
    // All 257 entries share one name, so the limit of 256 applies to entries written and not to
    // distinct names.
    BundleEntries tooMany (257, { "n", block ("d") });
    EXPECT_FALSE (writeBundle (tooMany, out));
    EXPECT_FALSE (writeBundle (BundleEntries { { juce::String::repeatedString ("n", 65536), block ("d") } }, out));
    // 65535 is the largest value a 16-bit name length can hold; one more would wrap to 0.
    EXPECT_TRUE (writeBundle (BundleEntries { { juce::String::repeatedString ("n", 65535), block ("d") } }, out));
}
