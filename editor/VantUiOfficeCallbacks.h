#pragma once

// The handlers of the office, the help map and the dialogue card, for the editor to install once
// those parts are its members (the editor's constructor calls these after its room's callbacks):
//
//     installOfficeCallbacks (*this, *office, helpMap);
//     installDialogueCardCallbacks (*this, guide.card);
//
// Written over the callback members those parts declare, so they hold no knowledge of their drawing.
// Every handler runs on the message thread and holds a reference to the editor, which owns (and so
// outlives) the part that calls it.
#include "editor/VantUi.h"

// Office: back, support, the note's actions, F1 and Escape, copies of the room's help-button and
// click-away handlers, and the update note. Help map: Escape closes it; its hint sits beside the help button that opened it
// (the office's while the office is shown, else the room's).
template <typename Office, typename Map>
void installOfficeCallbacks (VantUi& ui, Office& office, Map& helpMap)
{
    office.onBack = [&ui] { ui.setOfficeShown (false); };
    office.onSupport = [&ui] { ui.openSupportCard(); };
    office.onNoteAction = [&ui] (bool first) { ui.noteAction (first); };
    office.onKey = [&ui] (const juce::KeyPress& key) { ui.officeKey (key); };
    office.onHelpButton = ui.view->onHelp;
    office.onClickAway = [&ui] { ui.clickAway(); };
    // The update note lies in the office as well, with the same footnote.
    ui.officeNote = [&ui, &office] (const juce::String& title, const juce::String& text, const juce::String& first,
                                    const juce::String& second) {
        office.setNote (title, text, first, second);
        office.note.footnote = ui.updateStatus;
        office.repaint();
    };

    helpMap.onClose = [&ui] { ui.hideHelpMap(); };
    helpMap.hintAnchor = [&ui, &office]() -> juce::Rectangle<float> {
        if (ui.officeShown)
            return office.helpButtonBounds;
        return ui.view != nullptr ? ui.view->helpButtonArea : juce::Rectangle<float>();
    };
}

// Dialogue card: Escape ends the dialogue, F1 restarts the onboarding. Its answers go to the dialogue
// flow and then the guide's tick at once; that handler comes with the flow.
template <typename Card>
void installDialogueCardCallbacks (VantUi& ui, Card& card)
{
    card.onClose = [&ui] { ui.endDialogue(); };
    card.onRestart = [&ui] { ui.restartGuide(); };
}
