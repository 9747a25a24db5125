/*
 * Checks the message card's layout, its answers to keys and mouse, and its painted colours. Each
 * test calls show with a kind, title, message and buttons, then reads cardBounds and buttonBounds,
 * which follow from the popup's size and current content. Keys and mouse releases end in onAction
 * with the chosen button's id, which the fixture collects. The popup only reports: it stays up
 * with its buttons until the next show or until its owner hides it.
 */
#include "EditorTestSupport.h"
#include "editor/NoticePopup.h"

#include <gtest/gtest.h>

namespace
{
using namespace vant::test;
using B = NoticePopup::Button;

struct PopupFixture : ::testing::Test
{
    NoticePopup popup;
    // Action ids in the order they arrived. Tests that press several keys clear it in between.
    std::vector<int> reported;
    void SetUp() override
    {
        // The size must be set before any layout is read, since the card is centred in it.
        popup.setSize (800, 600);
        popup.onAction = [this] (int id) { reported.push_back (id); };
    }
};

TEST_F (PopupFixture, EmptyMessageGivesTheBareCardCentred)
{
    popup.show (NoticePopup::info, "Title", {}, {});
    const auto card = popup.cardBounds();
    EXPECT_FLOAT_EQ (card.getWidth(), 600.0f);
    EXPECT_FLOAT_EQ (card.getHeight(), 222.0f);
    EXPECT_FLOAT_EQ (card.getX(), 100.0f);
    // The bare card is 222 high, so it starts half of that above the popup's middle: 300 - 111 =
    // 189.
    EXPECT_FLOAT_EQ (card.getY(), 300.0f - 111.0f);
    EXPECT_TRUE (popup.buttonBounds().empty());

    // A message adds its wrapped height; more lines make a taller card.
    popup.message = "One line.";
    // The message is assigned directly, without a new show, so the card has to be measured afresh
    // on each call.
    const float one = popup.cardBounds().getHeight();
    popup.message = juce::String::repeatedString ("Many words that wrap. ", 20);
    EXPECT_GT (one, 222.0f);
    EXPECT_GT (popup.cardBounds().getHeight(), one + 40.0f);
}

TEST_F (PopupFixture, ButtonRowWidthsAndPositions)
{
    // The row is centred in the card: 150 + 14 + 200 = 364 wide around x = 400, so it starts at
    // 400 - 182 = 218 and the second button at 218 + 150 + 14 = 382. Its top is 70 above the
    // card's bottom at 350.
    const auto row = NoticePopup::layoutButtonRow ({ 100.0f, 50.0f, 600.0f, 300.0f }, { 150.0f, 200.0f });
    ASSERT_EQ (row.size(), 2u);
    EXPECT_FLOAT_EQ (row[0].getX(), 218.0f);
    EXPECT_FLOAT_EQ (row[1].getX(), 382.0f);
    EXPECT_FLOAT_EQ (row[0].getY(), 280.0f);
    EXPECT_FLOAT_EQ (row[1].getHeight(), 46.0f);
    const auto single = NoticePopup::layoutButtonRow ({ 100.0f, 50.0f, 600.0f, 300.0f }, { 150.0f });
    EXPECT_FLOAT_EQ (single[0].getX(), 325.0f); // no gap for one button

    // 150 is the least width; a short label does not make a narrower button.
    EXPECT_FLOAT_EQ (NoticePopup::buttonWidthFor ("OK"), 150.0f);
    const juce::String longLabel = "Next time I open the app, please, later on";
    const float w = NoticePopup::buttonWidthFor (longLabel);
    EXPECT_GT (w, 150.0f);
    EXPECT_GT (NoticePopup::buttonWidthFor (longLabel + " more"), w); // grows with its label

    popup.show (NoticePopup::info, "T", {}, { B { "OK", 6, false }, B { longLabel, 45, true } });
    const auto bounds = popup.buttonBounds();
    ASSERT_EQ (bounds.size(), 2u);
    EXPECT_FLOAT_EQ (bounds[0].getWidth(), 150.0f);
    EXPECT_FLOAT_EQ (bounds[1].getWidth(), w);
    EXPECT_FLOAT_EQ (bounds[1].getX() - bounds[0].getRight(), 14.0f);
}

TEST_F (PopupFixture, ReturnAndEscapeReportTheirButtons)
{
    struct Case
    {
        std::vector<B> buttons;
        int onReturn, onEscape; // -1: nothing reported
    };
    // Return takes the first primary button and reports nothing when there is none. A lone primary
    // button answers both keys. With two primary buttons Escape takes the second, so the keys
    // still give different answers.
    const Case cases[] = {
        { { B { "OK", 6, false }, B { "Audio settings", 45, true } }, 45, 6 },
        { { B { "OK", 6, true } }, 6, 6 },
        { { B { "Keep it", 6, false }, B { "Cancel", 7, false } }, -1, 6 },
        { { B { "A", 1, true }, B { "B", 2, true } }, 1, 2 },
        { {}, -1, -1 },
    };
    for (const auto& c : cases)
    {
        // show empties the vector it is handed, so a copy goes in and the const table stays
        // intact.
        auto copy = c.buttons;
        popup.show (NoticePopup::problem, "T", "M", copy);
        EXPECT_TRUE (copy.empty()); // moved in
        for (auto [code, expected] : { std::pair { juce::KeyPress::returnKey, c.onReturn },
                                       std::pair { juce::KeyPress::escapeKey, c.onEscape } })
        {
            reported.clear();
            // The key is handled even when nothing is reported, so it does not travel on to a
            // parent. Escape is pressed after Return on the same card, which works because
            // reporting leaves the buttons in place.
            EXPECT_TRUE (popup.keyPressed (key (code)));
            if (expected < 0)
                EXPECT_TRUE (reported.empty());
            else
                EXPECT_EQ (reported, std::vector<int> { expected });
        }
    }
    // With a modifier held, neither key reports; every key counts as handled.
    popup.show (NoticePopup::info, "T", "M", { B { "OK", 6, true } });
    reported.clear();
    EXPECT_TRUE (popup.keyPressed (key (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (popup.keyPressed (key (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (popup.keyPressed (key ('x')));
    EXPECT_TRUE (reported.empty());
}

TEST_F (PopupFixture, MouseHoverAndReleaseOnButtons)
{
    popup.show (NoticePopup::info, "T", "M", { B { "Keep it", 6, false }, B { "Delete", 40, true } });
    const auto bounds = popup.buttonBounds();
    // hover is the button's index in the row, not its action id, and -1 means none.
    popup.mouseMove (mouseOn (popup, bounds[1].getCentre()));
    EXPECT_EQ (popup.hover, 1);
    popup.mouseMove (mouseOn (popup, bounds[0].getTopLeft())); // left and top edges count
    EXPECT_EQ (popup.hover, 0);
    popup.mouseMove (mouseOn (popup, { bounds[0].getRight(), bounds[0].getCentreY() })); // right edge does not
    EXPECT_EQ (popup.hover, -1);

    popup.mouseUp (mouseOn (popup, { 5.0f, 5.0f })); // the dimmed area
    // Inside the card but above the button row, where a release must do nothing either.
    popup.mouseUp (mouseOn (popup, popup.cardBounds().getCentre().translated (0.0f, -60.0f)));
    EXPECT_TRUE (reported.empty());
    // The release alone triggers the button, with no press before it, and reports the id 40 rather
    // than the index 1.
    popup.mouseUp (mouseOn (popup, bounds[1].getCentre()));
    EXPECT_EQ (reported, std::vector<int> { 40 });

    // A new show resets the hover.
    popup.mouseMove (mouseOn (popup, bounds[1].getCentre()));
    popup.show (NoticePopup::info, "T", "M", { B { "OK", 6, true } });
    EXPECT_EQ (popup.hover, -1);
}

TEST_F (PopupFixture, PaintedColours)
{
    // The argument tells whether the mouse is over the button; hovering lightens the fill.
    EXPECT_EQ (NoticePopup::primaryFill (false).getARGB(), 0xffffb452u);
    EXPECT_EQ (NoticePopup::primaryFill (true).getARGB(), 0xffffbc64u);

    popup.show (NoticePopup::problem, "That song didn't load", "Vantoro couldn't open that file.",
                { B { "Keep it", 6, false }, B { "OK", 6, true } });
    const auto bounds = popup.buttonBounds();
    const auto card = popup.cardBounds();
    // The image starts out transparent, so the dimmed surround keeps its own alpha: 0.47 * 255 =
    // 119.85, rounded to 120.
    auto image = paintComponent (popup);
    auto at = [&] (juce::Point<float> p) { return image.getPixelAt ((int) p.x, (int) p.y).getARGB(); };
    // 23 is half the button's height of 46, and 8 pixels in from the left is clear of the label
    // and the rounded corners.
    EXPECT_EQ (at (bounds[1].getTopLeft().translated (8.0f, 23.0f)), 0xffffb452u);
    EXPECT_EQ (at ({ card.getX() + 62.0f - 18.0f, card.getY() + 66.0f }), (juce::uint32) NoticePopup::problemColour);
    // Dimmed surround: black at 0.47 over nothing.
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 120);

    popup.mouseMove (mouseOn (popup, bounds[1].getCentre()));
    // The image is a snapshot, so the hover colour shows only after painting again. The lambda
    // refers to the variable and reads the new picture.
    image = paintComponent (popup);
    EXPECT_EQ (at (bounds[1].getTopLeft().translated (8.0f, 23.0f)), 0xffffbc64u);

    // Kind 0 and 2 discs.
    for (auto [kind, colour] : { std::pair { 0, NoticePopup::doneColour }, std::pair { 2, NoticePopup::infoColour } })
    {
        popup.show (kind, "T", "M", { B { "OK", 6, true } });
        image = paintComponent (popup);
        // The card is measured again after each show, because its height depends on the message.
        const auto c = popup.cardBounds();
        EXPECT_EQ (at ({ c.getX() + 62.0f - 18.0f, c.getY() + 66.0f }), (juce::uint32) colour) << kind;
    }
}
} // namespace
