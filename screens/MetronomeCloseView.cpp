// The metronome's close view: its screen warped into the plate, the lit and pressed button sprites
// and the beat lamp. Clicks and Space reach it through the room's input handlers.
#include "core/MetronomeEngine.h"
#include "room/VantView.h"

void VantView::paintMetronomeView (juce::Graphics& g)
{
    if (currentView != "metronome" || zoom < 0.02f)
        return;
    paintMetronomeScreen (g, objectQuad ("metronome"), zoom * lightLevel, screenSlots.metronomeViewWarp);
    if (metronome == nullptr)
        return;

    const float o = lightLevel * zoom;
    if (auto buttons = viewButtons.find ("metronome"); buttons != viewButtons.end() && o >= 0.01f)
        for (const auto& [name, box] : buttons->second)
        {
            juce::ignoreUnused (box);
            const float press = juce::jlimit (0.0f, 1.0f, name == pressedButton ? pressFlash : 0.0f);
            const bool lit = name == "run" && metronome->running.load();
            if (lit || press >= 0.01f)
                ButtonArtPainter (*this, "metronome", name, g, o).paint (press > 0.0f ? "_pressed" : "_on");
        }

    if (auto leds = viewLeds.find ("metronome"); leds != viewLeds.end() && ! leds->second.empty())
    {
        const float e = metronome->flash.load() * zoom * lightLevel;
        if (e > 0.004f && ! paintLampPatch (g, "metronome", "metronome", e))
            paintLedGlow (g, leds->second.front(), 1.9f * ledRadius ("metronome"), juce::Colour (0xFFFF2F10), e);
    }
}
