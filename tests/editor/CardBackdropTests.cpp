// A card in front of the moving room is made once when it shows: the room repainting small boxes
// beneath it (a mote drifting, a lamp changing) repaints those boxes of the card from its picture, with
// the pixels a whole paint of the card gives there, and a change of what the card shows makes it again.
#include "EditorTestSupport.h"
#include "editor/DialogueCard.h"
#include "editor/NoticePopup.h"

#include "tests/common/RepaintRecorder.h"
#include "tests/editor/OverlayTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vant::overlaytest::paintComponent;

// The component painted whole, and painted again box by box (small boxes spread over it, as the room
// beneath asks for them) into a picture of something else: the boxes hold the whole paint's pixels.
template <typename Paint>
void expectBoxesMatchTheWholePaint (juce::Component& c, Paint&& paint)
{
    juce::Image whole (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (whole);
        g.fillAll (juce::Colour (0xff303840));
        paint (g);
    }
    juce::Image boxes (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::RectangleList<int> areas;
    for (int y = 7; y < c.getHeight(); y += 61)
        for (int x = 11; x < c.getWidth(); x += 97)
            areas.add ({ x, y, 9, 9 });
    {
        juce::Graphics g (boxes);
        g.fillAll (juce::Colours::magenta);
        g.reduceClipRegion (areas);
        g.fillAll (juce::Colour (0xff303840));
        paint (g);
    }
    int differing = 0;
    for (const auto& r : areas)
        for (int y = r.getY(); y < juce::jmin (r.getBottom(), c.getHeight()); ++y)
            for (int x = r.getX(); x < juce::jmin (r.getRight(), c.getWidth()); ++x)
            {
                const auto p = whole.getPixelAt (x, y), q = boxes.getPixelAt (x, y);
                const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()));
                differing += d > 1 ? 1 : 0;
            }
    EXPECT_EQ (differing, 0);
}

TEST (CardBackdrop, TheNoticeCardIsMadeOnceWhileTheRoomMovesBeneath)
{
    NoticePopup popup;
    popup.setSize (1520, 840);
    popup.show (NoticePopup::problem, "Audio problem", "The audio device stopped. Vantoro is trying it again.",
                { { "Audio settings", 1, true }, { "Close", 2, false } });
    expectBoxesMatchTheWholePaint (popup, [&] (juce::Graphics& g) { popup.paint (g); });
    const int made = popup.cardPicture.renders;
    EXPECT_EQ (made, 1);
    for (int frame = 0; frame < 60; ++frame) // two seconds of the room's repaints under the card
    {
        juce::Image window (juce::Image::ARGB, 1520, 840, true, juce::SoftwareImageType());
        juce::Graphics g (window);
        g.reduceClipRegion ({ 300 + 7 * frame, 280 + 3 * frame, 12, 12 });
        popup.paint (g);
    }
    EXPECT_EQ (popup.cardPicture.renders, made);

    popup.hover = 0; // the mouse over a button: the card is made again, once
    paintComponent (popup);
    paintComponent (popup);
    EXPECT_EQ (popup.cardPicture.renders, made + 1);
}

// The first question on a card that is typed and stands: only its marker still moves.
struct StandingCard
{
    StandingCard()
    {
        card.clock = clock.source();
        card.show (DialogueFlow::stepContent (1), {}, 1, 0.0);
        card.carriedTime = 3.0;
        card.shownAt = clock.ms;
    }
    vant::overlaytest::ManualClock clock;
    DialogueCard card;
    vant::overlaytest::ShowingHost host { card, 1520, 840 };
};

TEST (CardBackdrop, AStandingDialogueCardIsMadeOnceAndOnlyItsMarkerMoves)
{
    StandingCard standing;
    auto& clock = standing.clock;
    auto& card = standing.card;
    ASSERT_TRUE (card.stands (card.elapsedSeconds()));
    expectBoxesMatchTheWholePaint (card, [&] (juce::Graphics& g) { card.paint (g); });
    const int made = card.picture.renders;
    EXPECT_EQ (made, 1);
    const auto whole = card.getLocalBounds();
    for (int frame = 0; frame < 60; ++frame)
    {
        clock.advanceSeconds (1.0 / 30.0);
        // The tick asks for the swaying marker's box only, a small part of the card.
        const auto area = card.changingArea (card.elapsedSeconds());
        EXPECT_LT (area.getWidth() * area.getHeight(), whole.getWidth() * whole.getHeight() / 200);
        paintComponent (card);
    }
    EXPECT_EQ (card.picture.renders, made);
}

// The room's repaint ticks drive a standing card's marker, so it is repainted in the room's paints and
// not in paints of its own: while they come, the card's own timer asks for nothing and only watches;
// when they stop, the card's timer takes over at its frame rate.
TEST (CardBackdrop, TheRoomsTicksDriveTheCardsMarkerAndItsOwnTimerTakesOverWhenTheyStop)
{
    StandingCard standing;
    auto& clock = standing.clock;
    auto& card = standing.card;
    ASSERT_TRUE (card.isTimerRunning());
    paintComponent (card); // lays out the answers the marker sways beside
    auto* recorder = new vant::test::RepaintRecorder (card); // the card owns it

    for (int frame = 0; frame < 30; ++frame) // a second of room ticks (32 ms), the card's timer between them
    {
        clock.advanceSeconds (0.016);
        const auto expected = card.changingArea (card.elapsedSeconds());
        ASSERT_FALSE (expected.isEmpty());
        card.roomTick();
        const auto asked = recorder->take();
        EXPECT_TRUE (asked.containsRectangle (expected)) << frame;
        clock.advanceSeconds (0.016);
        card.timerCallback();
        EXPECT_TRUE (recorder->take().isEmpty()) << frame;
    }
    EXPECT_EQ (card.getTimerInterval(), DialogueCard::watchMs);

    // No room tick for longer than the card waits: its own timer moves the marker at the frame rate.
    clock.advanceSeconds (DialogueCard::roomTickStaleMs / 1000.0 + 0.001);
    card.timerCallback();
    EXPECT_FALSE (recorder->take().isEmpty());
    EXPECT_EQ (card.getTimerInterval(), DialogueCard::frameMs);

    // A card whose clock stands still (the window closed) is not moved by room ticks.
    card.setClockRunning (false);
    clock.advanceSeconds (0.032);
    card.roomTick();
    EXPECT_TRUE (recorder->take().isEmpty());
}
} // namespace
