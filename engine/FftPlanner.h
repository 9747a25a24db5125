#pragma once

namespace vant
{
// juce::dsp::FFT runs on FFTW here, whose planner is one per process and shared with every other user
// of the library in it (another plug-in in the same host, JUCE's convolution loader thread, the
// tuner). Plans made on two threads at once corrupt it unless it was made thread-safe first; this does
// so once per process (FFTW's threads library). Call it before the first plan; any thread.
void makeFftPlannerThreadSafe();

// A base for classes whose members make FFT plans as they are built: its constructor runs first.
struct ThreadSafeFftPlanner
{
    ThreadSafeFftPlanner() { makeFftPlannerThreadSafe(); }
};
} // namespace vant
