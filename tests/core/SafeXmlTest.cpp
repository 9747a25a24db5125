/*
 * Feeds XML text, raw bytes and files to the parseSafeXml functions and compares the outcome with
 * JUCE's own reader or with an exact refusal reason. A refused document gives a null pointer plus
 * a reason string, so the refusal cases check both. Later tests go a layer up, through ToneState,
 * to show that a refused file leaves the tone as it was, and then to the helpers that turn
 * attributes into numbers. The limits come from SafeXmlLimits, while the expected messages spell
 * the numbers out, so changing a limit also means changing texts here.
 */
#include "core/MetronomeEngine.h"
#include "core/SafeXml.h"
#include "core/ToneState.h"
#include "engine/ToneParams.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vant;

namespace
{
// Reserves the whole length first, plus one byte for the terminator, so that 30000 appends do not
// keep regrowing the string.
juce::String repeated (const char* piece, int times)
{
    juce::String s;
    s.preallocateBytes ((size_t) times * std::strlen (piece) + 1);
    for (int i = 0; i < times; ++i)
        s << piece;
    return s;
}

// Hands over pointer and length rather than a juce::String, so that a NUL or an invalid UTF-8 byte
// reaches the parser unchanged.
std::unique_ptr<juce::XmlElement> fromBytes (const std::string& bytes, juce::String* reason = nullptr)
{
    return parseSafeXml (bytes.data(), bytes.size(), reason);
}
} // namespace

// Every document the program writes reads back as the tree JUCE's own reader gives.
TEST (SafeXml, ReadsOurOwnDocumentsAsJuceDoes)
{
    ToneParams p;
    p.outputDb = -3.5f;
    MetronomeEngine m;
    m.storeSlot (2);
    auto tone = ToneState::toXml (p);
    tone->addChildElement (m.toXml().release());
    // Quotes, angle brackets and an ampersand have to be escaped on writing, and the end of the
    // value lies outside ASCII.
    tone->setAttribute ("version", "0.6.5 \"beta\" <&> \xc3\xa9");

    juce::XmlElement withText ("Window");
    // XML turns a raw line break or tab in an attribute into a space, so these survive only if
    // they are written as character references.
    withText.setAttribute ("name", "line one\nline two\ttab");
    // The spaces at both ends must come back too; a reader that trims text would fail the
    // comparison.
    withText.addTextElement ("  text & more  ");
    withText.createNewChildElement ("Child")->addTextElement ("\xe2\x82\xac");

    for (auto* doc : { tone.get(), &withText })
    {
        for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine(),
                                    juce::XmlElement::TextFormat().withoutHeader() })
        {
            const auto text = doc->toString (format);
            juce::String reason;
            const auto parsed = parseSafeXml (text, &reason);
            ASSERT_NE (parsed, nullptr) << reason;
            // The false makes the order of attributes count as well.
            EXPECT_TRUE (parsed->isEquivalentTo (doc, false)) << text;
            // Writing the parsed tree again must give the same text, character for character.
            EXPECT_EQ (parsed->toString (format), text);
            EXPECT_TRUE (parsed->isEquivalentTo (juce::parseXML (text).get(), false));
        }
    }

    // Comments, processing instructions and CDATA as JUCE reads them.
    const auto parsed = parseSafeXml ("<?xml version='1.0' encoding='ISO-8859-1'?><!-- c --><a x='1'>"
                                      "<?p data?><![CDATA[<raw>]]><b/></a>");
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getAllSubText(), "<raw>");
    // The two children are the CDATA text and b; the comment and the instruction leave no node
    // behind.
    EXPECT_EQ (parsed->getNumChildElements(), 2);
    EXPECT_EQ (parsed->getChildElement (1)->getTagName(), "b");
}

TEST (SafeXml, RefusesHostileDocumentsWithAReason)
{
    // Each row is meant to fail for one cause. The overlong bytes c0 bc would decode to "<", ed a0
    // 80 to the surrogate U+D800, and e2 82 is a three-byte character without its last byte. Depth
    // 65 is one past the cap of 64, and the 30000 open tags must be stopped for their depth, not
    // for their missing end tags.
    const struct
    {
        const char* name;
        // A std::string keeps its own length. The NUL row gives 6 explicitly, since a plain
        // literal would end after the four bytes of "<t/>" and be a valid document.
        std::string bytes;
        const char* reason;
    } cases[] = {
        { "empty", "", "empty" },
        { "invalid UTF-8", std::string ("<t>\xff</t>"), "not UTF-8 text" },
        { "overlong UTF-8", std::string ("<t>\xc0\xbc</t>"), "not UTF-8 text" },
        { "surrogate", std::string ("<t>\xed\xa0\x80</t>"), "not UTF-8 text" },
        { "cut sequence", std::string ("<t/>\xe2\x82"), "not UTF-8 text" },
        { "NUL", std::string ("<t/>\0x", 6), "not UTF-8 text" },
        { "nested too deep", repeated ("<a>", 65).toStdString() + repeated ("</a>", 65).toStdString(),
          "nested deeper than 64" },
        { "nested 30000 deep", repeated ("<a>", 30000).toStdString(), "nested deeper than 64" },
        { "entity expansion", "<!DOCTYPE a [<!ENTITY x 'xxxx'><!ENTITY y '&x;&x;&x;'>]><a>&y;</a>",
          "document type declarations are not accepted" },
        { "external entity", "<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>",
          "document type declarations are not accepted" },
        { "cut in the attribute list", "<Vantoro dist=\"0.3\"", "unclosed token at line 1" },
        { "unmatched", "<a><b></a>", "mismatched tag at line 1" },
        { "two roots", "<a/><b/>", "junk after document element at line 1" },
        { "text only", "just text", "syntax error at line 1" },
    };
    for (const auto& c : cases)
    {
        juce::String reason;
        EXPECT_EQ (fromBytes (c.bytes, &reason), nullptr) << c.name;
        EXPECT_EQ (reason, c.reason) << c.name;
    }

    juce::String manyAttributes ("<a");
    // The <= adds one attribute more than the cap: x0 to x256, 257 in all. The names differ
    // because a repeated name is an error of its own in XML.
    for (int i = 0; i <= SafeXmlLimits::maxAttributes; ++i)
        manyAttributes << " x" << i << "='1'";
    juce::String reason;
    EXPECT_EQ (parseSafeXml (manyAttributes + "/>", &reason), nullptr);
    EXPECT_EQ (reason, "more than 256 attributes");

    std::string big ("<a>");
    // The content alone fills the cap and the tags add 7 bytes, giving 1048583. The document is
    // otherwise well formed, so size is the one ground for refusing it.
    big.append (SafeXmlLimits::maxBytes, 'x');
    big += "</a>";
    EXPECT_EQ (fromBytes (big, &reason), nullptr);
    EXPECT_EQ (reason, "larger than 1048576 bytes");

    // At the depth cap itself the document is read.
    EXPECT_NE (parseSafeXml (repeated ("<a>", 64) + repeated ("</a>", 64)), nullptr);
}

// A processing instruction followed by text inside an element used to hang the reader.
TEST (SafeXml, ProcessingInstructionBeforeTextReads)
{
    const auto parsed = parseSafeXml ("<a><?p?>x</a>");
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getAllSubText(), "x");
}

TEST (SafeXml, FilesLargerThanTheCapAreNotRead)
{
    const auto file = vant::test::uniqueTempFolder ("vant-safexml").withFileExtension ("xml");
    {
        // The inner scope closes the stream, which flushes the file before it is parsed.
        juce::FileOutputStream out (file);
        // No UTF-16, no byte order mark and no line-end conversion, so the file holds exactly the
        // cap plus 7 bytes.
        out.writeText ("<a>", false, false, nullptr);
        out.writeRepeatedByte ('x', SafeXmlLimits::maxBytes);
        out.writeText ("</a>", false, false, nullptr);
    }
    juce::String reason;
    EXPECT_EQ (parseSafeXmlFile (file, &reason), nullptr);
    EXPECT_EQ (reason, "larger than 1048576 bytes");
    // The same path with small content is read, so the refusal came from the size.
    file.replaceWithText ("<a/>");
    EXPECT_NE (parseSafeXmlFile (file), nullptr);
    file.deleteFile();
    EXPECT_EQ (parseSafeXmlFile (file, &reason), nullptr);
    EXPECT_EQ (reason, "no such file");
}

// Tone files (and "last.xml", read the same way) that the reader refuses are not tones and change nothing.
TEST (SafeXml, HostileToneFilesAreNotTones)
{
    const auto folder = vant::test::uniqueTempFolder ("vant-hostile-tones");
    folder.createDirectory();
    // The first file is readable XML, as the instruction test shows, but its root is not Vantoro.
    // The other two have the right root and fail in the reader, one for its 0xff byte and one for
    // nesting 30001 levels deep.
    const std::pair<const char*, std::string> files[] = {
        { "pi.xml", "<a><?p?>x</a>" },
        { "utf8.xml", std::string ("<Vantoro outputDb='3' name='\xff'/>") },
        { "deep.xml", "<Vantoro outputDb='3'>" + repeated ("<a>", 30000).toStdString()
                          + repeated ("</a>", 30000).toStdString() + "</Vantoro>" },
    };
    ToneParams p;
    MetronomeEngine m;
    // Comparing the tone's whole text catches a change in whichever field is written there, not
    // just in outputDb.
    const auto before = ToneState::toXml (p)->toString();
    for (const auto& [name, bytes] : files)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        EXPECT_FALSE (ToneState::loadPreset (p, m, file)) << name;
        EXPECT_EQ (ToneState::toXml (p)->toString(), before) << name;
    }
    // The three files are still in the folder, so an .xml name alone does not get a file listed.
    EXPECT_TRUE (ToneState::listPresets (folder).isEmpty());

    // The same instruction inside a tone is read past.
    const auto tone = folder.getChildFile ("tone.xml");
    tone.replaceWithText ("<Vantoro outputDb='3'><?p?>x</Vantoro>");
    EXPECT_TRUE (ToneState::loadPreset (p, m, tone));
    EXPECT_EQ (p.outputDb, 3.0f);
    folder.deleteRecursively();
}

// Numbers in attributes are read as JUCE reads them, except text that would overflow JUCE's reader
// (an exponent it sums in an int, found by fuzzing the plug-in state) and whole numbers past int.
TEST (SafeXml, AttributeNumbersNeverOverflow)
{
    const auto e = parseSafeXml ("<a d='-2.5e3' big='1e9998807900' tiny='1e-0000000000000300' w=' 1200px' n='-2147483648'"
                                 " huge='99999999999999999999' neg='-99999999999999999999' text='one'/>");
    ASSERT_NE (e, nullptr);
    EXPECT_DOUBLE_EQ (xmlDoubleAttribute (*e, "d", 0.0), -2500.0);
    // The exponent 9998807900 is past the largest int, 2147483647, so the fallback 7 comes back.
    EXPECT_DOUBLE_EQ (xmlDoubleAttribute (*e, "big", 7.0), 7.0);
    // Leading zeros do not count against an exponent: sixteen digits here still mean 300.
    EXPECT_DOUBLE_EQ (xmlDoubleAttribute (*e, "tiny", 7.0), 1e-300);
    EXPECT_DOUBLE_EQ (xmlDoubleAttribute (*e, "missing", 7.0), 7.0);
    EXPECT_DOUBLE_EQ (xmlDoubleAttribute (*e, "text", 7.0), 0.0); // as JUCE reads it
    EXPECT_EQ (xmlIntAttribute (*e, "w", 5), 1200);
    EXPECT_EQ (xmlIntAttribute (*e, "n", 5), std::numeric_limits<int>::min());
    // Whole numbers out of range are clamped to the nearest int, unlike the oversized exponent
    // above, which gives the fallback.
    EXPECT_EQ (xmlIntAttribute (*e, "huge", 5), std::numeric_limits<int>::max());
    EXPECT_EQ (xmlIntAttribute (*e, "neg", 5), std::numeric_limits<int>::min());
    EXPECT_EQ (xmlIntAttribute (*e, "missing", 5), 5);

    // A tone with such a value keeps that field's default.
    ToneParams p;
    // Read from the object rather than written as a number, so the test holds if the default
    // changes.
    const auto defaultOutput = p.outputDb.load();
    ToneState::applyXml (*parseSafeXml ("<Vantoro outputDb='1e9998807900' inputTrimDb='3'/>"), p);
    EXPECT_EQ (p.outputDb.load(), defaultOutput);
    EXPECT_EQ (p.inputTrimDb.load(), 3.0f);
}
