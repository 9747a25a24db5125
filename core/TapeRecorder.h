#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace ZB
{
class TakeSession;

// Records takes on the tape deck. While a take runs, the audio block hands it the processed guitar,
// the song the tape player adds and the dry input (tap); a writer thread streams them to work files in
// the recordings folder's ".takes". When the take stops, a save thread exports the guitar, the guitar
// mixed with the song and the clean DI as 32-bit float WAV files. Every failure keeps the user's audio
// on disk: what cannot be exported is moved to an "unsaved ..." name in ".takes" that no later take
// deletes.
//
// Threads: startTake, stopTake, prepare's stop request and the save completion run on the message
// thread (prepare itself may run on the device's start-up thread); tap runs on the audio thread and
// never waits, allocates or touches the disk.
class TapeRecorder
{
public:
    // One take, recorded or finished. Copied to the save thread and back to the message thread with the
    // save's outcome; never shared.
    struct Take
    {
        int number = 0;          // counted from 1 per recorder
        double length = 0.0;     // seconds recorded
        bool hadSong = false;    // a song was loaded at the start, or a non-zero song sample was recorded
        bool saved = false;      // the save finished without a message
        juce::String message;    // the save's message; empty exactly when saved
        juce::File guitarFile;   // guitar export; empty when it could not be written
        juce::File mixFile;      // guitar and song export; empty when no mix was written
        juce::File diFile;       // clean DI export; empty when it could not be written
        std::int64_t time = 0;   // milliseconds since 1970 when the take stopped

        double rate = 48000.0;          // Hz; fixed when the take started
        std::int64_t droppedSamples = 0; // samples per stream lost because the disk fell behind
        juce::String warning;            // what the user should know besides the message (dropouts,
                                         // a DI not exported, audio kept under an "unsaved" name)

        // The file the deck plays back: the mix when the take had a song and the mix exists, else the
        // guitar export.
        juce::File playbackFile() const;
    };

    // The save of one take on a thread of its own named "Vantoro take"; its run step calls the stored
    // function once. Built and destroyed by the message thread; destroying it waits for the save to end
    // (a save is never cut short, it would lose the take) and then destroys the function.
    class Job : public juce::Thread
    {
    public:
        explicit Job (std::function<void()> work);
        ~Job() override;
        void run() override;

    private:
        std::function<void()> fn;
    };

    // The work files of one take, handed to the save thread with the take.
    struct WorkFiles
    {
        juce::File guitar, song, di;
        std::int64_t samples = 0; // frames each file should hold
        bool complete = true;     // every frame handed to the writer reached the files
    };

    TapeRecorder();
    ~TapeRecorder();

    std::atomic<bool> recording { false };
    std::atomic<bool> saving { false }; // a save runs or its completion has not been handled yet
    std::function<void()> onTakeChanged; // message thread, after a save's completion; set by the editor
    juce::TimeSliceThread writerThread { "Vantoro tape writer" }; // drains the take's ring to the work files
    std::atomic<std::int32_t> writerLock { 0 }; // spin flag over the session the audio thread writes to
    std::atomic<std::int64_t> samplesWritten { 0 }; // frames taken by the tap in this take
    std::atomic<bool> songPresent { false };        // a non-zero song sample was seen in this take
    std::atomic<double> rate { 48000.0 };           // device rate in Hz, for the next take
    int takeCounter = 0;                            // number of the last take started
    Take current;                                   // the take being recorded or just stopped
    juce::File guitarWork, songWork, diWork;
    std::unique_ptr<Take> lastTake; // the last take kept (being saved or saved)
    std::unique_ptr<Job> job;       // the last save

    std::atomic<std::int64_t> droppedSamples { 0 }; // frames the tap could not queue in this take
    std::atomic<double> takeRate { 48000.0 };       // rate of the running take in Hz

    static juce::File recordingsFolder(); // documents/Vantoro/Recordings, not created
    static juce::File workFolder();       // recordingsFolder()/.takes

    // Message thread. Returns true when recording; otherwise false with message set (untouched when
    // already recording).
    bool startTake (bool hadSong, juce::String& message);

    // Message thread. True when a save was started; false when nothing was recording or the take was
    // shorter than 0.5 s (then it is discarded and its number reused).
    bool stopTake();

    // Deletes leftover "take-*.wav" work files, only while neither recording nor saving.
    void cleanUpWorkFiles();

    // Sets the rate for the next take (48000 when not above 0). A running take keeps its own rate: when
    // the new one differs, the tap stops taking blocks and the message thread is asked to stop and save
    // the take. Message thread or the device's start-up call, never the audio thread.
    void prepare (double sampleRate);

    // Audio thread: queues n frames of guitar, song and dry input, all three or none. Tries the spin flag
    // once; a busy flag skips the block. Never blocks or allocates.
    void tap (const float* guitarLeft, const float* guitarRight, const float* songLeft,
              const float* songRight, const float* dryInput, int n) noexcept;

    // Writes the mix of two work files into mix (gain 1 each, as long as the guitar file). Returns an
    // empty text or the user's message; a mix that could not be written whole is deleted.
    static juce::String mixGuitarAndSong (const juce::File& guitar, const juce::File& song, const juce::File& mix);

    // The save on the job's thread: exports the work files of take and returns it with its outcome.
    static Take saveTake (Take take, const WorkFiles& work);

    // "Vantoro " + local time "%Y-%m-%d %H-%M" + " take " + number.
    static juce::String baseName (int number, juce::Time time);

private:
    std::unique_ptr<TakeSession> session; // the running take's work files; message thread
    TakeSession* live = nullptr;          // what the tap writes to; guarded by writerLock
    std::atomic<bool> tapOpen { false };  // cleared to stop taking blocks without the spin flag
    std::atomic<bool> stopRequested { false };

    void lockWriter() noexcept;
    void unlockWriter() noexcept { writerLock.store (0, std::memory_order_release); }
    void requestStop();
    void saveFinished (const Take& result);

    JUCE_DECLARE_WEAK_REFERENCEABLE (TapeRecorder)
    juce::WeakReference<TapeRecorder> self; // made at construction so other threads only copy it

    JUCE_DECLARE_NON_COPYABLE (TapeRecorder)
};
} // namespace ZB
