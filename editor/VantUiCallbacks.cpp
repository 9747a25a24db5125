// The room's callbacks that lead to the editor's own commands. Each forwards to one operation of the
// editor; the room, office, card, guide and help-map handlers that need those parts join this list
// when they land.
#include "editor/VantUi.h"

#include "core/ToneState.h"

void VantUi::installCallbacks()
{
    auto& room = *view;
    room.onKey = [this] (const juce::KeyPress& key) { return keyPressed (key); };
    room.onHelpKey = [this] { restartGuide(); };
    room.onPower = [this] (bool on) { setPower (on); };
    room.onAudio = [this] { openAudioSetup(); };
    room.onReset = [this] { resetToDefaults(); };
    room.onEqMenu = [this] { showEqCharacterMenu(); };
    room.onBrowseSong = [this] { chooseSong(); };
    room.onDeleteTake = [this] (int take) { confirmDeleteTake (take); };
    room.onRemoveRecent = [this] (int count, const juce::String& name) { confirmRemoveFromList (count, name); };
    room.onSaveTone = [this] (const juce::String& name) { return saveToneAs (name); };
    room.onLoadTone = [this] (const juce::File& file) {
        vant::ToneState::loadPreset (engine->params, *metronome, file);
        syncControlsFromEngine();
    };
    room.onDeleteFile = [] (const juce::File& file) { file.deleteFile(); };
    room.onSongFile = [this] (const juce::File& file) {
        juce::WeakReference<VantUi> weak (this);
        core->tape.loadSong (file.getFullPathName(), [weak] (const juce::String& error) {
            if (auto* ui = weak.get())
                ui->songLoadFinished (error);
        });
    };
    room.onDelayHold = [this] (bool held) {
        if (held)
        {
            delayToggle.setToggleState (true, juce::sendNotificationSync);
            engine->params.delayOn = true;
        }
        engine->params.delayHold = held;
    };
}
