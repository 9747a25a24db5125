#include "tests/plugin/ProcessorFixture.h"
#include "tests/common/StateChunkBytes.h"

using namespace vant::test;

class State : public ProcessorFixture
{
protected:
    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        p().getStateInformation (block);
        return block;
    }
    void restore (const juce::MemoryBlock& block) { p().setStateInformation (block.getData(), (int) block.getSize()); }

    std::unique_ptr<juce::XmlElement> document (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }
    juce::MemoryBlock wrap (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }
};

TEST_F (State, ChunkIsTheToneDocumentInTheBinaryWrapper)
{
    const auto block = save();
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    const auto count = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (count, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const juce::String text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) count);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = document (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Vantoro");
    EXPECT_EQ (xml->getStringAttribute ("inputTrimDb"), "0.0");
    EXPECT_EQ (xml->getChildByName ("Metronome"), xml->getChildElement (xml->getNumChildElements() - 1));
    // The plug-in's own attributes follow the tone attributes, in this order.
    const juce::StringArray own { "power", "bypass", "mono", "version", "editorWidth", "editorHeight" };
    const int first = xml->getNumAttributes() - own.size();
    for (int i = 0; i < own.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (first + i), own[i]);
    EXPECT_EQ (xml->getStringAttribute ("power"), "1");
    EXPECT_EQ (xml->getStringAttribute ("bypass"), "0");
    EXPECT_EQ (xml->getStringAttribute ("version"), "0.6.5");
    EXPECT_EQ (xml->getStringAttribute ("editorWidth"), "1064");
    EXPECT_EQ (xml->getStringAttribute ("editorHeight"), "588");
}

// Power, bypass and mono are taken from the engine: an edit the 50 ms timer has not yet sent to the
// host is saved too.
TEST_F (State, SavesEngineFlagsNotYetSentToTheHost)
{
    params().powerOff = true;
    params().bypass = true;
    params().mono = true;
    const auto xml = document (save());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("power"), 0);
    EXPECT_EQ (xml->getIntAttribute ("bypass"), 1);
    EXPECT_EQ (xml->getIntAttribute ("mono"), 1);
    // Saving sends nothing to the host (state calls may come off the message thread).
    EXPECT_EQ (hostValue ("power"), 1.0f);
    EXPECT_EQ (hostValue ("bypass"), 0.0f);
}

TEST_F (State, RestoreAppliesTheDocumentAndShowsItAtTheHost)
{
    params().outputDb = -12.0f;
    params().width = 1.5f;
    params().delayMode = 2.0f;
    params().delayShortTimeMs = 30.0f;
    params().bypass = true;
    params().mono = true;
    p().core.metronome.hostSync = false;
    p().setEditorSize (1520, 840);
    const auto saved = save();

    // Something else in between, then the saved state.
    params().outputDb = 3.0f;
    params().width = 0.2f;
    params().bypass = false;
    params().mono = false;
    params().delayHold = true;
    p().core.metronome.hostSync = true;
    p().setEditorSize (1064, 588);
    hostSets ("master", 9.0f); // a host value that must not come back over the restored one
    restore (saved);

    EXPECT_FLOAT_EQ (params().outputDb, -12.0f);
    EXPECT_FLOAT_EQ (params().width, 1.5f);
    EXPECT_FLOAT_EQ (params().delayShortTimeMs, 30.0f);
    EXPECT_TRUE (params().bypass);
    EXPECT_TRUE (params().mono);
    EXPECT_FALSE (params().delayHold);
    EXPECT_FALSE (p().core.metronome.hostSync.load());
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 1520, 840));
    EXPECT_TRUE (p().stateChanged.load());

    // The host's parameters show the restored state, so the next block copies nothing back.
    EXPECT_FLOAT_EQ (hostValue ("master"), -12.0f);
    EXPECT_FLOAT_EQ (hostValue ("width"), 150.0f);
    EXPECT_EQ (hostValue ("bypass"), 1.0f);
    EXPECT_EQ (hostValue ("metro_sync"), 0.0f);
    EXPECT_EQ (hostValue ("delay_mode"), 2.0f);
    p().syncFromHost();
    EXPECT_FLOAT_EQ (params().outputDb, -12.0f);
}

TEST_F (State, MissingFlagsRestoreAsPowerOnBypassOffMonoOff)
{
    params().powerOff = true;
    params().bypass = true;
    params().mono = true;
    juce::XmlElement bare ("vantoro"); // tags match ignoring case
    restore (wrap (bare));
    EXPECT_FALSE (params().powerOff);
    EXPECT_FALSE (params().bypass);
    EXPECT_FALSE (params().mono);
    EXPECT_EQ (hostValue ("power"), 1.0f);

    juce::XmlElement withFlags ("Vantoro");
    withFlags.setAttribute ("mono", 1);
    withFlags.setAttribute ("power", 0);
    withFlags.setAttribute ("version", "9.9.9");
    restore (wrap (withFlags));
    EXPECT_TRUE (params().mono);
    EXPECT_TRUE (params().powerOff);
    EXPECT_EQ (hostValue ("power"), 0.0f);
}

TEST_F (State, EditorSizeInTheStateIsTakenOnlyWhenUsable)
{
    const struct
    {
        int width, height;
        bool taken;
    } cases[] = { { 2000, 1105, true }, { 2000, 1000, false }, { 3041, 1680, false }, { 570, 315, true },
                  { 0, 0, false }, { 38, 21, true }, { 31, 17, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        p().setEditorSize (1064, 588);
        params().dist = 0.1f;
        juce::XmlElement xml ("Vantoro");
        xml.setAttribute ("editorWidth", c.width);
        xml.setAttribute ("editorHeight", c.height);
        xml.setAttribute ("dist", 0.6);
        restore (wrap (xml));
        EXPECT_EQ (p().getEditorSize().getWidth(), c.taken ? c.width : 1064);
        EXPECT_EQ (p().getEditorSize().getHeight(), c.taken ? c.height : 588);
        EXPECT_FLOAT_EQ (params().dist, 0.6f); // the rest of the state is applied either way
    }
}

TEST_F (State, BadStatesChangeNothing)
{
    params().dist = 0.33f;
    p().setEditorSize (1520, 840);
    p().core.metronome.hostSync = false;
    const auto before = save();

    juce::XmlElement otherRoot ("PluginWindow");
    otherRoot.setAttribute ("dist", 0.9);
    otherRoot.setAttribute ("editorWidth", 2000);
    otherRoot.setAttribute ("editorHeight", 1105);
    const auto foreign = wrap (otherRoot);

    juce::MemoryBlock negativeCount (foreign);
    static_cast<unsigned char*> (negativeCount.getData())[7] = 0x80;
    juce::MemoryBlock otherMagic (before);
    static_cast<char*> (otherMagic.getData())[3] = '?';
    juce::MemoryBlock cutShort (before.getData(), 8);
    const char notXml[] = { 'V', 'C', '2', '!', 5, 0, 0, 0, '<', 'V', 'a', 'n' };
    juce::MemoryBlock broken (notXml, sizeof (notXml));

    for (const juce::MemoryBlock* bad : std::initializer_list<const juce::MemoryBlock*> { &foreign, &negativeCount, &otherMagic, &cutShort, &broken })
    {
        restore (*bad);
        EXPECT_FALSE (p().stateChanged.load());
        EXPECT_EQ (save(), before);
    }
    p().setStateInformation (nullptr, 0);
    EXPECT_EQ (save(), before);

    // A saved block cut anywhere (the count then claims more than is there) is refused, including
    // cuts inside the root's attribute list, which the XML reader alone would take as a whole tone.
    for (size_t length = 9; length + 1 < before.getSize(); length += 5)
    {
        const juce::MemoryBlock cut (before.getData(), length);
        restore (cut);
        ASSERT_EQ (save(), before) << "cut at " << length;
    }
    const auto unclosed = vant::test::wrappedStateText ("<Vantoro dist=\"0.1\"", true);
    restore (unclosed);
    EXPECT_EQ (save(), before);
    EXPECT_FLOAT_EQ (hostValue ("drive"), 0.8f); // nothing was pushed to the host
}

TEST_F (State, RestoredIntoAFreshProcessorGivesTheSameValues)
{
    for (auto& b : p().bindings)
    {
        // Something other than the default for every parameter.
        const auto& range = b.parameter->getNormalisableRange();
        b.set (range.snapToLegalValue (range.start + (range.end - range.start) * 0.77f));
    }
    const auto saved = save();

    vant::ZbProcessor fresh;
    fresh.stopTimer();
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());
    auto b = fresh.bindings.begin();
    for (auto& original : p().bindings)
    {
        SCOPED_TRACE (original.parameter->getParameterID());
        // "delay_hold" is not part of a tone: a restore releases it.
        const float expected = original.parameter->getParameterID() == "delay_hold" ? 0.0f : original.get();
        EXPECT_NEAR (b->get(), expected, 1.0e-4f);
        EXPECT_NEAR (b->hostValue(), expected, 1.0e-4f);
        ++b;
    }
}

// Hostile chunks from a damaged or crafted project: bytes that are not UTF-8 (which JUCE's reader ran
// past the end of), a processing instruction before text (which hung it) and deep nesting (which
// overflowed the stack). The host keeps running and the state stays as it was.
TEST_F (State, HostileChunksKeepTheState)
{
    params().dist = 0.33f;
    const auto before = save();

    const unsigned char thirteen[] = { 'V', 'C', '2', '!', 5, 0, 0, 0, '<', 't', '>', 0xff, '>' };
    std::string deep ("<Vantoro dist='0.9'>");
    for (int i = 0; i < 30000; ++i)
        deep += "<a>";
    for (int i = 0; i < 30000; ++i)
        deep += "</a>";
    deep += "</Vantoro>";

    const juce::MemoryBlock chunks[] = {
        juce::MemoryBlock (thirteen, sizeof (thirteen)),
        vant::test::wrappedStateText ("<Vantoro dist='0.9'>\xff</Vantoro>"),
        vant::test::wrappedStateText ("<a><?p?>x</a>"),
        vant::test::wrappedStateText (deep),
    };
    for (const auto& bad : chunks)
    {
        restore (bad);
        EXPECT_FALSE (p().stateChanged.load());
        EXPECT_EQ (save(), before);
    }

    // A tone state with an instruction before text is still a tone.
    restore (vant::test::wrappedStateText ("<Vantoro dist='0.9'><?p?>x</Vantoro>"));
    EXPECT_FLOAT_EQ (params().dist, 0.9f);
}
