#pragma once

#include "engine/HighBandBudget.h"
#include "engine/ImpulseResponse.h"
#include "engine/LinearRamp.h"
#include "engine/LstmModel.h"
#include "engine/ModelOversampling.h"
#include "engine/ModelRateConverter.h"
#include "engine/SoundPayload.h"
#include "engine/ToneParams.h"
#include "engine/Compressor.h"
#include "engine/DelayLine.h"
#include "engine/GraphicEq.h"
#include "engine/ModeReverb.h"
#include "engine/NoiseGate.h"
#include "engine/StereoWidener.h"
#include "engine/ToneStackEq.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>


#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vant
{
// The DSP engine: one input channel in, a processed stereo pair out. The pre chain (input gain, drive
// model, gate, mute, compressor, amplifier models) runs at the chain rate; the post chain (cabinets, tone
// responses, tone stacks, graphic EQ, level match, width, delay, reverb, output stage) at the device rate.
//
// Threads: prepare and loadSounds run on the message thread while VantCore holds its engine lock;
// process runs only on the audio thread. params is written by other threads with atomic exchanges and
// read here without a lock. The members marked "read by others" are atomics. The FFT planner is made
// thread-safe (the base) before any convolution plans.
class VantEngine
{
public:
    VantEngine();
    ~VantEngine();

    VantEngine (const VantEngine&) = delete;
    VantEngine& operator= (const VantEngine&) = delete;

    // Sizes everything for the device rate (Hz) and block size (samples). A rate that is not a finite
    // number above 0 leaves the engine unprepared; a block below 1 counts as 1.
    void prepare (double sampleRate, int blockSize);

    // n samples from in to outL and outR. outL and outR may be one buffer; in may equal outL.
    void process (const float* in, float* outL, float* outR, int n) noexcept;

    // Sound sets and room responses (see the sound-set loader). loadSounds returns false with a message
    // for the user on failure and leaves the previous sounds in place.
    bool loadSounds (const SoundPayload& payload, juce::String& message);
    void applyRoomSettings();

    // Latency in device samples that the resampling path adds (the latency ring's length).
    int latencySamples() const noexcept { return static_cast<int> (latencyRing.size()); }
    bool isPrepared() const noexcept { return preparedBlock >= 1; }
    int preparedBlockSize() const noexcept { return preparedBlock; }
    int chainBlockSize() const noexcept { return chainBlock; }

    // ---- members in their fixed order ----

    std::atomic<float> gateReduction { 0.0f }; // read by others: 1 - gate gain, for the gate pedal's light
    ToneParams params;
    std::atomic<std::int32_t> modelChainCalls { 0 };  // read by others: pre-chain calls
    std::atomic<std::int32_t> soundsGeneration { 0 }; // read by others: successful sound loads
    double modelRate = 48000.0;
    std::atomic<bool> soundsLoaded { false }; // read by others

    // Five LSTM models: full-chain A, full-chain B, drive pedal, amplifier left, amplifier right.
    LstmModel fullChainModelA, fullChainModelB, driveModel, ampLeftModel, ampRightModel;

    std::atomic<bool> fullChain { false }; // read by others: the loaded set is a full-chain set

    NoiseGate gate;
    Compressor compressor;
    bool compWasOn = false;
    DelayLine delayLines[2]; // left, right
    ToneStackEq mainToneStacks[2]; // main left, right
    GraphicEq mainGraphicEqs[2]; // main left, right
    // Four mono convolutions of the component set: cabinet L/R, tone L/R. All eleven convolutions share
    // one loader thread (the queue), which hands new responses to the audio thread.
    juce::dsp::ConvolutionMessageQueue convolutionQueue;
    juce::dsp::Convolution cabinetLeftConv { convolutionQueue }, cabinetRightConv { convolutionQueue };
    juce::dsp::Convolution toneLeftConv { convolutionQueue }, toneRightConv { convolutionQueue };

    int maxConvolutionBlock = 64;
    bool twinsActive = true;

    ModeReverb reverbs[2]; // left (size 1.0), right (size 1.031)
    // Three mono convolutions of the full-chain set: response A, response B, tone.
    juce::dsp::Convolution fullChainAConv { convolutionQueue }, fullChainBConv { convolutionQueue };
    juce::dsp::Convolution fullChainToneConv { convolutionQueue };
    // The loaded impulse responses, the source of every reload (message thread, under irLock).
    std::vector<IrSlot> irSlots;
    int roomKey = -1;
    bool roomResponsesOn = false; // room-shaped responses are never rendered in this system
    juce::AudioBuffer<float> roomResponseA, roomResponseB;
    juce::CriticalSection irLock; // the engine critical section: slots and convolution loading
    // Per convolution (IrTarget order): a response was given to it. Written under irLock on the
    // message thread, read by the audio thread, which skips a convolution that never got one.
    std::array<std::atomic<bool>, irTargetCount> convolutionHasResponse {};
    double irRate = 0.0; // Hz at which the convolutions were last loaded

    // Scratch buffers, sized by prepare.
    juce::AudioBuffer<float> mainPre;       // 2 ch x device block: main pre-chain left and right
    juce::AudioBuffer<float> fullChainPre;  // 1 ch x chain block: the pre-model signal (both kinds of set)
    juce::AudioBuffer<float> blendPair;     // 2 ch x chain block: blend f and k of the full-chain set
    juce::AudioBuffer<float> ampOnlyChain;  // 2 ch x chain block: amplifier-only pair at the chain rate
    juce::AudioBuffer<float> ampOnlyDevice; // 2 ch x device block: amplifier-only pair at the device rate

    // Four twin convolutions: twin cabinet L/R, twin tone L/R.
    juce::dsp::Convolution twinCabinetLeftConv { convolutionQueue }, twinCabinetRightConv { convolutionQueue };
    juce::dsp::Convolution twinToneLeftConv { convolutionQueue }, twinToneRightConv { convolutionQueue };
    ToneStackEq ampToneStacks[2]; // amplifier-only left, right
    GraphicEq ampGraphicEqs[2]; // amplifier-only left, right

    // Level matcher: the two K-weighting filter pairs (main sum, reference sum), then the averages.
    LevelMatcher levelWeighting;
    double matchPowerRef = 0.0, matchPowerMain = 0.0; // mean squares P_T and P_S
    double matchGain = 1.0;
    double matchPowerCoeff = 0.0, matchGainCoeff = 0.0;

    // Brings the amplifier-only pair back to the device rate.
    ModelRateConverter ampOnlyConverter;

    bool ampOnlyAtDeviceRate = false;
    float autoLevelEnvMain = 0.0f, autoLevelEnvAmp = 0.0f;
    LinearRamp driveAmountPost, driveOnPost, inputGainRamp, masterRamp, driveAmountPre;
    StereoWidener widener;
    LinearRamp widthRamp, widenerWidthRamp, monoRamp, widenerMonoRamp, widthCompRamp;
    LinearRamp levelRamp, driveOnPre, gateMixRamp, muteRamp, compMixRamp, eqOnRamp, delayOnRamp, reverbSendRamp;
    LinearRamp startFade;
    float dcCoeff = 0.0f;
    float dcX1[4] {}, dcY1[4] {}; // DC blocker states: main L, main R, amp L, amp R
    float autoLevelRise = 0.0f, autoLevelFall = 0.0f;

    double deviceRate = 48000.0;
    double chainRate = 48000.0;
    std::atomic<bool> resamplingActive { false }; // read by others (the plug-in's latency)

    // The main converter: input down to the chain rate, stereo back up.
    ModelRateConverter mainConverter;
    juce::AudioBuffer<float> chainOut; // 2 ch x chain block: its chain-rate output pair

    std::vector<float> latencyRing;
    std::size_t latencyPos = 0;

    // Caches: recomputed only when their input changes.
    float lastInputDb = 1.0e9f, inputGain = 1.0f;
    float lastMasterDb = 1.0e9f, masterGain = 1.0f;
    double lastAutoLevelRate = -1.0;
    float lastAutoLevelRiseMs = -1.0f, lastAutoLevelFallMs = -1.0f;
    bool delayWasActive = false, reverbWasActive = false;
    float lastReverbDecay = -1.0f;
    float lastGateThreshDb = 1.0e9f, lastGateDepthDb = 1.0e9f, lastGateReleaseMs = -1.0f;

    // The component models at twice the chain rate for a tone with a lot of gain (wantsDoubleRate;
    // ModelOversampling.h): the drive's and the amplifiers' way up and bend, their way down after the
    // models, the mix between the chain-rate and the doubled path (0 chain rate, 1 doubled; one ramp
    // for each section), and the low-drive blend's delay to match the doubled sections' 3 + 3 chain
    // samples.
    HalfBandUp driveUp, ampUp;
    HeadroomBend driveBend, ampBend;
    HalfBandDown driveDown, ampLeftDown, ampRightDown;
    LinearRamp driveRateMix, ampRateMix;
    static constexpr int blendDelaySamples = 6;
    float blendDelay[blendDelaySamples] {};
    int blendDelayPos = 0;
    // The pre chain's high band, kept within what its input accounts for (HighBandBudget.h), and that
    // input (1 ch x chain block: after the trim, before the drive).
    HighBandBudget chainBudget;
    juce::AudioBuffer<float> budgetInput;

private:
    // Which of the eleven mono convolutions.
    enum class Conv
    {
        cabinetLeft, cabinetRight, toneLeft, toneRight,
        fullChainA, fullChainB, fullChainTone,
        twinCabinetLeft, twinCabinetRight, twinToneLeft, twinToneRight
    };
    enum class EqSlot { mainLeft, mainRight, ampLeft, ampRight };

    // Top level.
    void directPath (const float* in, float* outL, float* outR, int n) noexcept;
    void resampledPath (const float* in, float* outL, float* outR, int n) noexcept;
    void resampledChunk (const float* in, float* outL, float* outR, int n) noexcept;
    void powerOffOutput (float* outL, float* outR, int n) noexcept;
    void dryOutput (const float* in, float* outL, float* outR, int n) noexcept;
    void unpreparedOutput (const float* in, float* outL, float* outR, int n) noexcept;
    void warmUp() noexcept;

    // Pre chain at the chain rate: n samples of in into outL/outR and the chain-rate amplifier-only pair.
    void preChain (const float* in, float* outL, float* outR, int n) noexcept;
    void preChainTargets() noexcept;

    // Post chain at the device rate, in its stage order; m = main pair, a = amplifier-only pair.
    void postChain (float* mL, float* mR, float* aL, float* aR, float* outL, float* outR, int n) noexcept;
    bool twinsNeeded() const noexcept;
    void cabinetStage (float* mL, float* mR, float* aL, float* aR, int n, bool twins) noexcept;
    void toneResponseStage (float* mL, float* mR, float* aL, float* aR, int n, bool twins) noexcept;
    void toneStackStage (float* mL, float* mR, float* aL, float* aR, int n) noexcept;
    void fadeAutoLevelDcStage (float* mL, float* mR, float* aL, float* aR, int n) noexcept;
    void graphicEqStage (float* mL, float* mR, float* aL, float* aR, int n) noexcept;
    void levelMatchStage (float* mL, float* mR, const float* aL, const float* aR, int n) noexcept;
    void widthTargets (bool separateOutputs) noexcept;
    void widenerStage (float* mL, float* mR, int n) noexcept;
    void delayStage (float* mL, float* mR, int n) noexcept;
    void reverbStage (float* mL, float* mR, int n) noexcept;
    void soloStage (float* mL, float* mR, int n) noexcept;
    void outputStage (const float* mL, const float* mR, float* outL, float* outR, int n) noexcept;

    // The drive blend: conditioning value c from drive amount d, and the share k of the amplifier
    // signal against the low-drive shaper from c and drive-on e (1 = amplifier only).
    static float conditioning (float d) noexcept;
    static float blendAmount (float c, float e) noexcept;

    // Values the warm-up overrides locally (it runs with reverb and delay off).
    bool reverbOnNow() const noexcept { return ! warmingUp && params.reverbOn; }
    bool delayOnNow() const noexcept { return ! warmingUp && params.delayOn; }

    // ---- stage hooks of the blocks that live in their own classes (VantEngineStages.cpp) ----
    // Each is a pass-through until its block is wired in.
    void prepareStages (double rate, int block);   // models, effects, convolutions
    void resetModelsAndEqs() noexcept;             // power off: five models, four GraphicEqs
    void applyGateSettings (float thresholdGain, float releaseMs, float depthDb) noexcept;
    float gateStep (float signal, float key) noexcept;
    float gateGain() const noexcept;
    void applyCompressorSettings (float sens, float outDb) noexcept;
    void resetCompressor() noexcept;
    float compressorStep (float x) noexcept;
    float compressorGain() const noexcept;
    bool wantsDoubleRate() const noexcept;                          // the tone's gain asks for doubled models
    void chooseModelRate (bool doubled, bool immediately) noexcept; // starts the fade (or jumps) to that rate
    void resetDoubledFilters() noexcept;
    float driveSection (float x, float c, float mix) noexcept;                 // one chain sample through the drive model
    void ampSection (float y, float mix, float& left, float& right) noexcept; // one chain sample through both amplifiers
    float fullChainAStep (float x) noexcept;
    float fullChainBStep (float x) noexcept;
    void convolvePiece (Conv which, float* data, int n) noexcept; // n <= maxConvolutionBlock
    void resetConvolution (Conv which) noexcept;
    void runToneStack (EqSlot which, float* data, int n) noexcept;
    void applyGraphicEqSettings() noexcept;
    float graphicEqStep (EqSlot which, float x) noexcept;
    float kWeightMain (float x) noexcept;
    float kWeightRef (float x) noexcept;
    void widenerStep (float mid, float width, float& a, float& b) noexcept;
    float delayStep (int channel, float x) noexcept;
    void clearDelayLines() noexcept;
    void applyReverbDecay (float seconds) noexcept;
    float reverbStep (int channel, float x) noexcept; // the wet signal only
    void resetReverbs() noexcept;
    void resetWidener() noexcept;
    // Effect blocks (VantEngineEffects.cpp).
    void prepareEffectStages (double rate); // gate, compressor, delays, EQs, K-weighting, widener, reverbs
    void resetGraphicEqs() noexcept;
    void applyDelaySettings() noexcept;  // once per post chain while the delay runs
    void applyReverbSettings() noexcept; // mode and tone, once per post chain while the reverb runs
    ToneStackEq& toneStackFor (EqSlot which) noexcept;
    GraphicEq& graphicEqFor (EqSlot which) noexcept;
    // Resampling: the chain block for device block B, queueing the input and producing up to maxOut
    // chain-rate samples, and converting a chain-rate pair back to n device samples.
    int prepareConverters (double rate, int block);
    const float* convertToChainRate (const float* in, int n, int maxOut, int& produced) noexcept;
    void convertMainToDevice (const float* chL, const float* chR, int m, float* outL, float* outR, int n) noexcept;
    void convertAmpOnlyToDevice (const float* chL, const float* chR, int m, float* outL, float* outR, int n) noexcept;

    void runConvolution (Conv which, float* data, int n) noexcept; // in pieces of maxConvolutionBlock

    // Sound set (VantEngineSounds.cpp).
    juce::dsp::Convolution& convolution (Conv which) noexcept;
    void prepareSoundStages (double rate, int block); // convolutions, responses, model resets
    void resetModels() noexcept;                      // all five models
    void reloadResponses (double rate);               // every slot into its convolution at rate
    void loadSlot (const IrSlot& slot, double rate);  // under irLock
    bool roomRebuild();                               // under irLock; true when the room key changed

    int preparedBlock = 0; // device block; 0 = unprepared
    int chainBlock = 0;    // largest chain-rate block
    bool warmingUp = false;
    bool firstPostChain = true; // the compensation and mono ramps jump to their targets
};
} // namespace vant
