// The paper's sheet and name field: what is drawn where, the field's scroll, selection by shift-click,
// drag and double click, its keys, hover, and the sheet placed into the room.
#include "ScreenTestSupport.h"

#include "core/ToneState.h"
#include "tests/common/TempHome.h"

namespace
{
using namespace vant::test;

const juce::Colour inkRed (0xff962d23), inkBlue (0xff263a78);

struct Sheet : ::testing::Test
{
    void SetUp() override
    {
        folder = vant::ToneState::presetFolder();
        room.show ("paper");
    }
    void addTones (int n)
    {
        for (int i = 1; i <= n; ++i)
            vant::ToneState::savePreset (room.core.engine.params, room.core.metronome, folder.getChildFile ("Tone " + juce::String (i) + ".xml"));
        room.view->rescanTones();
    }
    juce::Image sheet()
    {
        juce::Image image (juce::Image::ARGB, 630, 891, true);
        juce::Graphics g (image);
        room.view->renderPaper (g);
        return image;
    }
    juce::Point<float> viewPointOf (juce::Point<float> paperPoint)
    {
        const auto q = room.view->objectQuad ("paper");
        const auto& fit = room.view->fitTransform;
        const QuadTransform t (q.p0.transformedBy (fit), q.p1.transformedBy (fit), q.p2.transformedBy (fit), q.p3.transformedBy (fit));
        const auto p = t.fromUnitSquare (paperPoint.x / 630.0, paperPoint.y / 891.0);
        return { (float) p.x, (float) p.y };
    }
    bool hasSpot (int id)
    {
        for (const auto& s : room.view->paperHotspots())
            if (s.id == id)
                return true;
        return false;
    }
    void typeText (const juce::String& text)
    {
        for (auto ch : text)
            room.view->keyPressed (keyFor (ch));
    }

    TempHome home;
    juce::File folder;
    RoomWithCore room;
};

TEST_F (Sheet, EmptyListAndPagesOfTones)
{
    auto image = sheet();
    // "No tones yet." in ink blue on the first row; no footer.
    EXPECT_GT (countNear (image, { 108, 392, 200, 30 }, inkBlue, 40), 30);
    EXPECT_EQ (countNear (image, { 108, 772, 400, 30 }, juce::Colour (0xff8c7c6a), 20), 0);
    // Ruled lines at 196 + 38 k and the margin at x 92.
    EXPECT_GT (image.getPixelAt (300, 196).getAlpha() + image.getPixelAt (300, 195).getAlpha(), 60);
    EXPECT_EQ (image.getPixelAt (610, 215).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (92, 50).getAlpha() + image.getPixelAt (91, 50).getAlpha(), 80);

    addTones (7);
    EXPECT_TRUE (hasSpot (-16));
    EXPECT_FALSE (hasSpot (-15));
    room.view->clickPaper ({ 528, 785 }, false);
    EXPECT_EQ (room.view->paper.tonePage, 1);
    EXPECT_TRUE (hasSpot (-15));
    EXPECT_FALSE (hasSpot (-16));
    EXPECT_TRUE (hasSpot (6));
    EXPECT_FALSE (hasSpot (7));
}

TEST_F (Sheet, PlayingMarkAndRowActions)
{
    addTones (3);
    auto& p = room.view->paper;
    p.playingTone = p.toneFiles[1];
    auto image = sheet();
    // "<- playing" follows the second row's name in ink red.
    EXPECT_GT (countNear (image, { 200, 430, 250, 30 }, inkRed, 40), 30);
    // Hovering the first row shows "save over | delete" on it.
    EXPECT_EQ (countNear (image, { 424, 392, 172, 30 }, inkRed, 60), 0);
    p.paperHover = -2000;
    image = sheet();
    EXPECT_GT (countNear (image, { 540, 392, 56, 30 }, inkRed, 60), 20);
    writePng (image, "paper_row_hovered");
}

TEST_F (Sheet, NameFieldTypingScrollsAndSelects)
{
    auto& view = *room.view;
    auto& p = view.paper;
    view.clickPaper ({ 200, 250 }, false);
    ASSERT_TRUE (p.nameFieldFocused);
    typeText ("my clean tone");
    EXPECT_EQ (view.nameField.text, "my clean tone");

    // A double click inside "clean" selects the word.
    const float x = 108.0f + (view.paperTextWidth (5) + view.paperTextWidth (6)) / 2.0f;
    view.mouseDoubleClick (mouseAt (view, viewPointOf ({ x, 250 })));
    EXPECT_EQ (view.nameField.selectedText(), "clean");

    // Shift-click extends from the anchor; a drag moves the caret with the selection.
    view.nameField.moveCaret (0, false);
    view.clickPaper ({ 108.0f + view.paperTextWidth (2) + 1.0f, 250 }, true);
    EXPECT_EQ (view.nameField.selectedText(), "my");
    view.mouseDrag (mouseAt (view, viewPointOf ({ 108.0f + view.paperTextWidth (8) + 1.0f, 250 }), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (view.nameField.selectedText(), "my clean");
    view.mouseUp (mouseAt (view, {}));
    EXPECT_FALSE (p.selectingName);

    // A long name scrolls the field so the caret stays in view; Home scrolls back.
    view.nameField.moveCaret (view.nameField.text.length(), false);
    typeText (" with a very long name that goes on");
    sheet();
    const float caretX = view.paperTextWidth (view.nameField.caret) - p.nameScroll;
    EXPECT_GT (p.nameScroll, 0.0f);
    EXPECT_LE (caretX, 324.0f + 0.01f);
    view.keyPressed (keyCode (juce::KeyPress::homeKey));
    sheet();
    EXPECT_FLOAT_EQ (p.nameScroll, 0.0f);

    // Escape leaves the field empty and unfocused.
    EXPECT_TRUE (view.keyPressed (keyCode (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (p.nameFieldFocused);
    EXPECT_TRUE (view.nameField.text.isEmpty());
    EXPECT_FALSE (view.keyPressed (keyFor ('x')));
}

TEST_F (Sheet, HoverAndSheetInTheRoom)
{
    auto& view = *room.view;
    addTones (2);
    view.mouseMove (mouseAt (view, viewPointOf ({ 200, 250 })));
    EXPECT_EQ (view.paper.paperHover, -10);
    EXPECT_TRUE (view.paper.paperHovering);
    view.mouseMove (mouseAt (view, viewPointOf ({ 200, 405 })));
    EXPECT_EQ (view.paper.paperHover, 0);

    view.clickPaper ({ 200, 250 }, false);
    typeText ("Clean");
    auto image = paintToImage (view);
    writePng (image, "paper_typing");
    // The sheet is drawn once and reused while nothing changes.
    const auto* warped = view.paper.paperWarped.getPixelData();
    paintToImage (view);
    EXPECT_EQ (view.paper.paperWarped.getPixelData(), warped);
    // The typed name shows in ink blue where the field lies in the room.
    const auto a = viewPointOf ({ 108, 240 }), b = viewPointOf ({ 200, 268 });
    EXPECT_GT (countNear (image, juce::Rectangle<float> (a, b).toNearestInt(), inkBlue, 60), 20);
}

TEST_F (Sheet, TickRescansOnceASecondAndExpiresMessages)
{
    auto& view = *room.view;
    ZB::UiClock::ManualClock clock; // the scans and the message are timed on the user interface's clock
    view.paper.lastToneScanMs = (juce::uint32) clock.now() - 1000u;
    view.tick();
    vant::ToneState::savePreset (room.core.engine.params, room.core.metronome, folder.getChildFile ("Late.xml"));
    clock.advance (999.0);
    view.tick();
    EXPECT_TRUE (view.paper.toneFiles.isEmpty());
    clock.advance (1.0);
    view.tick();
    EXPECT_EQ (view.paper.toneFiles.size(), 1);

    // A message stands for 1.8 s.
    view.showPaperMessage ("hello");
    view.tick();
    EXPECT_EQ (view.paper.paperMessage, "hello");
    clock.advance (1800.0);
    view.tick();
    EXPECT_EQ (view.paper.paperMessage, "hello");
    clock.advance (1.0);
    view.tick();
    EXPECT_TRUE (view.paper.paperMessage.isEmpty());
}
} // namespace
