#include "tests/host/PluginHost.h"
#include "tests/common/StateChunkBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// Non-default host values (normalised) for a spread of kinds: numbers, switches, a choice, width.
const std::map<juce::String, float> changedValues {
    { "input", 0.6f }, { "drive", 0.3f }, { "gate", 0.0f }, { "comp", 1.0f }, { "comp_sens", 0.8f },
    { "bass", 0.7f }, { "treble", 0.25f }, { "delay", 1.0f }, { "delay_time", 0.2f }, { "delay_mix", 0.4f },
    { "reverb_mode", 2.0f / 3.0f }, { "reverb_mix", 0.5f }, { "master", 0.6f }, { "width", 0.65f },
    { "eq", 1.0f }, { "eq_800", 0.9f }, { "metro_sync", 0.0f },
};

juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState)
{
    // The host's own state wraps the plug-in's chunk as base64 under "IComponent".
    juce::MemoryBlock chunk;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}

juce::MemoryBlock hostStateWithChunk (const void* data, size_t size)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (state, result);
    return result;
}

std::map<juce::String, float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, float> values;
    for (auto* p : plugin.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            values[withId->getParameterID()] = p->getValue();
    return values;
}

void runBlocks (juce::AudioPluginInstance& plugin, int count, bool withSignal, std::vector<float>* out = nullptr)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < count; ++b)
    {
        buffer.clear();
        if (withSignal)
            for (int i = 0; i < block; ++i)
                buffer.setSample (0, i, 0.3f * std::sin (0.031f * (float) (b * block + i)));
        plugin.processBlock (buffer, midi);
        if (out != nullptr)
            for (int ch = 0; ch < 2; ++ch)
                out->insert (out->end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + block);
    }
}

// A fresh instance with the changed values set through the host and applied by its first block.
std::unique_ptr<juce::AudioPluginInstance> changedInstance()
{
    auto plugin = vant::test::loadVantoroPlugin (rate, block);
    if (plugin != nullptr)
    {
        for (const auto& [id, value] : changedValues)
            vant::test::findParameter (*plugin, id)->setValueNotifyingHost (value);
        runBlocks (*plugin, 1, false);
    }
    return plugin;
}

juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

void expectSameValues (juce::AudioPluginInstance& restored, juce::AudioPluginInstance& reference)
{
    const auto expected = valuesOf (reference);
    const auto got = valuesOf (restored);
    ASSERT_EQ (got.size(), expected.size());
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (got.at (id), value, 1.0e-6f) << id;
}

// The convolutions take their responses on a loader thread; silence with pauses lets them settle
// before a signal is compared (silence in gives silence out, so this leaves no trace). A host cannot
// see the loader, so it first gives it a second (a load takes milliseconds; a loaded machine may hold
// it back); the comparison below is tried again on fresh instances if one was still loading. The
// number of blocks stays fixed: the chain's state on silence still moves by a few millionths per
// block, so two instances fed different counts would differ by that much.
void settle (juce::AudioPluginInstance& plugin)
{
    juce::Thread::sleep (1000);
    for (int i = 0; i < 60; ++i)
    {
        runBlocks (plugin, 1, false);
        juce::Thread::sleep (5);
    }
    runBlocks (plugin, (int) (rate * 0.1) / block + 1, false);
}
} // namespace

TEST (PluginHost, RestoredStateGivesTheSameParametersAndTheSameSound)
{
    // The reference: fresh, the values set through the host and applied by its first block.
    auto reference = changedInstance();
    ASSERT_NE (reference, nullptr);
    const auto saved = hostStateOf (*reference);
    const auto chunk = componentChunk (saved);
    ASSERT_GT (chunk.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()), 4), "VC2!");

    // A second reference built the same way, and a fresh instance given only the state.
    auto same = vant::test::loadVantoroPlugin (rate, block);
    auto restored = vant::test::loadVantoroPlugin (rate, block);
    ASSERT_NE (same, nullptr);
    ASSERT_NE (restored, nullptr);
    for (const auto& [id, value] : changedValues)
        vant::test::findParameter (*same, id)->setValueNotifyingHost (value);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    expectSameValues (*restored, *reference);
    const auto got = valuesOf (*restored);
    for (const auto& [id, value] : changedValues)
        EXPECT_NEAR (got.at (vant::test::hostParameterId (id)), value, 1.0e-6f) << id;

    // The same input then gives the same output. A comparison spoilt by a response still loading on
    // either side is tried again on fresh instances; a restore that lost a value never matches.
    bool matched = false;
    for (int attempt = 0; attempt < 3 && ! matched; ++attempt)
    {
        if (attempt > 0)
        {
            same = vant::test::loadVantoroPlugin (rate, block);
            restored = vant::test::loadVantoroPlugin (rate, block);
            for (const auto& [id, value] : changedValues)
                vant::test::findParameter (*same, id)->setValueNotifyingHost (value);
            restored->setStateInformation (saved.getData(), (int) saved.getSize());
        }
        settle (*same);
        settle (*restored);
        std::vector<float> a, b;
        runBlocks (*same, 40, true, &a);
        runBlocks (*restored, 40, true, &b);
        ASSERT_EQ (a.size(), b.size());
        float energy = 0.0f;
        for (float x : a)
            energy += x * x;
        ASSERT_GT (energy, 1.0e-3f); // the comparison is of a real signal
        matched = a == b;
    }
    EXPECT_TRUE (matched);
}

// A state saved while the wrapper still added a bypass of its own carries that bypass in JUCE's private
// data after the plug-in's chunk. It restores every parameter as saved; the bypass is the chunk's own
// "bypass", not the old private one.
TEST (PluginHost, AStateFromBeforeTheOneBypassRestoresAsSaved)
{
    auto reference = changedInstance();
    ASSERT_NE (reference, nullptr);
    const auto chunk = componentChunk (hostStateOf (*reference));
    ASSERT_GT (chunk.getSize(), 8u);

    // The plug-in's own part ("VC2!", its count, the text and a zero), then the old private data.
    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
    const auto count = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_LE (8 + count + 1, chunk.getSize());
    juce::MemoryBlock old (chunk.getData(), 8 + count + 1);
    juce::MemoryOutputStream privateData;
    juce::ValueTree bypassed ("JUCEPrivateData");
    bypassed.setProperty ("Bypass", true, nullptr);
    bypassed.writeToStream (privateData);
    juce::MemoryOutputStream tail (old, true);
    tail.writeInt64 (0);
    tail.write (privateData.getData(), privateData.getDataSize());
    tail.writeInt64 ((juce::int64) privateData.getDataSize());
    tail << "JUCEPrivateData";
    tail.flush();

    auto restored = vant::test::loadVantoroPlugin (rate, block);
    ASSERT_NE (restored, nullptr);
    const auto state = hostStateWithChunk (old.getData(), old.getSize());
    restored->setStateInformation (state.getData(), (int) state.getSize());
    runBlocks (*restored, 1, false);
    expectSameValues (*restored, *reference);
    EXPECT_LT (restored->getBypassParameter()->getValue(), 0.5f);
}

TEST (PluginHost, GarbageStateIsRefusedAndLeavesTheCurrentState)
{
    auto plugin = vant::test::loadVantoroPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    vant::test::findParameter (*plugin, "drive")->setValueNotifyingHost (0.25f);
    vant::test::findParameter (*plugin, "delay")->setValueNotifyingHost (1.0f);
    runBlocks (*plugin, 1, false);
    juce::MemoryBlock before;
    plugin->getStateInformation (before);
    const auto valuesBefore = valuesOf (*plugin);

    juce::MemoryBlock otherRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PluginWindow"), otherRoot);
    const char shortChunk[] = "VC2!";
    const unsigned char zeroCount[] = { 'V', 'C', '2', '!', 0, 0, 0, 0, '<', 'a', '/', '>' };
    juce::MemoryBlock noise (700);
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    const auto broken = vant::test::wrappedStateText ("<Vantoro drive=\"0.1\"");

    // Hostile chunks: bytes that are not UTF-8 (JUCE's reader ran past the text), a processing
    // instruction before text (it hung the host) and 30,000 levels (it overflowed the host's stack).
    const unsigned char notUtf8[] = { 'V', 'C', '2', '!', 5, 0, 0, 0, '<', 't', '>', 0xff, '>' };
    std::string deep ("<Vantoro drive='0.1'>");
    for (int i = 0; i < 30000; ++i)
        deep += "<a>";
    const auto instruction = vant::test::wrappedStateText ("<a><?p?>x</a>"), nested = vant::test::wrappedStateText (deep);

    const juce::MemoryBlock garbage[] = { hostStateWithChunk (noise.getData(), noise.getSize()),
                                          hostStateWithChunk (notUtf8, sizeof (notUtf8)),
                                          hostStateWithChunk (instruction.getData(), instruction.getSize()),
                                          hostStateWithChunk (nested.getData(), nested.getSize()),
                                          hostStateWithChunk (shortChunk, 4),
                                          hostStateWithChunk (zeroCount, sizeof (zeroCount)),
                                          hostStateWithChunk (broken.getData(), broken.getSize()),
                                          hostStateWithChunk (otherRoot.getData(), otherRoot.getSize()) };
    for (const auto& state : garbage)
    {
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        runBlocks (*plugin, 1, false);
        EXPECT_EQ (valuesOf (*plugin), valuesBefore);
        juce::MemoryBlock after;
        plugin->getStateInformation (after);
        EXPECT_EQ (componentChunk (after), componentChunk (before));
    }
}
