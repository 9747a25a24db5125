/*
 * Loads real, damaged and misleading sound files through the tape player and checks the message,
 * the installed song and the player's state. Test files are written with JUCE or ffmpeg into a
 * temporary folder, loaded with loadSong or openEntry, and the message loop is pumped until the
 * completion arrives. An empty message means success; a text means that the load was refused and,
 * where a song was already there, that it stays. The fixture starts with a song playing, so its
 * tests can show that a refused load disturbs nothing. Some tests call openSongReader or
 * decodeSong directly, to see which decoder was chosen and how much memory is asked for.
 */
#include "tests/common/UniqueTemp.h"
#include "core/SongList.h"
#include "core/TapePlayer.h"
#include "TapeTestUtil.h"
#include "engine/SoundFileReader.h"
#include "tests/common/FfmpegSongs.h"
#include "tests/common/HostileSounds.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

using ZB::Tape::Player;
using ZB::Tape::SongEntry;
using namespace vant::test;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct TempFolder : vant::test::ScopedTempFolder
{
    TempFolder() : ScopedTempFolder ("vant-tape") {}
};

// Writes a sine of `frames` frames with the given format, rate and channel count.
juce::File writeAudio (const juce::File& file, juce::AudioFormat& format, double rate, int channels, std::int64_t frames,
                       int bits = 16, double frequency = 440.0)
{
    // A JUCE file stream appends to a file that already exists, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    // The 5 is an index into the format's quality list; a format without such a list gets 0.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned) channels, bits, {}, format.getQualityOptions().size() > 0 ? 5 : 0));
    EXPECT_NE (writer, nullptr);
    // The stream is still owned here, so returning early frees it. It may be released only once a
    // writer exists to take it over.
    if (writer == nullptr)
        return file;
    stream.release(); // the writer owns it now
    // Writing in chunks of 65536 frames keeps long files out of memory: the hour at 2000 Hz takes
    // 110 chunks. With zero frames the loop does not run and the file is a header without samples.
    juce::AudioBuffer<float> chunk (channels, 65536);
    for (std::int64_t done = 0; done < frames;)
    {
        const int n = (int) std::min<std::int64_t> (65536, frames - done);
        // The first channel is twice as loud as the second, so that a test can tell them apart
        // after loading. The phase comes from the frame's place in the whole file, which leaves no
        // jump between chunks.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                chunk.setSample (c, i, (c == 0 ? 0.5f : 0.25f) * (float) std::sin (2.0 * pi * frequency * (double) (done + i) / rate));
        writer->writeFromAudioSampleBuffer (chunk, 0, n);
        done += n;
    }
    return file;
}

juce::File writeWav (const juce::File& file, double rate, int channels, std::int64_t frames, int bits = 16)
{
    juce::WavAudioFormat wav;
    return writeAudio (file, wav, rate, channels, frames, bits);
}

// Loads through the player and waits for the completion; returns its message.
std::optional<juce::String> loadAndWait (Player& p, const juce::File& file)
{
    std::optional<juce::String> result;
    p.loadSong (file.getFullPathName(), [&] (const juce::String& m) { result = m; });
    // Three outcomes stay distinct: no value when the completion did not come in time, an empty
    // string for success, and a text for a refusal.
    if (! pumpUntil ([&] { return result.has_value(); }))
        return std::nullopt;
    return result;
}

// A player at 48 kHz playing a one-second stereo song: the bad-file tests show it keeps playing.
struct TapeLoadWhilePlaying : ::testing::Test
{
    void SetUp() override
    {
        p.prepare (48000, 256);
        const auto good = writeWav (tmp.dir.getChildFile ("good.wav"), 48000, 2, 48000);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // rely on a song being there.
        ASSERT_EQ (loadAndWait (p, good), juce::String());
        song = p.currentSong();
        p.play();
    }

    // Declared before the player, and members are destroyed in reverse order, so the folder object
    // outlives the player that reads from it.
    TempFolder tmp;
    Player p;
    // Tests compare this with currentSong() to show that the very same song is still installed,
    // not just one like it.
    ZB::Tape::SongPtr song;
};
} // namespace

TEST (TapeLoad, OneHourLoadsAndLongerIsRefused)
{
    TempFolder tmp;
    Player p;
    p.prepare (2000, 256); // a low rate keeps an hour small
    // One hour is 7200000 frames, about 7 MB as 8-bit mono. Exactly an hour is still accepted.
    const auto hour = writeWav (tmp.dir.getChildFile ("hour.wav"), 2000, 1, 2000 * 3600, 8);
    EXPECT_EQ (loadAndWait (p, hour), juce::String());
    ASSERT_NE (p.currentSong(), nullptr);
    EXPECT_DOUBLE_EQ (p.lengthSeconds(), 3600.0);

    // The extra 200 frames are a tenth of a second at 2000 Hz, enough to cross the limit.
    const auto longer = writeWav (tmp.dir.getChildFile ("longer.wav"), 2000, 1, 2000 * 3600 + 200, 8);
    EXPECT_EQ (loadAndWait (p, longer), juce::String ("That file is empty or longer than an hour."));
    EXPECT_EQ (p.loadMessage, "That file is empty or longer than an hour.");
    EXPECT_DOUBLE_EQ (p.lengthSeconds(), 3600.0); // the previous song stays
}

TEST_F (TapeLoadWhilePlaying, BadFilesGiveTheirMessageAndKeepTheSongPlaying)
{

    // A file of zero bytes has no header to read, unlike the next one, which has a valid header
    // and no frames. They therefore give different messages.
    const auto empty = tmp.dir.getChildFile ("empty.wav");
    empty.create();
    const auto noFrames = writeWav (tmp.dir.getChildFile ("silent.wav"), 48000, 2, 0);
    const auto text = tmp.dir.getChildFile ("notes.wav");
    text.replaceWithText ("these are not samples\n");
    const auto corrupt = tmp.dir.getChildFile ("corrupt.wav");
    {
        juce::MemoryBlock noise (4096);
        // A fixed seed makes the noise the same on each run.
        juce::Random r (7);
        r.fillBitsRandomly (noise.getData(), noise.getSize());
        corrupt.replaceWithData (noise.getData(), noise.getSize());
    }

    struct Case { juce::File file; juce::String message; };
    for (const auto& c : { Case { empty, "Could not read empty.wav." },
                           Case { noFrames, "That file is empty or longer than an hour." },
                           Case { text, "Could not read notes.wav." },
                           Case { corrupt, "Could not read corrupt.wav." },
                           Case { tmp.dir.getChildFile ("missing.flac"), "Could not read missing.flac." } })
    {
        SCOPED_TRACE (c.file.getFileName());
        EXPECT_EQ (loadAndWait (p, c.file), c.message);
        // The text given to the callback must also be left in loadMessage.
        EXPECT_EQ (p.loadMessage, c.message);
        EXPECT_EQ (p.currentSong(), song);
        EXPECT_TRUE (p.playing.load());
        EXPECT_FALSE (p.loading.load());
    }
}

// A FIFO or device would block the load thread for ever; only absolute paths to regular files load.
TEST (TapeLoad, OnlyAbsolutePathsToRegularFilesAreOpened)
{
    TempFolder tmp;
    Player p;
    p.prepare (48000, 256);
    const auto fifo = tmp.dir.getChildFile ("pipe.wav");
    // Opening a FIFO to read waits until something opens it to write, and nothing here does.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    SongEntry e;
    // One path for each kind of refusal: a FIFO, a relative path, a folder and a device that never
    // runs out of data.
    for (const juce::String& path : { fifo.getFullPathName(), juce::String ("relative/song.wav"), tmp.dir.getFullPathName(),
                                     juce::String ("/dev/zero") })
    {
        SCOPED_TRACE (path);
        e.file = path;
        std::optional<juce::String> message;
        p.openEntry (e, [&] (const juce::String& m) { message = m; });
        // The message loop has not been pumped since the call, so the answer must have come from
        // inside openEntry.
        ASSERT_TRUE (message.has_value()); // answered at once, nothing started
        EXPECT_TRUE (message->startsWith ("Could not read "));
        EXPECT_TRUE (message->endsWith ("."));
        EXPECT_FALSE (p.loading.load());
    }

    // The next load still works.
    const auto good = writeWav (tmp.dir.getChildFile ("after.wav"), 48000, 1, 4800);
    EXPECT_EQ (loadAndWait (p, good), juce::String());
}

TEST (TapeLoad, SecondLoadWhilePendingIsTurnedAway)
{
    TempFolder tmp;
    Player p;
    p.prepare (48000, 256);
    // The first song is 20 s long, 960000 frames, to keep its load busy. Its completion runs on
    // this thread when pumped, so it cannot slip in between the two calls below.
    const auto a = writeWav (tmp.dir.getChildFile ("a.wav"), 48000, 2, 48000 * 20);
    const auto b = writeWav (tmp.dir.getChildFile ("b.wav"), 48000, 2, 4800);
    std::optional<juce::String> first, second;
    p.loadSong (a.getFullPathName(), [&] (const juce::String& m) { first = m; });
    p.loadSong (b.getFullPathName(), [&] (const juce::String& m) { second = m; });
    // The refusal comes at once and without pumping; the first load goes on and is the one that
    // ends up installed.
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (*second, "Still loading the last one.");
    ASSERT_TRUE (pumpUntil ([&] { return first.has_value(); }));
    EXPECT_EQ (*first, juce::String());
    EXPECT_EQ (p.currentSong()->name, "a");
}

TEST (TapeLoad, DecodesFormatsMonoAndOtherRates)
{
    TempFolder tmp;
    Player p;
    p.prepare (48000, 256);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    struct Case { juce::AudioFormat* format; const char* name; double rate; int channels; };
    for (auto c : { Case { &wav, "mono.wav", 48000, 1 }, Case { &aiff, "song.aiff", 48000, 2 },
                    Case { &flac, "song.flac", 44100, 2 }, Case { &ogg, "song.ogg", 44100, 2 } })
    {
        SCOPED_TRACE (c.name);
        // Two seconds at the file's own rate.
        const int frames = (int) c.rate * 2;
        const auto file = writeAudio (tmp.dir.getChildFile (c.name), *c.format, c.rate, c.channels, frames);
        ASSERT_EQ (loadAndWait (p, file), juce::String());
        const auto song = p.currentSong();
        ASSERT_NE (song, nullptr);
        EXPECT_EQ (song->samples.getNumChannels(), 2);
        EXPECT_EQ (song->sampleRate, 48000.0);
        // The song is held at the player's rate: 88200 frames at 44100 become 96000 at 48000. A
        // part of a frame is rounded up.
        EXPECT_EQ (song->numSamples(), (int) std::ceil (frames * 48000.0 / c.rate));
        EXPECT_EQ (song->overview.size(), 600u);
        EXPECT_EQ (song->path, file.getFullPathName());
        EXPECT_EQ (song->name, file.getFileNameWithoutExtension());
        // A mono file must give the same samples in both channels; checking each 97th is enough
        // and quick. For stereo the second channel must peak near its own 0.25, not the first
        // channel's 0.5, which shows that the channels were neither swapped nor mixed.
        if (c.channels == 1)
            for (int i = 0; i < song->numSamples(); i += 97)
                ASSERT_EQ (song->samples.getSample (0, i), song->samples.getSample (1, i));
        else
            EXPECT_NEAR (song->samples.getMagnitude (1, 0, song->numSamples()), 0.25f, 0.03f);
    }
}

TEST (TapeLoad, RateChangeDuringDecodeLoadsAtTheNewRate)
{
    TempFolder tmp;
    Player p;
    p.prepare (48000, 256);
    const auto file = writeWav (tmp.dir.getChildFile ("song.wav"), 48000, 2, 48000 * 3);
    // Counts completions, because a change of rate during the load must still end in exactly one.
    int calls = 0;
    juce::String message = "none";
    p.loadSong (file.getFullPathName(), [&] (const juce::String& m) { ++calls; message = m; });
    p.prepare (44100, 256); // the completion runs on this thread, after this
    ASSERT_TRUE (pumpUntil ([&] { return calls > 0; }));
    pumpUntil ([] { return false; }, 200); // a second call would arrive here
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (message, juce::String());
    EXPECT_EQ (p.currentSong()->sampleRate, 44100.0);
}

TEST (TapeLoad, NotEnoughMemoryIsToldBeforeDecoding)
{
    TempFolder tmp;
    const auto file = writeWav (tmp.dir.getChildFile ("song.wav"), 48000, 2, 48000);
    juce::String message;
    // A stereo frame of floats takes 8 bytes, so 48000 frames need 384000. One byte less is
    // refused, and exactly that much is accepted below.
    EXPECT_EQ (ZB::Tape::decodeSong (file.getFullPathName(), 48000, message, 48000 * 8 - 1), nullptr);
    EXPECT_EQ (message, "Not enough memory to load that file.");
    EXPECT_NE (ZB::Tape::decodeSong (file.getFullPathName(), 48000, message, 48000 * 8), nullptr);
    // Success clears the text that the refusal before it left in the same variable.
    EXPECT_TRUE (message.isEmpty());
    // A conversion needs room for both copies.
    EXPECT_EQ (ZB::Tape::decodeMemoryNeeded (44100, 44100, 48000), (44100u + 48000u) * 8u);
}

TEST (TapeLoad, OpenEntryLoadsOnceThenAppliesSettings)
{
    TempFolder tmp;
    Player p;
    p.prepare (48000, 256);
    const auto file = writeWav (tmp.dir.getChildFile ("song.wav"), 48000, 2, 48000 * 4);
    SongEntry e;
    e.file = file.getFullPathName();
    e.a = 1.0;
    e.b = 2.0;
    e.speed = 0.8f;
    e.loop = true;
    std::optional<juce::String> message;
    p.openEntry (e, [&] (const juce::String& m) { message = m; });
    // The first opening has to decode the file, so its answer arrives only by pumping, and the
    // entry's settings are checked after that.
    ASSERT_TRUE (pumpUntil ([&] { return message.has_value(); }));
    EXPECT_EQ (*message, juce::String());
    EXPECT_EQ (p.loopA.load(), 1.0);
    EXPECT_EQ (p.loopB.load(), 2.0);
    EXPECT_EQ (p.speed.load(), 0.8f);
    EXPECT_TRUE (p.loop.load());
    const auto song = p.currentSong();

    // The same file again applies at once without a load.
    e.a = 3.0;
    message.reset();
    p.openEntry (e, [&] (const juce::String& m) { message = m; });
    // Nothing is pumped here: with the song already loaded the answer comes during the call.
    ASSERT_TRUE (message.has_value());
    EXPECT_EQ (p.currentSong(), song);
    // The entry now has a at 3 and b at 2, and the player puts them in order, so the loop runs
    // from 2 to 3.
    EXPECT_EQ (p.loopA.load(), 2.0);
    EXPECT_EQ (p.loopB.load(), 3.0);
}

TEST (TapeLoad, LoadFinishingAfterThePlayerIsGoneDoesNothing)
{
    TempFolder tmp;
    const auto file = writeWav (tmp.dir.getChildFile ("song.wav"), 48000, 2, 48000);
    // Lives outside the inner scope, so that a late callback would still have a valid variable to
    // write to.
    bool called = false;
    {
        // The scope ends while the load is pending, since its completion has had no chance to run.
        Player p;
        p.prepare (48000, 256);
        p.loadSong (file.getFullPathName(), [&] (const juce::String&) { called = true; });
    }
    // Pumps for a while after the player has gone; a completion that was still queued would run
    // here and set the flag.
    pumpUntil ([] { return false; }, 300);
    EXPECT_FALSE (called);
}

// Files made to attack the decoder: chunks that claim gigabytes are refused, the MP3 with intensity
// stereo frames is decoded by libsndfile (never by JUCE's MP3 decoder), and the song keeps playing.
TEST_F (TapeLoadWhilePlaying, HostileFilesAreRefusedAndTheSongKeepsPlaying)
{

    const auto cue = tmp.dir.getChildFile ("cue.wav"), smpl = tmp.dir.getChildFile ("smpl.aiff.wav");
    const auto cueBytes = cueBombWav();
    // Pins the size of the generated file. The memory test further down counts on the same 163
    // bytes.
    ASSERT_EQ (cueBytes.getSize(), 163u);
    ASSERT_TRUE (cue.replaceWithData (cueBytes.getData(), cueBytes.getSize()));
    const auto smplBytes = smplBombWav();
    ASSERT_TRUE (smpl.replaceWithData (smplBytes.getData(), smplBytes.getSize()));
    for (const auto& [file, message] : { std::pair { cue, "Could not read cue.wav." },
                                         std::pair { smpl, "Could not read smpl.aiff.wav." } })
    {
        EXPECT_EQ (loadAndWait (p, file), juce::String (message));
        EXPECT_EQ (p.currentSong(), song);
        EXPECT_TRUE (p.playing.load());
    }

    const auto mp3 = tmp.dir.getChildFile ("intensity.mp3");
    const auto mp3Bytes = intensityStereoMp3 (tmp.dir.getChildFile ("scratch.mp3"));
    // Makes sure the generated MP3 has real content before the decoder is judged by it.
    ASSERT_GT (mp3Bytes.getSize(), 1000u);
    ASSERT_TRUE (mp3.replaceWithData (mp3Bytes.getData(), mp3Bytes.getSize()));
    // Opened directly first, because the player's result would not tell which decoder did the
    // work.
    const auto reader = vant::openSongReader (mp3);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "libsndfile");
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (loadAndWait (p, mp3), juce::String());
    ASSERT_NE (p.currentSong(), nullptr);
    // MP3 is coded in whole frames with some padding, so the length is only near half a second.
    EXPECT_NEAR (p.lengthSeconds(), 0.5, 0.06);
    // Lossy decoding may go a little past full scale, but corrupted samples would go far beyond
    // it. This load succeeds, so the song measured is the MP3 and no longer the fixture's.
    for (int c = 0; c < 2; ++c)
        EXPECT_LE (p.currentSong()->samples.getMagnitude (c, 0, p.currentSong()->numSamples()), 1.5f);
}

// The length the decoder reports is checked against memory before any sample buffer exists, and a
// header cannot claim more frames than the file holds.
TEST (TapeLoad, MemoryCheckUsesTheDecodersFrameCount)
{
    TempFolder tmp;
    auto bytes = cueBombWav();
    // "data" now claims 2^31 bytes; the file holds 155 past it.
    static_cast<unsigned char*> (bytes.getData())[40] = 0;
    // The size is stored with its lowest byte first, so 0x80 in the last of the four bytes stands
    // for 2^31.
    static_cast<unsigned char*> (bytes.getData())[43] = 0x80;
    const auto file = tmp.dir.getChildFile ("claims.wav");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto reader = vant::openSongReader (file);
    ASSERT_NE (reader, nullptr);
    // The count follows the bytes that are there: 163 less the 44 of the header leaves 119, or 59
    // whole frames of 2 bytes.
    EXPECT_EQ (reader->lengthInSamples, (163 - 44) / 2);
    juce::String message;
    // The limit is 471 bytes, one short of 59 frames at 8 bytes each. The refusal therefore rests
    // on the real frame count, not on the size the header claims.
    EXPECT_EQ (ZB::Tape::decodeSong (file.getFullPathName(), 44100, message, 8 * 59 - 1), nullptr);
    EXPECT_EQ (message, "Not enough memory to load that file.");
}

namespace
{
// The pitch of one channel rendered by the player, in cents from 440 Hz, over the second `seconds` of
// play from where it stands.
double renderedCents (Player& p, double seconds, int channel)
{
    const int count = (int) (48000 * seconds);
    std::vector<float> left ((size_t) count, 0.0f), right ((size_t) count, 0.0f);
    // Renders in blocks of at most 512, the size the player is prepared with below. Each call
    // moves the player on, so a second call measures the stretch that follows.
    for (int done = 0; done < count; done += 512)
        p.render (left.data() + done, right.data() + done, std::min (512, count - done));
    const auto& x = channel == 0 ? left : right;
    const int from = count / 4; // past a slowed start's stretch latency
    const double f = zeroCrossingFrequency (x.data() + from, count - from, 48000.0);
    // An octave is 1200 cents, so 440 Hz gives 0 and a higher pitch gives a positive number.
    return 1200.0 * std::log2 (f / 440.0);
}
} // namespace

// Every format the song chooser offers, made by ffmpeg at test time, loads through the tape with its
// length, rate and channels: M4A and WMA through FFmpeg, the others through libsndfile. Its 440 Hz
// tone plays back within 2 cents at speed 1.0, and slowed to half speed in an A-B loop it keeps its
// pitch and loops.
TEST (TapeLoad, EveryOfferedFormatLoadsWithItsLengthAndPitch)
{
    // The last field is the format name the reader must report, which ties each file type to its
    // decoder.
    struct Case { const char* name; juce::StringArray codec; int rate; int channels; const char* reader; };
    const Case cases[] = {
        { "aac.m4a", { "-c:a", "aac" }, 44100, 2, "FFmpeg" },
        { "alac.m4a", { "-c:a", "alac" }, 48000, 1, "FFmpeg" },
        { "v2.wma", { "-c:a", "wmav2" }, 44100, 2, "FFmpeg" },
        { "v1.wma", { "-c:a", "wmav1" }, 32000, 1, "FFmpeg" },
        { "song.opus", { "-c:a", "libopus" }, 48000, 2, "libsndfile" },
        { "song.mp3", { "-c:a", "libmp3lame" }, 44100, 2, "libsndfile" },
        { "song.ogg", { "-c:a", "libvorbis" }, 44100, 2, "libsndfile" },
        { "song.flac", { "-c:a", "flac" }, 96000, 2, "libsndfile" },
        { "song.wav", { "-c:a", "pcm_s16le" }, 48000, 1, "libsndfile" },
        { "song.aif", { "-c:a", "pcm_s16be" }, 22050, 2, "libsndfile" },
        { "song.aiff", { "-c:a", "pcm_s16be" }, 44100, 1, "libsndfile" },
    };
    // Fails when an extension is added to the chooser's list without a row in the table above.
    for (const char* extension : vant::songFileExtensions)
        EXPECT_TRUE (std::any_of (std::begin (cases), std::end (cases),
                                  [&] (const Case& c) { return juce::String (c.name).endsWith (extension); }))
            << extension;

    TempFolder tmp;
    Player p;
    p.prepare (48000, 512);
    p.level = 1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = tmp.dir.getChildFile (c.name);
        ASSERT_TRUE (makeToneWithFfmpeg (file, c.codec, c.rate, c.channels, 2.0));
        {
            // The block closes this reader before the player opens the same file.
            const auto reader = vant::openSongReader (file);
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->getFormatName(), c.reader);
            EXPECT_EQ (reader->sampleRate, c.rate);
            EXPECT_EQ (reader->numChannels, (unsigned) c.channels);
            // Encoders may pad the start or end, hence the 0.05 s of slack.
            EXPECT_NEAR ((double) reader->lengthInSamples / c.rate, 2.0, 0.05);
        }
        ASSERT_EQ (loadAndWait (p, file), juce::String());
        EXPECT_NEAR (p.lengthSeconds(), 2.0, 0.05);

        // The pass before this one left the speed at 0.5.
        p.speed = 1.0f;
        p.play();
        EXPECT_NEAR (renderedCents (p, 1.5, 0), 0.0, 2.0);
        // The first measurement used 1.5 s of a 2 s song, so the second channel needs a fresh
        // start to have enough left.
        p.seek (0.0);
        EXPECT_NEAR (renderedCents (p, 1.5, 1), 0.0, 2.0);

        p.setLoopPoints (0.5, 1.5);
        p.loop = true;
        p.speed = 0.5f;
        p.seek (0.5);
        // 1.5 s at half speed moves from 0.5 to 1.25 in the song, short of the loop end at 1.5, so
        // the pitch is measured without a loop seam in it.
        EXPECT_NEAR (renderedCents (p, 1.5, 0), 0.0, 3.0);
        // Called only to play on: another second moves 0.5 further, past 1.5, and so makes the
        // loop jump. The pitch is not used.
        renderedCents (p, 1.0, 0);
        EXPECT_GE (p.loopCount.load(), 1); // 2.5 s of play at half speed cross the 1 s section
        // Looping is switched off so that the next file is measured straight through.
        p.loop = false;
    }
}

// M4A and WMA files cut short or damaged give the card's message, and the song that was playing goes on.
TEST_F (TapeLoadWhilePlaying, DamagedM4aAndWmaAreRefusedAndTheSongKeepsPlaying)
{
    const auto made = tmp.dir.getChildFile ("made.m4a"), madeWma = tmp.dir.getChildFile ("made.wma");
    // The faststart flag puts the M4A's index ahead of the audio data, so damage to the later part
    // of the file hits the audio and leaves the index mostly readable.
    ASSERT_TRUE (makeToneWithFfmpeg (made, { "-c:a", "aac", "-movflags", "+faststart" }, 44100, 2, 1.0));
    ASSERT_TRUE (makeToneWithFfmpeg (madeWma, { "-c:a", "wmav2" }, 44100, 2, 1.0));
    juce::MemoryBlock m4a, wma;
    made.loadFileAsData (m4a);
    madeWma.loadFileAsData (wma);
    // Takes the block by value, so the good bytes stay usable for the other cases. Each seventh
    // byte from `from` on is overwritten, with a fixed seed for the same damage on each run.
    auto damaged = [] (juce::MemoryBlock b, size_t from) {
        juce::Random r (3);
        for (size_t i = from; i < b.getSize(); i += 7)
            static_cast<char*> (b.getData())[i] = (char) r.nextInt (256);
        return b;
    };
    // The cut files lose their last quarter; the noisy ones keep their length and are damaged from
    // the middle on.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "cut.m4a", juce::MemoryBlock (m4a.getData(), m4a.getSize() * 3 / 4) },
        { "noise.m4a", damaged (m4a, m4a.getSize() / 2) },
        { "cut.wma", juce::MemoryBlock (wma.getData(), wma.getSize() * 3 / 4) },
        { "noise.wma", damaged (wma, wma.getSize() / 2) },
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = tmp.dir.getChildFile (name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        // A file that could be decoded up to the damage is refused as well, rather than loaded as
        // a shorter song.
        EXPECT_EQ (loadAndWait (p, file), "Could not read " + juce::String (name) + ".");
        EXPECT_EQ (p.currentSong(), song);
        EXPECT_TRUE (p.playing.load());
    }
}

// A playlist or a concatenation list named like a song would make a general media library play the
// files it lists (FFmpeg's own probing plays these two) or fetch its addresses; the song reader opens
// nothing but the file itself, and a listener on loopback sees no connection.
TEST_F (TapeLoadWhilePlaying, PlaylistsNamedLikeSongsOpenNothingElse)
{
    // These are playable songs, so a reader that followed a list would find something to load and
    // the test would notice.
    const auto real = tmp.dir.getChildFile ("real.m4a"), realWma = tmp.dir.getChildFile ("real.wma");
    ASSERT_TRUE (makeToneWithFfmpeg (real, { "-c:a", "aac" }, 44100, 2, 1.0));
    ASSERT_TRUE (makeToneWithFfmpeg (realWma, { "-c:a", "wmav2" }, 44100, 2, 1.0));
    juce::StreamingSocket listener;
    // Port 0 lets the system pick a free port, which is read back for the address below.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto url = "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/song.m4a";
    // The lists point outside themselves in three ways: by full path, by a name in the same folder
    // and by a network address.
    const std::pair<const char*, juce::String> cases[] = {
        { "playlist.m4a", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + real.getFullPathName() + "\n#EXT-X-ENDLIST\n" },
        { "list.wma", "ffconcat version 1.0\nfile 'real.wma'\n" },
        { "online.m4a", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + url + "\n#EXT-X-ENDLIST\n" },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = tmp.dir.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_EQ (loadAndWait (p, file), "Could not read " + juce::String (name) + ".");
        EXPECT_EQ (p.currentSong(), song);
    }
    // Polls without waiting. Nothing here accepts connections, so one made during the loads would
    // still be queued and turn the result into 1.
    EXPECT_EQ (listener.waitUntilReady (true, 0), 0);
}
