/*
 * Carries a take from the audio block to finished files across several threads. startTake opens a
 * session over three work files, registers it with the writer thread and publishes it through
 * live; tap then queues blocks into the session's ring. stopTake withdraws live first, so nothing
 * else uses the session while it is finished and destroyed, then passes copies of the take and the
 * file names to a save job. The job posts its result back to the message thread, and until
 * saveFinished handles it no new take starts and no work file is deleted.
 */
#include "core/TapeRecorder.h"

#include "core/TakeSession.h"
#include "engine/Version.h"
#include "platform/DocumentsFolder.h"

#include <thread>

ZB::TapeRecorder::Job::Job (std::function<void()> work)
    : juce::Thread ("Vantoro take"), fn (std::move (work))
{
}

ZB::TapeRecorder::Job::~Job()
{
    // The wait belongs in this destructor because run still uses fn, which is destroyed right
    // after this body. The -1 means no time limit.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void ZB::TapeRecorder::Job::run()
{
    if (fn)
        fn();
}

juce::File ZB::TapeRecorder::Take::playbackFile() const
{
    if (hadSong && mixFile != juce::File() && mixFile.existsAsFile())
        return mixFile;

    return guitarFile;
}

ZB::TapeRecorder::TapeRecorder()
    : self (this)
{
    // Runs for the recorder's whole life; takes only add and remove their session as a client.
    writerThread.startThread();
}

ZB::TapeRecorder::~TapeRecorder()
{
    stopTake(); // a take of 0.5 s or more goes to a save
    writerThread.stopThread (4000);

    // Wait for a running save however long it takes: killing it would lose the take.
    job.reset();

    cleanUpWorkFiles(); // skipped while a save's completion has not run
    // A completion or stop request still queued on the message thread now finds a null reference
    // and does nothing.
    masterReference.clear();
}

juce::File ZB::TapeRecorder::recordingsFolder()
{
    return vant::userDocumentsFolder().getChildFile (vant::productName()).getChildFile ("Recordings");
}

juce::File ZB::TapeRecorder::workFolder()
{
    return recordingsFolder().getChildFile (".takes");
}

juce::String ZB::TapeRecorder::baseName (int number, juce::Time time)
{
    return juce::String (vant::productName()) + " " + time.formatted ("%Y-%m-%d %H-%M") + " take " + juce::String (number);
}

void ZB::TapeRecorder::lockWriter() noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        // Reset on each attempt, because a failed exchange overwrites it with the value it found.
        std::int32_t expected = 0;

        if (writerLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            return;

        // The first 21 failures spin, since tap holds the flag just for one block's work; after
        // that the thread gives up its time slice.
        if (attempt >= 21)
            std::this_thread::yield();
    }
}

bool ZB::TapeRecorder::startTake (bool hadSong, juce::String& message)
{
    if (recording.load())
        return false;

    if (saving.load())
    {
        message = "one moment - the last take is still being saved";
        return false;
    }

    const auto work = workFolder();

    if (! work.createDirectory().wasOk() || ! work.isDirectory())
    {
        message = "cannot write to " + recordingsFolder().getFullPathName();
        return false;
    }

    // Neither flag is set here, so the leftovers go before the session opens files of the same
    // names.
    cleanUpWorkFiles();

    Take take;
    take.number = ++takeCounter;
    take.hadSong = hadSong;
    take.rate = rate.load();

    guitarWork = work.getChildFile ("take-guitar.wav");
    songWork = work.getChildFile ("take-song.wav");
    diWork = work.getChildFile ("take-di.wav");

    auto next = std::make_unique<TakeSession> (take.rate, guitarWork, songWork, diWork);

    if (! next->ok())
    {
        message = "cannot write to " + work.getFullPathName();
        --takeCounter;
        return false;
    }

    // Draining is arranged before live is published, so the ring has a reader by the time tap can
    // push.
    writerThread.addTimeSliceClient (next.get());

    lockWriter();
    live = next.get();
    samplesWritten = 0;
    droppedSamples = 0;
    songPresent = false;
    tapOpen = true;
    unlockWriter();

    session = std::move (next);
    current = take;
    takeRate = take.rate;
    stopRequested = false;
    // Set after the session, take and rate are in place, because tap and prepare act on a take
    // once this is true.
    recording = true;

    // prepare may have changed the rate on the device's thread since it was read above.
    if (rate.load() != take.rate)
        requestStop();

    return true;
}

bool ZB::TapeRecorder::stopTake()
{
    // The exchange lets one caller through: a user's stop and a queued stop request may both
    // arrive for the same take.
    if (! recording.exchange (false))
        return false;

    // tap uses live only while holding the flag, so after this section no audio block can still be
    // inside the session.
    lockWriter();
    tapOpen = false;
    live = nullptr;
    unlockWriter();

    // Off the writer thread (this waits for a drain in progress), then write the rest here.
    writerThread.removeTimeSliceClient (session.get());
    WorkFiles work { guitarWork, songWork, diWork, samplesWritten.load(), session->finish() };
    session.reset();

    // Counts queued frames, not elapsed time: 24000 frames at 48000 Hz give 0.5 s and are kept,
    // 23999 are discarded.
    current.length = (double) work.samples / current.rate;
    current.hadSong = current.hadSong || songPresent.load();
    current.droppedSamples = droppedSamples.load();

    if (current.length < 0.5)
    {
        cleanUpWorkFiles();
        --takeCounter;
        return false;
    }

    const auto now = juce::Time::getCurrentTime();
    const auto base = baseName (current.number, now);
    const auto folder = recordingsFolder();
    // Numbers restart at 1 with each recorder and the time has no seconds, so a base name can
    // repeat; getNonexistentSibling then picks a free name instead of overwriting an export.
    current.guitarFile = folder.getChildFile (base + " - guitar.wav").getNonexistentSibling (false);
    current.mixFile = folder.getChildFile (base + " - guitar and song.wav").getNonexistentSibling (false);
    current.diFile = folder.getChildFile ("Clean DI").getChildFile (base + " - DI.wav").getNonexistentSibling (false);
    current.time = now.toMilliseconds();

    lastTake = std::make_unique<Take> (current);
    // Raised before the job exists, so startTake and cleanUpWorkFiles already hold back when the
    // save begins reading the work files.
    saving = true;

    // A new take only starts after the last save's completion, so the old job has ended; destroying it
    // waits rather than kills.
    job.reset();

    // The job captures copies and a weak reference, so the save itself touches no member of the
    // recorder.
    job = std::make_unique<Job> ([take = current, work, weak = self]
    {
        auto result = saveTake (take, work);
        juce::MessageManager::callAsync ([weak, result]
        {
            if (auto* recorder = weak.get())
                recorder->saveFinished (result);
        });
    });
    job->startThread();
    return true;
}

void ZB::TapeRecorder::saveFinished (const Take& result)
{
    saving = false;

    if (lastTake != nullptr && lastTake->number == result.number)
        *lastTake = result;

    if (current.number == result.number)
        current = result;

    // saving is already false here, so the callback may start the next take.
    if (onTakeChanged)
        onTakeChanged();
}

void ZB::TapeRecorder::cleanUpWorkFiles()
{
    if (recording.load() || saving.load())
        return;

    const auto work = workFolder();

    if (! work.isDirectory())
        return;

    // The pattern leaves audio kept under an "unsaved" name alone.
    for (const auto& f : work.findChildFiles (juce::File::findFiles, false, "take-*.wav"))
        f.deleteFile();
}

void ZB::TapeRecorder::prepare (double sampleRate)
{
    const auto r = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Stored before recording is read, while startTake sets recording before it reads the rate
    // again. Whichever way the two threads interleave, at least one of them sees the mismatch and
    // requests the stop.
    rate = r;

    if (recording.load() && takeRate.load() != r)
        requestStop();
}

void ZB::TapeRecorder::requestStop()
{
    // The rest of the take would be at another rate: keep what was recorded at the take's own rate.
    tapOpen = false;

    // Several rate changes during one take post a single stop; startTake clears the flag for the
    // next take.
    if (stopRequested.exchange (true))
        return;

    juce::MessageManager::callAsync ([weak = self]
    {
        if (auto* recorder = weak.get())
            recorder->stopTake();
    });
}

void ZB::TapeRecorder::tap (const float* guitarLeft, const float* guitarRight, const float* songLeft,
                            const float* songRight, const float* dryInput, int n) noexcept
{
    if (n < 1 || ! recording.load (std::memory_order_acquire))
        return;

    std::int32_t expected = 0;

    if (! writerLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return; // the message thread is swapping the session: skip this block

    // tapOpen is checked besides live because requestStop clears it without taking the flag, while
    // live still points to the session.
    if (live != nullptr && tapOpen.load (std::memory_order_acquire))
    {
        const float* streams[] = { guitarLeft, guitarRight, songLeft, songRight, dryInput };

        if (live->fifo.push (streams, n))
        {
            // The scan ends at the first non-zero sample and is skipped for the rest of the take.
            if (! songPresent.load (std::memory_order_relaxed))
            {
                for (int i = 0; i < n; ++i)
                {
                    if (songLeft[i] != 0.0f || songRight[i] != 0.0f)
                    {
                        songPresent.store (true, std::memory_order_relaxed);
                        break;
                    }
                }
            }

            // Only queued blocks count towards the length, so a dropped block of 512 frames
            // shortens the take by 512 frames.
            samplesWritten.fetch_add (n);
        }
        else
        {
            droppedSamples.fetch_add (n); // the disk fell behind: lose this block from all streams
        }
    }

    unlockWriter();
}
