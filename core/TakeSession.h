#pragma once

#include "core/TakeFifo.h"
#include "core/TakeWavFile.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace ZB
{
// The work files of one running take and the ring that feeds them. The audio block pushes guitar
// (left, right), song (left, right) and dry input as one five-channel block into the ring; the tape
// writer thread drains the ring into "take-guitar.wav", "take-song.wav" and "take-di.wav".
//
// Hand-off: the message thread builds it (startTake), registers it with the writer thread and shows it
// to the audio thread under the recorder's spin flag; at stopTake it hides it from the audio thread,
// removes it from the writer thread, drains what is left itself and frees it.
class TakeSession : public juce::TimeSliceClient
{
public:
    enum Stream { guitarLeft, guitarRight, songLeft, songRight, dry, streamCount };

    // Opens the three work files at the take's rate with a ring of three seconds. ok() tells whether
    // every file opened; when not, the files that did open are closed again.
    TakeSession (double sampleRate, const juce::File& guitar, const juce::File& song, const juce::File& di);
    ~TakeSession() override;

    bool ok() const noexcept { return opened; }

    TakeFifo fifo;

    // Writes everything still in the ring and closes the files; true when all of it reached the
    // files. Message thread, after the session left the writer thread.
    bool finish();

    int useTimeSlice() override; // tape writer thread

private:
    std::unique_ptr<TakeWavFile> guitarFile, songFile, diFile;
    bool opened = false;
    std::atomic<bool> writeFailed { false };
    std::vector<float> scratch; // streamCount blocks of chunk samples, for the writer thread
    static constexpr int chunk = 4096; // frames drained per write

    int drain (int maxFrames); // frames written
};
} // namespace ZB
