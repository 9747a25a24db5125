/*
 * Moves the onboarding dialogue from one numbered step to the next and keeps its place in small
 * text files beside a marker file. start() picks the first step from what was saved, then tick(),
 * room clicks and answers move it on through setStep(), which restarts the timing and raises the
 * serial. Step 0 means no dialogue is running. Progress is saved only until the marker exists,
 * after which the user counts as onboarded.
 */
#include "editor/DialogueFlow.h"

#include "core/SafeText.h"

#include <cstdlib>

namespace
{
// The integer a text starts with, read the way atol reads it (0 when there is none).
long leadingInteger (const juce::String& text) { return std::atol (text.toRawUTF8()); }

// "1:<n>" with the version field 1: true and n; anything else false.
bool readVersionedPair (const juce::File& file, long& value)
{
    if (! file.existsAsFile())
        return false;
    juce::StringArray fields;
    // "1:8" gives 8, while "2:8" and "1:8:0" are refused and leave value alone. "1:x" passes with
    // 0, so callers check or clamp the range themselves.
    fields.addTokens (vant::readSafeTextFile (file), ":", {});
    if (fields.size() != 2 || leadingInteger (fields[0]) != 1)
        return false;
    value = leadingInteger (fields[1]);
    return true;
}

juce::File siblingNamed (const juce::File& marker, const char* suffix)
{
    return marker.getSiblingFile (marker.getFileName() + suffix);
}
} // namespace

// A wait of 0.0 means the step does not move on by itself. Numbers without content give an empty
// step.
DialogueStep DialogueFlow::stepContent (int step)
{
    switch (step)
    {
        case 1: return { "Can you hear your guitar?", "Play a few notes, then tell me.", "YES", "NO", 0.0, false, false };
        case 2: return { "Sounds great.", "Enjoy the tone.", {}, {}, 1.8, false, false };
        case 3: return { "Click me", "Your audio settings live here.", {}, {}, 9.0, true, false };
        case 4: return { "Your DAW looks after the audio.", "Pick your interface in its audio settings.", {}, {}, 2.4, false, false };
        case 8: return { "Make yourself at home.", "Click anything to walk up to it.", {}, {}, 4.2, false, false };
        case 9: return { "Click AUDIO", "Choose your interface, then OK.", {}, {}, 0.0, true, false };
        case 10: return { "Back to the room", "Click anywhere outside the Audio Station.", {}, {}, 0.0, true, true };
        default: return {};
    }
}

double DialogueFlow::typingTime (const DialogueStep& content)
{
    // A compact card adds its 0.78 s glide to the 0.06. This has to agree with the card's own
    // timing, so that the bar runs out just as the step advances.
    return content.title.length() * 0.032 + (content.compact ? 0.84 : 0.06);
}

void DialogueFlow::setStep (int newStep, double newDelay)
{
    step = newStep;
    shownTime = 0.0;
    delay = newDelay;
    ++serial;
}

void DialogueFlow::start (const juce::File& marker, bool plugin)
{
    const int stage = readProgressStage (marker);
    isPlugin = plugin;
    setStep (stage >= 2 ? 8 : (plugin ? 4 : 1));

    long saved = 0;
    // A saved step in range overrides the one chosen from the stage.
    if (readVersionedPair (dialogueProgressFile (marker), saved) && saved >= 1 && saved <= 10)
        setStep ((int) saved);

    auto remap = [this] (int to) {
        if (to != step)
            setStep (to);
    };
    // The order matters: in a plugin, a saved 9 becomes 3 here and then 4 below.
    if (step == 9 || step == 10)
        remap (3);
    if (isPlugin && step >= 1 && step <= 3)
        remap (4);
    if (! isPlugin && step == 4)
        remap (1);
    // These numbers have no content, so they lead to the closing step.
    if (step >= 5 && step <= 7)
        remap (8);
}

void DialogueFlow::tick (double dt, bool attentive)
{
    if (step == 0 || ! attentive)
        return;
    if (delay > 0.0)
    {
        // The delay uses up the whole tick, and shownTime starts with the next one.
        delay = juce::jmax (0.0, delay - dt);
        return;
    }
    shownTime += dt;
    const auto content = stepContent (step);
    // Step 3 types for 8 * 0.032 + 0.84 = 1.096 s and waits 9 s, so it moves on at 10.096 s.
    if (content.autoAdvance > 0.0 && shownTime >= content.autoAdvance + typingTime (content))
        advance (step == 3 ? 0.9 : 0.0);
}

void DialogueFlow::advance (double delaySeconds)
{
    // These steps lead to the closing step 8; from the others the dialogue ends and the delay is
    // dropped.
    const bool toLastWord = step == 2 || step == 3 || step == 4 || step == 9 || step == 10;
    setStep (toLastWord ? 8 : 0, toLastWord ? delaySeconds : 0.0);
}

void DialogueFlow::onRoomClick (bool insideTarget)
{
    // A click off the target goes to the closing step, as does one on it in a plugin; otherwise
    // the target leads on to step 9. Steps 1 and 8 end on a click anywhere, and the remaining
    // steps ignore it.
    if (step == 3)
    {
        if (! insideTarget)
            advance (0.9);
        else if (isPlugin)
            advance (0.6);
        else
            setStep (9, 0.35);
    }
    else if (step == 1 || step == 8)
    {
        end();
    }
}

void DialogueFlow::answer (int choice)
{
    if (step == 1)
        setStep (choice == 0 ? 2 : 3);
}

void DialogueFlow::end() { setStep (0); }

void DialogueFlow::saveProgress (const juce::File& marker) const
{
    if (step == 0 || marker == juce::File() || readOnboardedCount (marker) != 0)
        return;
    // Stage 3 makes a later start() choose step 8 even if the step file is unreadable.
    writeProgressStage (marker, step == 8 ? 3 : 1);
    dialogueProgressFile (marker).replaceWithText ("1:" + juce::String (step), false, false, nullptr);
}

void DialogueFlow::markOnboarded (const juce::File& marker)
{
    if (marker == juce::File())
        return;
    marker.getParentDirectory().createDirectory();
    // An existing count is kept: a missing file becomes 1 and a 3 stays 3.
    marker.replaceWithText (juce::String (juce::jmax (1, readOnboardedCount (marker))), false, false, nullptr);
}

int readOnboardedCount (const juce::File& marker)
{
    if (marker == juce::File() || ! marker.existsAsFile())
        return 0;
    // An existing marker counts as at least 1, even when it is empty or holds no number.
    return (int) juce::jmax (1L, leadingInteger (vant::readSafeTextFile (marker)));
}

juce::File progressStageFile (const juce::File& marker) { return siblingNamed (marker, "-progress"); }

int readProgressStage (const juce::File& marker)
{
    long stage = 0;
    // A missing or unreadable stage counts as 1, the beginning.
    if (marker == juce::File() || ! readVersionedPair (progressStageFile (marker), stage))
        return 1;
    return (int) juce::jlimit (1L, 3L, stage);
}

void writeProgressStage (const juce::File& marker, int stage)
{
    if (marker == juce::File())
        return;
    const auto file = progressStageFile (marker);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("1:" + juce::String (juce::jlimit (1, 3, stage)), false, false, nullptr);
}

juce::File dialogueProgressFile (const juce::File& marker) { return siblingNamed (marker, "-dialogue-progress"); }
