/*
 * Editing works on a string and two character positions, caret and anchor. The selection is
 * whatever lies between them, and equal positions mean there is none. keyPressed turns a key into
 * a few basic edits: arrows, Home and End go through moveCaret, while typing and pasting both go
 * through insertText, so one filter and one length limit cover both. The fields are public, so key
 * handling and insertion first clamp both positions to the current text.
 */
#include "room/TextFieldModel.h"

namespace
{
bool isSpace (juce::juce_wchar c) { return juce::CharacterFunctions::isWhitespace (c); }
} // namespace

TextFieldModel::TextFieldModel()
    : paste ([] { return juce::SystemClipboard::getTextFromClipboard(); }),
      copy ([] (const juce::String& s) { juce::SystemClipboard::copyTextToClipboard (s); })
{
}

TextFieldModel::~TextFieldModel() = default;

bool TextFieldModel::isAllowed (juce::juce_wchar c)
{
    // The characters Windows refuses in file names, besides the control characters.
    return c >= 32 && c <= 126 && juce::String ("\\/:*?\"<>|").indexOfChar (c) < 0;
}

void TextFieldModel::clampSelection()
{
    const int length = text.length();
    caret = juce::jlimit (0, length, caret);
    anchor = juce::jlimit (0, length, anchor);
}

// Without extend the anchor follows the caret, which drops the selection; with it the anchor stays
// and the selection grows or shrinks. Callers may pass -1 or length + 1, because the position is
// clamped here.
void TextFieldModel::moveCaret (int position, bool extend)
{
    caret = juce::jlimit (0, text.length(), position);
    if (! extend)
        anchor = caret;
}

void TextFieldModel::clear()
{
    text.clear();
    caret = anchor = 0;
}

void TextFieldModel::insertText (const juce::String& input)
{
    clampSelection();
    // Unwanted characters are dropped one by one instead of refusing the whole input: a pasted
    // "a/b" becomes "ab", and line breaks vanish.
    juce::String filtered;
    for (auto p = input.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); isAllowed (c))
            filtered += c;

    const int start = selectionStart(), end = selectionEnd();
    // The selection counts as already gone: in a full field of 48 characters with 5 selected, 5
    // new ones fit.
    const int room = maxLength - (text.length() - (end - start));
    // Leaving before the text is touched keeps the selection when there is nothing to put in its
    // place.
    if (room <= 0 || filtered.isEmpty())
        return;
    filtered = filtered.substring (0, room);
    text = text.substring (0, start) + filtered + text.substring (end);
    caret = anchor = juce::jmin (start + filtered.length(), text.length());
}

void TextFieldModel::deleteSelection()
{
    const int start = juce::jmax (0, selectionStart()), end = selectionEnd();
    if (end > start)
        text = text.substring (0, start) + text.substring (end);
    caret = anchor = start;
}

// Leftwards it skips spaces and then the word; rightwards the word and then the spaces. Both land
// on the start of a word or an end of the text: in "my tone", left from 7 and right from 0 both
// give 3.
int TextFieldModel::wordBoundary (int direction) const
{
    const int length = text.length();
    int pos = juce::jlimit (0, length, caret);
    if (direction < 0)
    {
        while (pos > 0 && isSpace (text[pos - 1]))
            --pos;
        while (pos > 0 && ! isSpace (text[pos - 1]))
            --pos;
    }
    else
    {
        while (pos < length && ! isSpace (text[pos]))
            ++pos;
        while (pos < length && isSpace (text[pos]))
            ++pos;
    }
    return pos;
}

bool TextFieldModel::keyPressed (const juce::KeyPress& key)
{
    clampSelection();
    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCtrlDown(), shift = mods.isShiftDown();
    const int code = key.getKeyCode();
    const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);

    if (ctrl && letter == 'a')
    {
        anchor = 0;
        caret = text.length();
        return true;
    }
    if (ctrl && (letter == 'c' || letter == 'x'))
    {
        if (hasSelection())
        {
            if (copy)
                copy (selectedText());
            if (letter == 'x')
                deleteSelection();
        }
        return true;
    }
    if (ctrl && letter == 'v')
    {
        insertText (paste ? paste() : juce::String());
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const bool left = code == juce::KeyPress::leftKey;
        int target;
        // A plain arrow with a selection collapses it to the edge on that side and moves no
        // further.
        if (shift || ! hasSelection())
            target = ctrl ? wordBoundary (left ? -1 : 1) : caret + (left ? -1 : 1);
        else
            target = left ? selectionStart() : selectionEnd();
        moveCaret (target, shift);
        return true;
    }
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        const bool back = code == juce::KeyPress::backspaceKey;
        // With nothing selected, the part to delete is selected first. At either end of the text
        // the clamp leaves that selection empty, so nothing is removed.
        if (! hasSelection())
            moveCaret (ctrl ? wordBoundary (back ? -1 : 1) : caret + (back ? -1 : 1), true);
        deleteSelection();
        return true;
    }
    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        moveCaret (code == juce::KeyPress::homeKey ? 0 : text.length(), shift);
        return true;
    }

    // Typed characters. A control character is not ours; any other character counts as used even when
    // the filter drops it (a non-ASCII letter or a forbidden sign types nothing).
    const auto c = key.getTextCharacter();
    if (ctrl || mods.isAltDown() || c < 32 || c == 127)
        return false;
    insertText (juce::String::charToString (c));
    return true;
}
