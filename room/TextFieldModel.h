#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editing model of the one-line tone-name field on the paper. It holds no graphics: the room view
// feeds it keys and caret positions and the paper draws its text, caret and selection.
//
// Names typed here become file names, so only printable ASCII that file systems accept is kept
// (none of \ / : * ? " < > |), at most maxLength characters. Positions count characters, not bytes.
// Message thread only.
class TextFieldModel
{
public:
    static constexpr int maxLength = 48;

    // The clipboard moves go through copy and paste; both start as the system clipboard, and a test (or
    // an owner without a clipboard) replaces them.
    TextFieldModel();
    ~TextFieldModel();

    void clampSelection();
    void moveCaret (int position, bool extend);
    void clear();
    void insertText (const juce::String& input);
    void deleteSelection();
    // The caret position of the previous (-1) or next (+1) word boundary, whitespace separating words.
    int wordBoundary (int direction) const;
    // Applies an editing key; false when the key is not one of the field's keys.
    bool keyPressed (const juce::KeyPress& key);

    int selectionStart() const { return juce::jmin (caret, anchor); }
    int selectionEnd() const { return juce::jmax (caret, anchor); }
    bool hasSelection() const { return caret != anchor; }
    juce::String selectedText() const { return text.substring (selectionStart(), selectionEnd()); }

    // True for a character the field keeps.
    static bool isAllowed (juce::juce_wchar c);

    juce::String text;
    int caret = 0;
    int anchor = 0;
    std::function<juce::String()> paste;
    std::function<void (const juce::String&)> copy;
};
