#pragma once

// Shared helpers of the tape deck tests: a room view on the generated art with a real core (player
// and recorder) under a private HOME and XDG_DATA_HOME, made-up clicks at screen points and on the
// deck's keys, generated song files, and a check that a text is drawn in a rectangle of an image.
#include "core/VantCore.h"
#include "tests/common/TempHome.h"
#include "tests/common/TextMatch.h"
#include "tests/core/TapeTestUtil.h"
#include "tests/room/RoomTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace vant::test
{

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const juce::String& value) : key (name)
    {
        const char* old = std::getenv (name);
        had = old != nullptr;
        if (had)
            previous = old;
        ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnv()
    {
        if (had)
            ::setenv (key, previous.toRawUTF8(), 1);
        else
            ::unsetenv (key);
    }
    void set (const juce::String& value) { ::setenv (key, value.toRawUTF8(), 1); }

private:
    const char* key;
    juce::String previous;
    bool had = false;
};

// A stereo 32-bit float WAV of a sine (Hz) at 48 kHz, `seconds` long.
inline juce::File writeSineSong (const juce::File& file, double seconds, double hz = 440.0, float amplitude = 0.5f)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const int n = (int) (seconds * 48000.0);
    juce::AudioBuffer<float> buffer (2, n);
    for (int i = 0; i < n; ++i)
    {
        const float v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0);
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 48000.0, 2, 32, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, n);
    return file;
}

class DeckFixture : public ::testing::Test
{
protected:
    TempHome home;
    ScopedEnv xdgData { "XDG_DATA_HOME", home.path().getChildFile ("xdg-data").getFullPathName() };
    vant::VantCore core;
    std::unique_ptr<VantView> view;

    void SetUp() override
    {
        core.prepare (48000.0, 512);
        view = makeRoom();
        view->tapePlayer = &core.tape;
        view->takeRecorder = &core.recorder;
        view->currentView = "tape";
        view->zoom = 1.0f;
    }

    void TearDown() override
    {
        core.tape.playing.store (false);
        if (core.recorder.recording.load())
            core.recorder.stopTake();
        pumpUntil ([this] { return ! core.recorder.saving.load(); }, 20000);
        view.reset();
    }

    juce::File songFile (const juce::String& name = "practice.wav", double seconds = 20.0, double hz = 440.0)
    {
        return writeSineSong (home.path().getChildFile ("Music").getChildFile (name), seconds, hz);
    }

    // Loads a file through the player and waits for the song to be installed.
    void loadSong (const juce::File& file)
    {
        bool done = false;
        juce::String error;
        core.tape.loadSong (file.getFullPathName(), [&] (const juce::String& e) { error = e; done = true; });
        ASSERT_TRUE (pumpUntil ([&] { return done; }));
        ASSERT_TRUE (error.isEmpty()) << error;
        ASSERT_NE (core.tape.currentSong(), nullptr);
    }

    // The view point of a point of the 1840 x 520 screen.
    juce::Point<float> atScreen (float x, float y) const
    {
        return view->tapeScreenQuad().fromUnitSquare (x / 1840.0, y / 520.0).toFloat();
    }

    void clickScreen (float x, float y, juce::ModifierKeys extra = {})
    {
        const auto p = atScreen (x, y);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra.getRawFlags());
        view->mouseDown (mouseAt (*view, p, mods));
        view->mouseUp (mouseAt (*view, p, extra));
    }

    void dragScreen (float x0, float x1, float y = 171.0f)
    {
        const auto a = atScreen (x0, y), b = atScreen (x1, y);
        view->mouseDown (mouseAt (*view, a, juce::ModifierKeys::leftButtonModifier));
        view->mouseDrag (mouseAt (*view, b, juce::ModifierKeys::leftButtonModifier, a));
        view->mouseUp (mouseAt (*view, b, {}, a));
    }

    // A press on one of the machine's keys ("play", "stop", "rec", ...), at its box's centre.
    void pressKey (const juce::String& name)
    {
        const auto& box = view->viewButtons["tape"][name];
        ASSERT_FALSE (box.isEmpty()) << name;
        click (*view, box.getCentre().transformedBy (view->fitTransform));
    }

    void type (const juce::String& keys)
    {
        for (auto c : keys)
        {
            if (c == '\n')
                view->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            else
                view->keyPressed (juce::KeyPress ((int) c, {}, c));
        }
    }

    // Runs the core's audio block over `seconds` of silent input; returns the left output.
    std::vector<float> process (double seconds)
    {
        const int total = (int) (seconds * 48000.0);
        std::vector<float> in (512, 0.0f), left (512), right (512), out;
        out.reserve ((size_t) total);
        for (int done = 0; done < total; done += 512)
        {
            std::fill (in.begin(), in.end(), 0.0f);
            core.process (in.data(), left.data(), right.data(), 512);
            out.insert (out.end(), left.begin(), left.end());
        }
        return out;
    }
};

inline juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) x, (int) y);
}
} // namespace vant::test
