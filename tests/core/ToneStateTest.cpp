/*
 * Checks how a tone travels between ToneParams and its XML document, and where tone files live.
 * The tests write through toXml or savePreset and read back through applyXml or loadPreset, with a
 * MetronomeEngine carried as a child element of the same document. Loops over toneDocumentOrder
 * and toneRow take field names and ranges from the tone table, while literal values pin the
 * results that must not drift with it. File tests work in a temporary folder, so each builds the
 * files it needs before it lists or loads them.
 */
#include "tests/common/UniqueTemp.h"
#include "core/MetronomeEngine.h"
#include "core/ToneState.h"
#include "engine/ToneParams.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vant;

namespace
{
// Every tone attribute set to an in-range value that is not its default.
void fillDistinct (ToneParams& p)
{
    // Position in the document order; it varies the value from field to field, so two attributes
    // swapped by the writer or the reader show up as a mismatch.
    int i = 0;
    for (auto field : toneDocumentOrder)
    {
        const auto& row = toneRow (field);
        const auto range = attributeRange (row);
        // Flags take the opposite of their default and choices cycle through 1, 2, 3, avoiding 0.
        // Other fields land between 10% and 90% of their range, clear of both ends where clamping
        // could hide an error. The step of 37 shares no factor with 100, so the fraction repeats
        // only after 100 fields: i = 0 gives 0.1, i = 1 gives 0.1 + 0.8 * 0.37 = 0.396.
        float v;
        if (row.type == FieldType::boolField)
            v = row.fieldDefault >= 0.5f ? 0.0f : 1.0f;
        else if (row.hostKind == HostKind::choice)
            v = (float) (1 + i % 3);
        else
            v = range.low + (range.high - range.low) * (0.1f + 0.8f * (float) ((i * 37) % 100) / 100.0f);
        p.set (field, v);
        ++i;
    }
}

// Changes the fields no tone carries.
void changeOutsideFields (ToneParams& p)
{
    // Set on the receiving side before a load, so that a reader which reset or overwrote fields
    // outside the tone would be caught.
    p.bypass = true;
    p.mono = true;
    p.powerOff = true;
    p.autoLevelOn = false;
    p.autoLevelBoost = 2.0f;
    p.autoLevelScale = 0.5f;
    p.autoLevelRiseMs = 100.0f;
    p.autoLevelFallMs = 200.0f;
    p.resampleToModelRate = false;
    p.sumToMono = 0;
    p.soloChannel = 2;
}

// Callers dereference the result at once, so the text must be well-formed XML; on a parse error
// the expectation prints the text.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto e = juce::parseXML (text);
    EXPECT_NE (e, nullptr) << text;
    return e;
}

// Reads one field after applying a root element with the given attributes to fresh parameters, so
// nothing carries over between calls. An empty attribute string shows what the reader does when
// everything is missing. Attribute values use single quotes, which need no escaping in the C++
// strings.
float applied (const juce::String& attributes, ToneField field)
{
    ToneParams p;
    ToneState::applyXml (*parse ("<Vantoro " + attributes + "/>"), p);
    return p.get (field);
}

struct TempFolder : vant::test::ScopedTempFolder
{
    TempFolder() : ScopedTempFolder ("vant-tones") {}
};
} // namespace

TEST (ToneState, DataFolderUnderTheApplicationDataFolder)
{
    // Must exist before the first folder query, because the expected path lies under this home.
    const vant::test::TempHome home;
    const auto folder = userDataFolder();
    EXPECT_EQ (folder, home.path().getChildFile (".config/Vantoro"));
    EXPECT_FALSE (folder.exists()); // not created by asking

    // Unlike userDataFolder, asking for the preset folder creates it, so the order of these checks
    // matters.
    EXPECT_EQ (ToneState::presetFolder(), folder);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (ToneState::lastStateFile(), folder.getChildFile ("last.xml"));
}

// Without an application-data folder there is no data folder, and nothing is written to "/Vantoro".
TEST (ToneState, NoApplicationDataFolderGivesNoFolderAndNoSave)
{
    EXPECT_EQ (userDataFolderIn (juce::File()), juce::File());
    EXPECT_EQ (userDataFolderIn (juce::File ("/")), juce::File());
    EXPECT_EQ (userDataFolderIn (juce::File ("/home/x/.config")), juce::File ("/home/x/.config/Vantoro"));

    ToneParams p;
    MetronomeEngine m;
    // The empty file stands for "no folder": saving and loading report failure, and listing
    // returns an empty array.
    EXPECT_FALSE (ToneState::savePreset (p, m, juce::File()));
    EXPECT_FALSE (ToneState::loadPreset (p, m, juce::File()));
    EXPECT_TRUE (ToneState::listPresets (juce::File()).isEmpty());
}

TEST (ToneState, DocumentWritesEveryAttributeInOrderAsDoubles)
{
    ToneParams p;
    const auto doc = ToneState::toXml (p);
    EXPECT_EQ (doc->getTagName(), "Vantoro");
    EXPECT_EQ (doc->getNumChildElements(), 0);
    // Fatal on a mismatch, because the loop below uses the document's attribute count to index
    // toneDocumentOrder.
    ASSERT_EQ (doc->getNumAttributes(), (int) toneDocumentOrder.size());
    for (int i = 0; i < doc->getNumAttributes(); ++i)
        EXPECT_EQ (doc->getAttributeName (i), toneRow (toneDocumentOrder[(size_t) i]).attribute);
    // The loop compares the document with the table itself; these literal positions also catch a
    // reordering of the table.
    EXPECT_EQ (doc->getAttributeName (0), "inputTrimDb");
    EXPECT_EQ (doc->getAttributeName (25), "eqDb0");
    // Flags and choices are written in the same decimal form as levels, hence "1.0" rather than
    // "1" or "true".
    EXPECT_EQ (doc->getStringAttribute ("outputDb"), "-6.0");
    EXPECT_EQ (doc->getStringAttribute ("gateOn"), "1.0");
    EXPECT_EQ (doc->getStringAttribute ("compOn"), "0.0");
    EXPECT_EQ (doc->getStringAttribute ("delayMode"), "0.0");
    for (auto* absent : { "bypass", "mono", "powerOff", "delayHold", "toneIrOn", "sumToMono", "soloChannel" })
        EXPECT_FALSE (doc->hasAttribute (absent)) << absent;
}

TEST (ToneState, SavedToneRoundTripsEveryFieldAndTheMetronome)
{
    TempFolder tmp;
    ToneParams a;
    fillDistinct (a);
    // Set explicitly, so that the toneIrOn check after loading does not depend on what
    // fillDistinct chose.
    a.correctionOn = false;
    MetronomeEngine ma;
    {
        // The settings are changed under the engine's lock, which is released before the slot is
        // stored and the mode set.
        std::lock_guard<std::recursive_mutex> g (ma.lock);
        ma.settings.start = 88;
        ma.settings.sound = "click";
        ma.settings.subdivision = 2;
        ma.settings.mutes = { false, true };
    }
    ma.storeSlot (5);
    ma.setMode ("learn");

    const auto file = tmp.dir.getChildFile ("My Tone.xml");
    ASSERT_TRUE (ToneState::savePreset (a, ma, file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto root = juce::parseXML (text);
    ASSERT_EQ (root->getNumChildElements(), 1);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "Metronome");

    ToneParams b;
    changeOutsideFields (b);
    // Starts as true so that the load has something to clear; the hold is not stored in the
    // document.
    b.delayHold = true;
    MetronomeEngine mb;
    ASSERT_TRUE (ToneState::loadPreset (b, mb, file));
    // Exact comparison without a tolerance: the decimal text must bring back the same float, and
    // clamping must leave in-range values alone.
    for (auto field : toneDocumentOrder)
        EXPECT_EQ (b.get (field), a.get (field)) << toneRow (field).attribute;
    EXPECT_FALSE (b.toneIrOn); // follows correctionOn
    EXPECT_FALSE (b.delayHold);
    EXPECT_TRUE (b.bypass && b.mono && b.powerOff); // never part of a tone
    EXPECT_EQ (b.soloChannel, 2);
    EXPECT_EQ (b.sumToMono, 0);
    EXPECT_EQ (b.autoLevelBoost, 2.0f);

    // Comparing the serialised text covers whatever the metronome writes; the mode and the slot
    // are then checked on the object itself.
    EXPECT_EQ (mb.toXml()->toString(), ma.toXml()->toString());
    EXPECT_EQ (mb.uiMode, "learn");
    EXPECT_TRUE (mb.hasSlot (5));
}

TEST (ToneState, ReaderDerivedRules)
{
    // The short delay time defaults from the delay time, clamped to 12.5..50.
    EXPECT_FLOAT_EQ (applied ("delayTimeMs='30'", ToneField::delayShortTimeMs), 30.0f);
    EXPECT_FLOAT_EQ (applied ("delayTimeMs='400'", ToneField::delayShortTimeMs), 50.0f);
    EXPECT_FLOAT_EQ (applied ("delayTimeMs='5'", ToneField::delayShortTimeMs), 12.5f);
    EXPECT_FLOAT_EQ (applied ("", ToneField::delayShortTimeMs), 50.0f);
    // A short time given explicitly wins over the one derived from the delay time, but is held to
    // the same 12.5..50 limits, so 90 becomes 50.
    EXPECT_FLOAT_EQ (applied ("delayTimeMs='30' delayShortTimeMs='20'", ToneField::delayShortTimeMs), 20.0f);
    EXPECT_FLOAT_EQ (applied ("delayShortTimeMs='90'", ToneField::delayShortTimeMs), 50.0f);

    // correctionOn sets both flags; a missing one turns both on.
    for (auto [attributes, on] : { std::pair<const char*, bool> { "", true }, { "correctionOn='0'", false },
                                   { "correctionOn='1'", true } })
    {
        ToneParams p;
        // Both flags start opposite to the expected value, so a reader that left them untouched
        // would fail.
        p.correctionOn = ! on;
        p.toneIrOn = ! on;
        p.delayHold = true;
        ToneState::applyXml (*parse (juce::String ("<Vantoro ") + attributes + "/>"), p);
        EXPECT_EQ ((bool) p.correctionOn, on) << attributes;
        EXPECT_EQ ((bool) p.toneIrOn, on) << attributes;
        EXPECT_FALSE (p.delayHold);
    }
}

// Missing and non-finite values fall back to the default; out-of-range values clamp.
TEST (ToneState, ClampingTable)
{
    struct Case
    {
        const char* attributes;
        ToneField field;
        float expected;
    };
    // A flag is on only above 0.5, so 0.5 reads as off and 0.51 as on. Choices drop the fraction
    // before use (2.9 gives 2) and clamp to their ends (7 gives 3). Text is read as far as it is
    // numeric: "15abc" counts as 15 and then clamps to 12, while "x" counts as 0 and does not
    // bring in the default.
    const Case cases[] = {
        { "room='0.1'", ToneField::room, 0.25f },          { "roomTail='3'", ToneField::roomTail, 1.0f },
        { "roomNear='-1'", ToneField::roomNear, 0.0f },    { "gateOn='0.5'", ToneField::gateOn, 0.0f },
        { "gateOn='0.51'", ToneField::gateOn, 1.0f },      { "gateOn='7'", ToneField::gateOn, 1.0f },
        { "reverbMode='2.9'", ToneField::reverbMode, 2.0f }, { "reverbMode='-1'", ToneField::reverbMode, 0.0f },
        { "reverbMode='7'", ToneField::reverbMode, 3.0f }, { "reverbMode='abc'", ToneField::reverbMode, 0.0f },
        { "delayMode='nan'", ToneField::delayMode, 0.0f }, { "delayMode='inf'", ToneField::delayMode, 0.0f },
        { "outputDb='inf'", ToneField::outputDb, -6.0f },  { "outputDb='-100'", ToneField::outputDb, -40.0f },
        { "gateThreshDb='nan'", ToneField::gateThreshDb, -51.5f }, { "gateThreshDb='99'", ToneField::gateThreshDb, -20.0f },
        { "width='5'", ToneField::width, 2.0f },           { "width='0.5'", ToneField::width, 0.5f },
        { "bassDb='15abc'", ToneField::bassDb, 12.0f },    { "midDb='x'", ToneField::midDb, 0.0f },
        { "reverbMix='1'", ToneField::reverbMix, 0.6f },   { "reverbDecay='0'", ToneField::reverbDecay, 0.3f },
        { "delayFeedback='2'", ToneField::delayFeedback, 0.95f }, { "eqDb3='-30'", ToneField::eqDb3, -12.0f },
        { "gateReleaseMs='1'", ToneField::gateReleaseMs, 20.0f }, { "inputTrimDb='-30'", ToneField::inputTrimDb, -24.0f },
        { "", ToneField::dist, 0.8f },                     { "", ToneField::reverbMix, 0.171f },
        { "", ToneField::reverbOn, 1.0f },                 { "", ToneField::gateReleaseMs, 505.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (applied (c.attributes, c.field), c.expected) << c.attributes << " " << toneRow (c.field).attribute;

    // Negative infinity gives the fallback 3 rather than the lower limit 0. The fallback is
    // clamped too: a missing attribute with fallback 30 in 0..10 gives 10.
    juce::XmlElement e ("X");
    e.setAttribute ("v", "-inf");
    EXPECT_EQ (ToneState::readClamped (e, "v", 3.0, 0.0, 10.0), 3.0);
    EXPECT_EQ (ToneState::readClamped (e, "missing", 30.0, 0.0, 10.0), 10.0);
}

TEST (ToneState, ListingSkipsReservedNamesAndOtherFiles)
{
    TempFolder tmp;
    const auto write = [&] (const char* name, const char* text) { tmp.dir.getChildFile (name).replaceWithText (text); };
    const char* tone = "<Vantoro outputDb='-3'/>";
    write ("good.xml", tone);
    write ("upper.xml", "<VANTORO/>");
    write ("last.xml", tone);
    // Reserved names match in any case. Where the file system ignores case this overwrites the
    // previous file, and the expected list stays the same.
    write ("LAST.xml", tone);
    write ("Standalone-Window.xml", tone);
    write ("plugin-WINDOW.xml", tone);
    write ("metro.xml", "<Metronome/>");
    // Carries the right root tag but is never closed, so the start of a file alone does not
    // qualify it.
    write ("broken.xml", "<Vantoro outputDb='3'><Metronome start='60'>");
    write ("garbage.xml", "not a document");
    write ("tone.txt", tone);
    // A folder with a matching extension is not a tone, and the file in "sub" below shows that the
    // search does not descend.
    tmp.dir.getChildFile ("folder.xml").createDirectory();
    tmp.dir.getChildFile ("sub").createDirectory();
    tmp.dir.getChildFile ("sub/deep.xml").replaceWithText (tone);

    // A set, because the test does not depend on the order in which files are listed.
    std::set<juce::String> names;
    for (auto& f : ToneState::listPresets (tmp.dir))
        names.insert (f.getFileName());
    EXPECT_EQ (names, (std::set<juce::String> { "good.xml", "upper.xml" }));
}

TEST (ToneState, WindowNamesCannotBeSavedButLastCan)
{
    TempFolder tmp;
    ToneParams p;
    MetronomeEngine m;
    for (auto* name : { "plugin-window.xml", "Standalone-Window.xml", "PLUGIN-WINDOW.xml" })
    {
        const auto file = tmp.dir.getChildFile (name);
        file.replaceWithText ("<PluginWindow/>");
        EXPECT_FALSE (ToneState::savePreset (p, m, file)) << name;
        // The old content must survive, so the name has to be refused before the file is opened
        // for writing.
        EXPECT_EQ (file.loadFileAsString(), "<PluginWindow/>");
    }
    // last.xml is left out of the listing yet remains writable, since it holds the last state.
    EXPECT_TRUE (ToneState::savePreset (p, m, tmp.dir.getChildFile ("last.xml")));
    EXPECT_FALSE (ToneState::savePreset (p, m, tmp.dir.getChildFile ("missing/x.xml"))); // failed write
}

TEST (ToneState, RefusedLoadsChangeNothing)
{
    TempFolder tmp;
    // The wrong root carries an outputDb and a metronome that would visibly change the state if
    // they were applied before the tag was checked.
    tmp.dir.getChildFile ("other.xml").replaceWithText ("<PluginWindow outputDb='3'><Metronome start='60'/></PluginWindow>");
    tmp.dir.getChildFile ("broken.xml").replaceWithText ("<Vantoro outputDb='3'><Metronome start='60'>");
    tmp.dir.getChildFile ("dir.xml").createDirectory();

    ToneParams p;
    MetronomeEngine m;
    // Serialised snapshots taken once before the loop; each refused load must leave both the tone
    // and the metronome equal to them.
    const auto before = ToneState::toXml (p)->toString();
    const auto metronomeBefore = m.toXml()->toString();
    for (auto* name : { "other.xml", "broken.xml", "dir.xml", "absent.xml" })
    {
        EXPECT_FALSE (ToneState::loadPreset (p, m, tmp.dir.getChildFile (name))) << name;
        EXPECT_EQ (ToneState::toXml (p)->toString(), before);
        EXPECT_EQ (m.toXml()->toString(), metronomeBefore);
    }
}

TEST (ToneState, TagsMatchIgnoringCaseAndAToneWithoutMetronomeKeepsIt)
{
    TempFolder tmp;
    const auto file = tmp.dir.getChildFile ("t.xml");
    file.replaceWithText ("<vantoro outputDb='3'><METRONOME start='66' end='66'/></vantoro>");
    ToneParams p;
    MetronomeEngine m;
    ASSERT_TRUE (ToneState::loadPreset (p, m, file));
    EXPECT_EQ (p.outputDb, 3.0f);
    // Held to the end of the test, across the second load; the mutex is recursive, so this thread
    // may lock it again.
    std::lock_guard<std::recursive_mutex> g (m.lock);
    EXPECT_EQ (m.settings.start, 66);

    // No metronome element this time: the tone changes to -9 while the start tempo stays at 66
    // from the first load.
    file.replaceWithText ("<Vantoro outputDb='-9'/>");
    ASSERT_TRUE (ToneState::loadPreset (p, m, file));
    EXPECT_EQ (p.outputDb, -9.0f);
    EXPECT_EQ (m.settings.start, 66);
}
