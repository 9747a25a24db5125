#pragma once

// A host's side of the plug-in's editor: a desktop window holding the hosted editor, its pixels as the
// X server shows them, and an audio thread that keeps calling the plug-in as a host's audio device does.
#include "tests/host/XCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <thread>

namespace vant::test
{
inline void runHostLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Runs the host's loop until the condition holds or timeoutMs pass; the time-out only bounds a
// failing test (a loaded machine may hold the message thread for seconds while a room is built).
inline bool runHostLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        runHostLoop (50);
    }
    return true;
}

// A plain top-level window sized to the editor it holds (no window manager: it stays where it is put).
class HostWindow final : public juce::Component
{
public:
    HostWindow (juce::AudioPluginInstance& plugin, juce::Point<int> at)
    {
        setTopLeftPosition (at);
        setSize (64, 64);
        addToDesktop (0);
        setVisible (true);
        editor.reset (plugin.createEditorIfNeeded());
        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }
    }

    ~HostWindow() override
    {
        if (editor != nullptr)
            removeChildComponent (editor.get());
        editor.reset();
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (child->getWidth(), child->getHeight());
    }

    // What the screen shows of the window (the plug-in's embedded window included).
    juce::Image capture() const
    {
        std::vector<std::uint32_t> pixels;
        auto* peer = getPeer();
        if (peer == nullptr
            || ! captureXWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), getWidth(), getHeight(), pixels))
            return {};
        juce::Image image (juce::Image::RGB, getWidth(), getHeight(), false);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < getHeight(); ++y)
            for (int x = 0; x < getWidth(); ++x)
                data.setPixelColour (x, y, juce::Colour (pixels[(size_t) (y * getWidth() + x)]));
        return image;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Distinct colours on a 16 px grid: a flat or a blank window has one or two.
inline int coloursIn (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 16)
        for (int x = 0; x < image.getWidth(); x += 16)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

// Mean of the three channels over the picture, 0..255 (on a 4 px grid).
inline double meanBrightness (const juce::Image& image)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4, ++n)
        {
            const auto c = image.getPixelAt (x, y);
            sum += (c.getRed() + c.getGreen() + c.getBlue()) / 3.0;
        }
    return n > 0 ? sum / n : 0.0;
}

// Mean absolute difference of two same-sized pictures, 0..255 per channel (on a 4 px grid).
inline double meanDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 255.0;
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < a.getHeight(); y += 4)
        for (int x = 0; x < a.getWidth(); x += 4, ++n)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                    + std::abs (p.getBlue() - q.getBlue())) / 3.0;
        }
    return n > 0 ? sum / n : 255.0;
}

// Whether the picture shows the room rather than the splash that builds it: the room's control strip
// at the bottom left (its POWER, STEREO and OFFICE labels) stands out whether the room is lit or dark,
// where the splash shows only a dimmed still of the room (nothing there brighter than 10 of 255).
inline bool showsTheRoom (const juce::Image& image)
{
    const juce::Rectangle<int> strip (0, image.getHeight() * 94 / 100, image.getWidth() * 37 / 100, image.getHeight() * 6 / 100);
    int bright = 0;
    for (int y = strip.getY(); y < strip.getBottom(); ++y)
        for (int x = strip.getX(); x < strip.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            bright += (c.getRed() + c.getGreen() + c.getBlue()) / 3 > 100 ? 1 : 0;
        }
    return bright >= 20;
}

// The window's picture once it shows what is wanted and has stopped changing (two captures 250 ms
// apart within one level on average: the room's own animation moves far less, a fade or the first
// paint far more). After timeoutMs, the last picture as it is, for the test's checks to report.
inline juce::Image settledCapture (const HostWindow& window, const std::function<bool (const juce::Image&)>& wanted,
                                   int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    juce::Image last;
    for (;;)
    {
        const auto image = window.capture();
        if (image.isValid() && last.isValid() && wanted (image) && meanDifference (image, last) < 1.0)
            return image;
        if (juce::Time::getMillisecondCounter() > end)
            return image.isValid() ? image : last;
        if (image.isValid())
            last = image;
        runHostLoop (250);
    }
}

// Calls the plug-in with a guitar-like tone every 5 ms in blocks of 256 (48 kHz pace), counting the
// blocks and noting any output that is not a finite number. The thread is this object's own.
class AudioRunner
{
public:
    explicit AudioRunner (juce::AudioPluginInstance& p) : plugin (p) { thread = std::thread ([this] { run(); }); }
    ~AudioRunner()
    {
        stopping = true;
        thread.join();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<int> soundingBlocks { 0 }; // blocks whose output peak is above -60 dB
    std::atomic<bool> badOutput { false };
    std::atomic<float> lastPeak { 0.0f };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (std::max (2, plugin.getTotalNumOutputChannels()), 256);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (! stopping)
        {
            buffer.clear();
            for (int i = 0; i < 256; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / 48000.0)
                buffer.setSample (0, i, (float) (0.3 * std::sin (phase)));
            plugin.processBlock (buffer, midi);
            float peak = 0.0f;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    const float v = buffer.getSample (ch, i);
                    if (! std::isfinite (v))
                        badOutput = true;
                    peak = std::max (peak, std::abs (v));
                }
            lastPeak = peak;
            if (peak > 0.001f)
                ++soundingBlocks;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

// The plug-in's window file in the test HOME's data folder.
inline juce::File pluginWindowFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Vantoro")
        .getChildFile ("plugin-window.xml");
}

// Resident memory of this process in bytes.
inline std::int64_t residentBytes()
{
    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
    return fields.size() > 1 ? fields[1].getLargeIntValue() * 4096 : 0;
}
} // namespace vant::test
