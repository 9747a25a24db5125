#include "room/TextFieldModel.h"

#include <gtest/gtest.h>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

KeyPress typed (juce::juce_wchar c) { return KeyPress ((int) c, ModifierKeys(), c); }
KeyPress key (int code, int mods = 0) { return KeyPress (code, ModifierKeys (mods), 0); }
KeyPress ctrlKey (char letter) { return KeyPress ((int) letter, ModifierKeys (ModifierKeys::ctrlModifier), 0); }

// A field with a fake clipboard, so the tests never touch the system's.
struct Field
{
    Field (const juce::String& text = {}, int caret = -1, int anchor = -1)
    {
        model.copy = [this] (const juce::String& s) { clipboard = s; ++copies; };
        model.paste = [this] { return clipboard; };
        model.text = text;
        model.caret = caret < 0 ? text.length() : caret;
        model.anchor = anchor < 0 ? model.caret : anchor;
    }
    TextFieldModel model;
    juce::String clipboard;
    int copies = 0;
};
} // namespace

TEST (TextFieldModel, TypedCharactersAreFilteredButCountAsUsed)
{
    Field f ("ab");
    EXPECT_TRUE (f.model.keyPressed (typed ('c')));
    EXPECT_EQ (f.model.text, "abc");
    for (auto c : { '/', '?', '\\', ':', '*', '"', '<', '>', '|' })
    {
        EXPECT_TRUE (f.model.keyPressed (typed ((juce::juce_wchar) c))) << c;
        EXPECT_EQ (f.model.text, "abc") << c;
    }
    EXPECT_TRUE (f.model.keyPressed (typed ((juce::juce_wchar) 0xe9))); // a non-ASCII letter: used, not typed
    EXPECT_EQ (f.model.text, "abc");
    EXPECT_EQ (f.model.caret, 3);

    // Keys that are not the field's: control characters, Alt or Ctrl with a letter the field has no use for.
    EXPECT_FALSE (f.model.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_FALSE (f.model.keyPressed (KeyPress ('q', ModifierKeys (ModifierKeys::altModifier), 'q')));
    EXPECT_FALSE (f.model.keyPressed (ctrlKey ('Q')));
    EXPECT_EQ (f.model.text, "abc");
}

TEST (TextFieldModel, CapsAtFortyEightCharacters)
{
    const juce::String full = juce::String::repeatedString ("x", 48);
    Field f (full);
    EXPECT_TRUE (f.model.keyPressed (typed ('y')));
    f.clipboard = "pasted";
    EXPECT_TRUE (f.model.keyPressed (ctrlKey ('V')));
    EXPECT_EQ (f.model.text, full);

    // Five selected: a long paste replaces them with its first five allowed characters.
    Field g (full, 10, 15);
    g.clipboard = "a/b?c\xc3\xa9" "defghij";
    g.model.paste = [&g] { return juce::String::fromUTF8 (g.clipboard.toRawUTF8()); };
    EXPECT_TRUE (g.model.keyPressed (ctrlKey ('v')));
    EXPECT_EQ (g.model.text.length(), 48);
    EXPECT_EQ (g.model.text.substring (10, 15), "abcde");
    EXPECT_EQ (g.model.caret, 15);
    EXPECT_EQ (g.model.anchor, 15);

    // Room left: the paste is cut to it.
    Field h (juce::String::repeatedString ("x", 45));
    h.model.insertText ("123456");
    EXPECT_EQ (h.model.text, juce::String::repeatedString ("x", 45) + "123");
    EXPECT_EQ (h.model.caret, 48);
}

TEST (TextFieldModel, BackspaceDeleteAndWordDeletes)
{
    struct Case
    {
        const char* text;
        int caret, anchor;
        int code, mods;
        const char* after;
        int caretAfter;
    };
    const int ctrl = ModifierKeys::ctrlModifier;
    const Case cases[] = {
        { "abc", 0, 0, KeyPress::backspaceKey, 0, "abc", 0 },            // nothing before the caret
        { "abc", 3, 3, KeyPress::backspaceKey, 0, "ab", 2 },
        { "abc", 1, 1, KeyPress::deleteKey, 0, "ac", 1 },
        { "abc", 3, 3, KeyPress::deleteKey, 0, "abc", 3 },               // nothing after it
        { "abcdef", 1, 4, KeyPress::backspaceKey, 0, "aef", 1 },         // a selection goes whole
        { "big crunch  ", 12, 12, KeyPress::backspaceKey, ctrl, "big ", 4 }, // the word and both spaces
        { "big crunch", 4, 4, KeyPress::backspaceKey, ctrl, "crunch", 0 },
        { "big crunch", 0, 0, KeyPress::deleteKey, ctrl, "crunch", 0 },     // the word and its space
        { "big crunch", 6, 6, KeyPress::deleteKey, ctrl, "big cr", 6 },
    };
    for (const auto& c : cases)
    {
        Field f (c.text, c.caret, c.anchor);
        EXPECT_TRUE (f.model.keyPressed (key (c.code, c.mods))) << c.text;
        EXPECT_EQ (f.model.text, c.after) << c.text << " caret " << c.caret;
        EXPECT_EQ (f.model.caret, c.caretAfter) << c.text;
        EXPECT_EQ (f.model.anchor, c.caretAfter) << c.text;
    }
}

TEST (TextFieldModel, CaretAndWordMoves)
{
    struct Case
    {
        int caret, anchor, code, mods, caretAfter, anchorAfter;
    };
    const int ctrl = ModifierKeys::ctrlModifier, shift = ModifierKeys::shiftModifier;
    // "clean  lead tone": words start at 0, 7 and 12.
    const Case cases[] = {
        { 3, 3, KeyPress::leftKey, 0, 2, 2 },
        { 0, 0, KeyPress::leftKey, 0, 0, 0 },
        { 16, 16, KeyPress::rightKey, 0, 16, 16 },
        { 9, 9, KeyPress::leftKey, ctrl, 7, 7 },
        { 7, 7, KeyPress::leftKey, ctrl, 0, 0 },           // over the two spaces and "clean"
        { 2, 2, KeyPress::rightKey, ctrl, 7, 7 },          // the start of the next word
        { 13, 13, KeyPress::rightKey, ctrl, 16, 16 },      // the end of the text
        { 3, 3, KeyPress::rightKey, shift, 4, 3 },         // extends
        { 3, 3, KeyPress::rightKey, ctrl | shift, 7, 3 },
        { 2, 5, KeyPress::rightKey, 0, 5, 5 },             // collapses to the right edge, no further
        { 5, 2, KeyPress::leftKey, 0, 2, 2 },              // collapses to the left edge
        { 5, 2, KeyPress::leftKey, shift, 4, 2 },          // with Shift the caret moves on
        { 9, 9, KeyPress::homeKey, 0, 0, 0 },
        { 9, 9, KeyPress::endKey, shift, 16, 9 },
    };
    for (const auto& c : cases)
    {
        Field f ("clean  lead tone", c.caret, c.anchor);
        EXPECT_TRUE (f.model.keyPressed (key (c.code, c.mods)));
        EXPECT_EQ (f.model.caret, c.caretAfter) << "from " << c.caret << "/" << c.anchor << " key " << c.code;
        EXPECT_EQ (f.model.anchor, c.anchorAfter) << "from " << c.caret << "/" << c.anchor << " key " << c.code;
        EXPECT_EQ (f.model.text, "clean  lead tone");
    }
}

TEST (TextFieldModel, CopyCutPasteAndSelectAllGoThroughTheCallbacks)
{
    Field f ("clean lead", 3, 3);
    f.clipboard = "kept";
    EXPECT_TRUE (f.model.keyPressed (ctrlKey ('c'))); // empty selection: clipboard unchanged
    EXPECT_TRUE (f.model.keyPressed (ctrlKey ('X')));
    EXPECT_EQ (f.copies, 0);
    EXPECT_EQ (f.clipboard, "kept");
    EXPECT_EQ (f.model.text, "clean lead");

    EXPECT_TRUE (f.model.keyPressed (ctrlKey ('A')));
    EXPECT_EQ (f.model.anchor, 0);
    EXPECT_EQ (f.model.caret, 10);

    f.model.moveCaret (6, false);
    f.model.moveCaret (10, true);
    EXPECT_TRUE (f.model.keyPressed (ctrlKey ('C')));
    EXPECT_EQ (f.clipboard, "lead");
    EXPECT_EQ (f.model.text, "clean lead");

    f.model.moveCaret (0, false);
    f.model.moveCaret (5, true);
    EXPECT_TRUE (f.model.keyPressed (ctrlKey ('x')));
    EXPECT_EQ (f.clipboard, "clean");
    EXPECT_EQ (f.model.text, " lead");
    EXPECT_EQ (f.model.caret, 0);

    f.model.moveCaret (5, false);
    EXPECT_TRUE (f.model.keyPressed (ctrlKey ('V')));
    EXPECT_EQ (f.model.text, " leadclean");
    EXPECT_EQ (f.model.caret, 10);

    // An out-of-range caret is clamped before a key acts.
    f.model.caret = 99;
    f.model.anchor = -4;
    EXPECT_TRUE (f.model.keyPressed (key (KeyPress::backspaceKey)));
    EXPECT_EQ (f.model.text, "");
    EXPECT_EQ (f.model.caret, 0);

    f.model.text = "abc";
    f.model.clear();
    EXPECT_TRUE (f.model.text.isEmpty());
    EXPECT_EQ (f.model.caret + f.model.anchor, 0);
}
