/*
 * Checks how the metronome's set-up and stored state are written to XML and read back. The first
 * two tests work on MetronomeSettings alone; the others pass a whole element to
 * MetronomeEngine::fromXml and look at what the engine then holds, such as settings, slots, mode
 * memories and the host sync flag. The last test fills one engine, carries it through toXml and
 * text into a second, and compares the two.
 */
#include "MetronomeTestSupport.h"

#include <gtest/gtest.h>

using namespace vant;
using namespace vant::test;

namespace
{
// A failed parse is reported but does not end the test, and callers dereference the result at
// once, so the text has to be well-formed XML.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    auto e = juce::parseXML (juce::String (text));
    EXPECT_NE (e, nullptr);
    return e;
}

// Returns a copy, so comparisons run after the lock is released and later edits to the engine do
// not reach it.
MetronomeSettings current (MetronomeEngine& m)
{
    std::lock_guard<std::recursive_mutex> g (m.lock);
    return m.settings;
}
} // namespace

TEST (MetronomeXml, SetUpAttributesAreWrittenInOrderAndForm)
{
    MetronomeSettings s = MetronomeSettings::defaultsFor ("advanced");
    s.subdivision = 3;
    s.mutes = { false, true, false };
    juce::XmlElement e ("X");
    s.writeXmlAttributes (e);
    const char* names[] = { "start", "end", "step", "mode", "stepDurationSec", "rampSec", "loop", "halfSpeed",
                            "beatsPerMeasure", "subdivision", "feel", "sound", "clickVolume", "mutes" };
    ASSERT_EQ (e.getNumAttributes(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (e.getAttributeName (i), names[i]);
    EXPECT_EQ (e.getStringAttribute ("start"), "120");
    EXPECT_EQ (e.getStringAttribute ("stepDurationSec"), "30.0");
    EXPECT_EQ (e.getStringAttribute ("rampSec"), "4.0");
    EXPECT_EQ (e.getStringAttribute ("loop"), "1");
    EXPECT_EQ (e.getStringAttribute ("halfSpeed"), "0");
    EXPECT_EQ (e.getStringAttribute ("mutes"), "010");
    // Compared after reading back, so the check does not depend on how the float is spelled in the
    // text.
    EXPECT_EQ (MetronomeSettings::fromXmlAttributes (e).clickVolume, 0.7f);
}

TEST (MetronomeXml, ReadingFallsBackAndClamps)
{
    auto empty = parse ("<Metronome/>");
    const auto d = MetronomeSettings::fromXmlAttributes (*empty);
    EXPECT_EQ (d, MetronomeSettings());

    // Numbers outside the range move to its nearest limit, as start 500 to 400 and feel 1 to 0.99,
    // and fractions are dropped, as step 7.9 to 7. A rampSec of nan gives 10. WOOD is not taken
    // for wood and gives beep, while the space before yes does no harm.
    auto e = parse ("<S start='500' end='19.9' step='7.9' mode='Step' stepDurationSec='2' rampSec='nan'"
                    " loop='no' halfSpeed=' yes' beatsPerMeasure='-3' subdivision='8.7' feel='1'"
                    " sound='WOOD' clickVolume='inf' mutes='0101101011'/>");
    const auto s = MetronomeSettings::fromXmlAttributes (*e);
    EXPECT_EQ (s.start, 400);
    EXPECT_EQ (s.end, 20);
    EXPECT_EQ (s.step, 7);
    EXPECT_EQ (s.mode, "random");
    EXPECT_EQ (s.stepDurationSec, 5.0);
    EXPECT_EQ (s.rampSec, 10.0);
    EXPECT_FALSE (s.loop);
    EXPECT_TRUE (s.halfSpeed);
    EXPECT_EQ (s.beatsPerMeasure, 1);
    EXPECT_EQ (s.subdivision, 8);
    EXPECT_EQ (s.feel, 0.99);
    EXPECT_EQ (s.sound, "beep");
    EXPECT_EQ (s.clickVolume, 1.0f);
    // Ten digits were given; the first eight are kept, matching the subdivision of 8.
    EXPECT_EQ (s.mutes, (std::vector<bool> { false, true, false, true, true, false, true, false }));

    auto four = parse ("<S mutes='0101' start='abc' end='150x'/>");
    const auto f = MetronomeSettings::fromXmlAttributes (*four);
    EXPECT_EQ (f.mutes, (std::vector<bool> { false, true, false, true }));
    EXPECT_EQ (f.start, 20); // text that is not a number reads as 0, clamped
    EXPECT_EQ (f.end, 150);
    // With no subdivision attribute, the four digits above gave four flags; an empty text still
    // leaves one flag, so the list does not become empty.
    auto none = parse ("<S mutes=''/>");
    EXPECT_EQ (MetronomeSettings::fromXmlAttributes (*none).mutes, std::vector<bool> { false });
}

TEST (MetronomeXml, EmptyElementGivesThePlainDefaults)
{
    MetronomeEngine m;
    // Slot, mode and host sync are moved off their defaults first, so the checks below show that
    // reading resets them and not merely that they were untouched.
    m.storeSlot (2);
    m.setMode ("learn");
    m.hostSync.store (false);
    m.fromXml (*parse ("<metronome/>")); // the tag matches in any case
    EXPECT_EQ (current (m), MetronomeSettings());
    EXPECT_TRUE (m.hostSync.load());
    EXPECT_EQ (m.uiMode, "standard");
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE (m.hasSlot (i));
    for (bool r : m.modeRemembered)
        EXPECT_FALSE (r);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 250.0); // published
}

TEST (MetronomeXml, ChildrenAndModesAreReadByTheirRules)
{
    MetronomeEngine m;
    // Slot index 9 is dropped rather than clamped, since slot 8 stays empty. The index abc reads
    // as 0 and " +4x" as 4, and SLOT matches in any case. The Slot without an index is skipped:
    // read as 0, it would leave start 70 in slot 0 instead of 400. Unlike tags, the uiMode value
    // must match in case, so Learn gives standard.
    m.fromXml (*parse ("<Metronome uiMode='Learn' start='100'>"
                       "<Slot index='9' start='111'/><Slot index='-3' start='112'/>"
                       "<Slot index='abc' start='500'/><SLOT index=' +4x' start='60'/><Slot start='70'/>"
                       "<ModeConfig index='2' start='90'/><ModeConfig index='3' start='91'/><Other/>"
                       "</Metronome>"));
    EXPECT_EQ (m.uiMode, "standard");
    EXPECT_EQ (current (m).start, 100);
    EXPECT_TRUE (m.hasSlot (0));
    EXPECT_TRUE (m.hasSlot (4));
    for (int i : { 1, 2, 3, 5, 6, 7, 8 })
        EXPECT_FALSE (m.hasSlot (i)) << i;
    EXPECT_EQ (m.slots[0].start, 400); // start 500 clamped
    EXPECT_EQ (m.slots[4].start, 60);
    EXPECT_TRUE (m.modeRemembered[2]);
    EXPECT_FALSE (m.modeRemembered[0]);
    EXPECT_EQ (m.modeMemory[2].start, 90);
}

TEST (MetronomeXml, AnotherTagChangesNothing)
{
    MetronomeEngine m;
    editSettings (m, [] (MetronomeSettings& s) { s.start = s.end = 99; });
    m.storeSlot (1);
    // The tag differs by one letter at its end, so a match on the beginning alone would fail this
    // test.
    m.fromXml (*parse ("<Metronomes start='200'/>"));
    EXPECT_EQ (current (m).start, 99);
    EXPECT_TRUE (m.hasSlot (1));
}

TEST (MetronomeXml, RoundTripRestoresEverything)
{
    MetronomeEngine a;
    // Values such as 0.57 and 0.333f have no exact binary form, and the comparisons below are
    // exact, so the text has to carry enough digits to restore the same number.
    editSettings (a, [] (MetronomeSettings& s) {
        s.start = 101;
        s.end = 131;
        s.step = 3;
        s.mode = "random";
        s.subdivision = 4;
        s.mutes = { false, true, true, false };
        s.feel = 0.57;
        s.clickVolume = 0.333f;
    });
    a.setMode ("advanced"); // remembers standard
    editSettings (a, [] (MetronomeSettings& s) {
        s.mode = "ramp";
        s.rampSec = 7.5;
        s.halfSpeed = true;
        s.sound = "click";
        s.beatsPerMeasure = 7;
    });
    // Slots 0 and 8 are the two ends of the range. The change of start between the two calls makes
    // their contents differ, so swapped slots would be noticed.
    a.storeSlot (0);
    editSettings (a, [] (MetronomeSettings& s) { s.start = 64; });
    a.storeSlot (8);
    a.hostSync.store (false);

    auto xml = a.toXml();
    ASSERT_EQ (xml->getTagName(), "Metronome");
    EXPECT_EQ (xml->getStringAttribute ("uiMode"), "advanced");
    EXPECT_EQ (xml->getStringAttribute ("hostSync"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 4); // two slots, then standard and the current mode
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Slot");
    EXPECT_EQ (xml->getChildElement (0)->getAttributeName (0), "index");
    EXPECT_EQ (xml->getChildElement (2)->getTagName(), "ModeConfig");
    EXPECT_EQ (xml->getChildElement (3)->getIntAttribute ("index"), 2);

    // Through text, as the files carry it.
    MetronomeEngine b;
    b.fromXml (*juce::parseXML (xml->toString()));
    EXPECT_EQ (current (b), current (a));
    EXPECT_EQ (b.uiMode, "advanced");
    EXPECT_FALSE (b.hostSync.load());
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (b.hasSlot (i), a.hasSlot (i)) << i;
        if (a.hasSlot (i))
        {
            EXPECT_EQ (b.slots[i], a.slots[i]) << i;
        }
    }
    EXPECT_TRUE (b.modeRemembered[0]);
    EXPECT_EQ (b.modeMemory[0], a.modeMemory[0]);
    EXPECT_TRUE (b.modeRemembered[2]);
    // The advanced mode was never left in a, so its entry comes from the current settings, which
    // toXml writes as that mode's ModeConfig.
    EXPECT_EQ (b.modeMemory[2], current (a));
    // Writing again from b also covers what the field checks above leave out, such as the order of
    // elements and attributes.
    EXPECT_EQ (b.toXml()->toString(), xml->toString());
}
