/*
 * Runs the processor through the calls a host makes and checks what comes back: latency reports,
 * accepted bus layouts, both bypass routes, the lit state of the room and the editor's stored
 * size. Each test gets a fresh processor from the fixture, and the audio tests call prepare before
 * the first block. Parameter changes reach the engine's own values in processBlock, so tests move
 * a parameter, run a block and only then read the engine. Audio is compared sample for sample with
 * exact equality, which works because the bypassed paths tested here add no delay.
 */
#include "tests/plugin/ProcessorFixture.h"

#include <cmath>

using namespace vant::test;

namespace
{
// Counts only the change notices that flag latency, so other processor changes do not disturb the
// totals a test expects.
struct LatencyListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        latencyNotices += details.latencyChanged ? 1 : 0;
    }
    int latencyNotices = 0;
};

// Builds a layout with exactly one input bus and one output bus.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// A sine that peaks at 0.6 and starts at zero. The tests fill the second channel with a constant
// instead, so a mixed or swapped channel shows up as a mismatch.
float signal (int i) { return 0.6f * std::sin (0.021f * (float) i); }
} // namespace

class Processing : public ProcessorFixture
{
};

TEST_F (Processing, IdentityAndDefaults)
{
    EXPECT_EQ (p().getName(), "Vantoro");
    EXPECT_EQ (p().getProgramName (0), "Vant");
    // An index beyond the single program still yields the same name.
    EXPECT_EQ (p().getProgramName (5), "Vant");
    EXPECT_EQ (p().getNumPrograms(), 1);
    EXPECT_DOUBLE_EQ (p().getTailLengthSeconds(), 6.0);
    EXPECT_EQ (p().getMainBusNumInputChannels(), 1);
    EXPECT_EQ (p().getMainBusNumOutputChannels(), 2);
    // The host's bypass is the "bypass" parameter itself (the wrapper adds none of its own).
    ASSERT_NE (p().getBypassParameter(), nullptr);
    EXPECT_EQ (p().getBypassParameter(), p().findBinding ("bypass")->parameter);
    EXPECT_TRUE (p().core.engine.soundsLoaded.load()); // the sounds are in before any editor
    EXPECT_NE (p().core.updateService, nullptr);
}

TEST_F (Processing, LatencyIsReportedOncePerChange)
{
    LatencyListener listener;
    p().addListener (&listener);
    // The notices are running totals, not counts per step. Preparing at 48000 first leaves the
    // latency at 0 and sends nothing; the second 44100 keeps 91 samples and the total stays 1; the
    // return to 48000 goes from 160 to 0 and counts as the fourth.
    const struct
    {
        double rate;
        int latency, notices;
    } steps[] = { { 48000.0, 0, 0 }, { 44100.0, 91, 1 }, { 44100.0, 91, 1 }, { 88200.0, 150, 2 },
                  { 96000.0, 160, 3 }, { 48000.0, 0, 4 } };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.rate);
        prepare (s.rate, 256);
        EXPECT_EQ (p().getLatencySamples(), s.latency);
        EXPECT_EQ (listener.latencyNotices, s.notices);
    }
    // The listener is a local that dies before the fixture's processor, which holds only a pointer
    // to it.
    p().removeListener (&listener);
}

TEST_F (Processing, BusLayoutsMonoOrStereoOnEitherSide)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    for (const auto& in : { mono, stereo })
        for (const auto& out : { mono, stereo })
            EXPECT_TRUE (p().checkBusesLayoutSupported (layoutOf (in, out)));
    // Each unsupported set is tried on both sides with a valid partner, so a refusal can only come
    // from that set. The disabled set shows that neither bus may be absent.
    for (const auto& surround : { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::quadraphonic(),
                                  juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::disabled() })
    {
        EXPECT_FALSE (p().checkBusesLayoutSupported (layoutOf (surround, stereo)));
        EXPECT_FALSE (p().checkBusesLayoutSupported (layoutOf (mono, surround)));
    }
}

TEST_F (Processing, MonoOutputCarriesTheEngineOnChannelZero)
{
    // The layout is set before prepare, so the processor is prepared with its single output
    // channel.
    ASSERT_TRUE (p().setBusesLayout (layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono())));
    prepare (48000.0, 256);
    hostSets ("bypass", 1.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, signal (i));
        // With stereo in and mono out, channel 1 carries input only; its 0.9 must not leak into
        // channel 0.
        buffer.setSample (1, i, 0.9f);
    }
    runBlock (buffer);
    EXPECT_TRUE (p().core.monoOutput.load());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (0, i), signal (i)) << i;
}

TEST_F (Processing, AZeroSampleBlockOnlyAppliesHostChanges)
{
    prepare (48000.0, 256);
    hostSets ("drive", 0.2f);
    juce::AudioBuffer<float> empty (2, 0);
    runBlock (empty);
    // The value went through the 0 to 1 range and back, so the comparison allows for float
    // rounding.
    EXPECT_FLOAT_EQ (p().core.engine.params.dist, 0.2f);
    EXPECT_FALSE (p().core.hostTransport.valid); // nothing else was touched

    // A buffer without channels reaches neither the transport nor the core.
    juce::AudioBuffer<float> noChannels (0, 256);
    runBlock (noChannels);
    EXPECT_FALSE (p().core.hostTransport.valid);
}

// The host's bypass moves the "bypass" parameter: the engine's bypass (the dry input) and a dark room.
TEST_F (Processing, TheBypassParameterIsTheHostsBypassAndDarkensTheRoom)
{
    prepare (48000.0, 256);
    ASSERT_TRUE (p().isRoomLit());
    p().getBypassParameter()->setValueNotifyingHost (1.0f);
    // The room darkens as soon as the parameter moves, before any block has run; the engine's flag
    // is read only after the block below.
    EXPECT_FALSE (p().isRoomLit());
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, signal (i));
        buffer.setSample (1, i, 0.5f);
    }
    runBlock (buffer);
    EXPECT_TRUE (p().core.engine.params.bypass.load());
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), signal (i)) << i;
        // The mono input is copied to both outputs, replacing the 0.5 that channel 1 held.
        ASSERT_EQ (buffer.getSample (1, i), signal (i)) << i;
    }
    EXPECT_FALSE (p().isRoomLit());

    p().getBypassParameter()->setValueNotifyingHost (0.0f);
    // The engine's flag follows the parameter at the next block, so one must run before the
    // checks.
    runSilentBlock();
    EXPECT_FALSE (p().core.engine.params.bypass.load());
    EXPECT_TRUE (p().isRoomLit());
}

// A host that bypasses through processBlockBypassed instead of the parameter.
TEST_F (Processing, HostBypassPassesTheInputUndelayedAndDarkensTheRoom)
{
    prepare (44100.0, 256); // resampling: the engine would delay by 91 samples
    ASSERT_TRUE (p().isRoomLit());
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, signal (i));
        buffer.setSample (1, i, 0.5f); // an output channel without an input channel
    }
    juce::MidiBuffer midi;
    p().processBlockBypassed (buffer, midi);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), signal (i));
        // Unlike the bypass parameter, this route silences the extra output instead of copying the
        // mono input to it.
        ASSERT_EQ (buffer.getSample (1, i), 0.0f);
    }
    EXPECT_FALSE (p().isRoomLit());
    // No parameter changed, so one ordinary block is enough to light the room again.
    runSilentBlock();
    EXPECT_TRUE (p().isRoomLit());

    p().releaseResources(); // the host stopped the plug-in
    EXPECT_FALSE (p().isRoomLit());
    prepare (44100.0, 256);
    // Preparing alone lights the room, with no block needed.
    EXPECT_TRUE (p().isRoomLit());
}

TEST_F (Processing, EditorSizeNeedsTheRoomsAspect)
{
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 1064, 588));
    // False means that nothing was stored, whether the size was refused or, as here, already
    // current.
    EXPECT_FALSE (p().setEditorSize (1064, 588)); // unchanged
    EXPECT_TRUE (p().setEditorSize (2000, 1105));
    EXPECT_FALSE (p().setEditorSize (2000, 1000));
    // The ratio is about 1.8096, well within tolerance of 38:21, so it is the size itself that is
    // refused.
    EXPECT_FALSE (p().setEditorSize (3042, 1681));
    // 1830 / 1000 lies 0.0205 off 38:21; 1829 / 1000 within 0.02.
    EXPECT_FALSE (p().setEditorSize (1830, 1000));
    EXPECT_TRUE (p().setEditorSize (1829, 1000));
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 1829, 1000));
}

TEST_F (Processing, EditorOpensAtTheStoredSizeAndStoresItsNewSize)
{
    ASSERT_TRUE (p().setEditorSize (1520, 840));
    std::unique_ptr<juce::AudioProcessorEditor> editor (p().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1520);
    EXPECT_EQ (editor->getHeight(), 840);
    // Resizing the editor writes the size back at once, with no timer tick or message loop in
    // between.
    editor->setSize (1140, 630);
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 1140, 630));
    // The editor goes before the processor it refers to, and its destruction clears the
    // processor's active editor.
    editor.reset();
    EXPECT_EQ (p().getActiveEditor(), nullptr);
}
