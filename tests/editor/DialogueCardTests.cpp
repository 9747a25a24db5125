/*
 * Checks the dialogue card's timing, geometry, painting and input at exact moments on a clock that
 * the tests turn by hand. The usual path is open, which gives the card that clock and a host
 * window, then showStep, then at, which puts the card at a chosen second. Bounds can be asked for
 * directly, but pixels need a paint. Order matters: at follows showStep, because show sets the
 * same elapsed time, and the answers' boxes are laid out by painting the typed card.
 */
#include "editor/DialogueCard.h"

#include "tests/editor/OverlayTestSupport.h"

#include <gtest/gtest.h>

using namespace vant::overlaytest;

namespace
{
// A card on the desktop at the editor's size, its clock in the test's hands.
struct CardFixture : ::testing::Test
{
    // Declared before the host that is built around it: members are destroyed in reverse order, so
    // the host goes first, while the card is still alive.
    DialogueCard card;
    ManualClock clock;
    std::unique_ptr<ShowingHost> host;

    // The clock is handed over before the card is put on screen, so no time is read from another
    // source once it shows.
    void open (int w = 1520, int h = 840)
    {
        card.clock = clock.source();
        host = std::make_unique<ShowingHost> (card, w, h);
    }
    void showStep (int step, juce::Rectangle<float> target = {}, int serial = 1, double shown = 0.0)
    {
        card.show (DialogueFlow::stepContent (step), target, serial, shown);
    }
    // Replaces the elapsed time that show set. The card adds the clock's run since shownAt to
    // carriedTime, so with shownAt at the present the elapsed time is exactly this value until the
    // clock advances.
    void at (double seconds) { card.carriedTime = seconds, card.shownAt = clock.ms; }
};

juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }

float brightness (juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3.0f; }
} // namespace

// The curve is slow at first and already past half way at half time; the glide test relies on the
// same 0.557.
TEST (DialogueCardMaths, EasingValues)
{
    EXPECT_NEAR (DialogueCard::ease (0.25), 0.073, 0.001);
    EXPECT_NEAR (DialogueCard::ease (0.5), 0.557, 0.001);
    EXPECT_NEAR (DialogueCard::ease (0.75), 0.940, 0.001);
    EXPECT_NEAR (DialogueCard::ease (0.0), 0.0, 1e-4);
    EXPECT_NEAR (DialogueCard::ease (1.0), 1.0, 1e-4);
}

// The card is centred across and sits 20 px below the middle at full scale: (1520 - 376) / 2 = 572
// and (840 - 150) / 2 + 20 = 365. At half scale the offset halves too: (840 - 75) / 2 + 10 =
// 392.5.
TEST_F (CardFixture, PlainCardGeometryAndScale)
{
    open();
    showStep (1);
    EXPECT_FLOAT_EQ (card.scale(), 1.0f);
    EXPECT_EQ (card.cardBounds (1.0), juce::Rectangle<float> (572, 365, 376, 150));

    card.setSize (760, 840);
    EXPECT_FLOAT_EQ (card.scale(), 0.5f);
    EXPECT_EQ (card.cardBounds (1.0), juce::Rectangle<float> (286, 392.5f, 188, 75));
    // 100 / 1520 would be about 0.07, so this size shows the floor of 0.1.
    card.setSize (100, 80);
    EXPECT_FLOAT_EQ (card.scale(), 0.1f);
}

TEST_F (CardFixture, PaintedCardSitsWhereItsBoundsSay)
{
    open();
    showStep (1);
    // Late enough for the title to be typed, so the paint below also lays out YES and NO.
    at (3.0);
    const auto image = paintComponent (card);
    // Dark card fill inside, nothing outside, the lamp orange on the top edge.
    const auto inside = pixel (image, 580, 380);
    EXPECT_LT (brightness (inside), 40.0f);
    EXPECT_GT (image.getPixelAt (580, 380).getAlpha(), 230);
    EXPECT_EQ (image.getPixelAt (560, 300).getAlpha(), 0) << "above the card's shadow and lamp glow";
    EXPECT_EQ (image.getPixelAt (1000, 440).getAlpha(), 0) << "beside the card";
    const auto lamp = pixel (image, 760, 365);
    EXPECT_GT (lamp.getRed(), 180);
    EXPECT_LT (lamp.getBlue(), 120);
    // The YES and NO were laid out below the body, YES to the left.
    ASSERT_GT (card.answerBounds[0].getWidth(), 0.0f);
    EXPECT_LT (card.answerBounds[0].getRight(), card.answerBounds[1].getX());
    EXPECT_TRUE (card.bounds.contains (card.answerBounds[0]));
    writeRender (paintComponent (card, juce::Colour (0xff2a2f35)), "dialogue-step1.png");

    // Half size: the same card at scale 0.5.
    card.setSize (760, 840);
    // The card now covers x 286 to 474 from y 392.5, so the first pixel lies just inside its left
    // edge and the second well to the left of it.
    const auto small = paintComponent (card);
    EXPECT_GT (small.getPixelAt (295, 400).getAlpha(), 230);
    EXPECT_EQ (small.getPixelAt (200, 480).getAlpha(), 0);
}

// Counts bright pixels in the title's row as a measure of how many letters are drawn. At 0.032 s a
// letter, 0.2 s gives 0.2 / 0.032 = 6 whole letters of 22, so the full title must have well over
// twice that ink.
TEST_F (CardFixture, TitleTypesLetterByLetter)
{
    open();
    showStep (8);
    auto inkIn = [] (const juce::Image& im, juce::Rectangle<int> area) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (brightness (pixel (im, (float) x, (float) y)) > 90.0f)
                    ++n;
        return n;
    };
    const juce::Rectangle<int> titleRow (580, 395, 360, 40);
    at (0.0);
    EXPECT_EQ (inkIn (paintComponent (card), titleRow), 0);
    at (0.2);
    const int partial = inkIn (paintComponent (card), titleRow);
    at (1.5);
    const auto typed = paintComponent (card);
    const int full = inkIn (typed, titleRow);
    EXPECT_GT (partial, 0);
    EXPECT_GT (full, partial * 2) << "a fifth of a second types about 6 of 22 letters";
    writeRender (paintComponent (card, juce::Colour (0xff2a2f35)), "dialogue-step8.png");
}

// The bar starts to shrink when typing ends, at 0.476 s, and lasts 1.8 s. The probe sits at the
// bar's centre, so it stays lit at half length and goes dark only once the bar has run out.
TEST_F (CardFixture, BarRunsDownWhileTheStepWaits)
{
    open();
    showStep (2);
    // Step 2 at scale 1: the bar's row is at y 474.6, centred on x 760.
    auto barAt = [this] (double t) {
        at (t);
        return pixel (paintComponent (card), 760, 475);
    };
    EXPECT_FALSE (card.isTyped());
    EXPECT_GT (barAt (0.40).getRed(), 90) << "full before the title is typed";
    // 0.47 and 0.48 stand on either side of the 0.476 s typing time.
    at (0.47);
    EXPECT_FALSE (card.isTyped());
    at (0.48);
    EXPECT_TRUE (card.isTyped());
    EXPECT_GT (barAt (0.476 + 0.9).getRed(), 90) << "half length still covers the middle";
    EXPECT_LT (barAt (0.476 + 1.81).getRed(), 40) << "empty 1.8 s after typing";
}

// A compact card first glides to its target, then types, then bobs. With the target at the left
// edge, the card stops at x 14 instead of centring on it, and the arrow alone makes up the
// difference.
TEST_F (CardFixture, CompactCardGlidesPointsAndBobs)
{
    open();
    showStep (3, { 30, 500, 40, 60 }, 7); // target centre x = 50
    EXPECT_TRUE (card.moving);
    const auto start = card.fromBounds;
    EXPECT_EQ (start, juce::Rectangle<float> (572, 365, 376, 150)) << "first card glides from the plain spot";
    const auto end = card.cardBounds (0.78);
    EXPECT_FLOAT_EQ (end.getX(), 14.0f);
    EXPECT_FLOAT_EQ (end.getY(), 500.0f - 92.0f - 14.0f);
    // 0.47 s is the midpoint of a glide from 0.16 s to 0.78 s, so the share of the way covered
    // equals ease (0.5), about 0.557. At 0.1 s the card has not yet left its start.
    const auto mid = card.cardBounds (0.47);
    EXPECT_NEAR ((mid.getX() - start.getX()) / (end.getX() - start.getX()), 0.557, 0.002);
    EXPECT_EQ (card.cardBounds (0.1), start);

    // The arrow's tip stays over the target (x = 50) below the card: opaque, where the card's
    // shadow around it is only partly so.
    at (2.0);
    auto image = paintComponent (card);
    // Bounds are taken for the same second as the paint, since the bob can shift the card by some
    // pixels between moments.
    const auto b = card.cardBounds (2.0);
    EXPECT_GT (image.getPixelAt (50, (int) (b.getBottom() + 3)).getAlpha(), 240);
    EXPECT_LT (image.getPixelAt (70, (int) (b.getBottom() + 5)).getAlpha(), 200);

    // Target centre at 20: the tip moves to 14 + 12 = 26.
    showStep (3, { 0, 500, 40, 60 }, 7);
    at (2.0);
    image = paintComponent (card);
    const auto b2 = card.cardBounds (2.0);
    EXPECT_GT (image.getPixelAt (26, (int) (b2.getBottom() + 4)).getAlpha(), 240);
    EXPECT_LT (image.getPixelAt (19, (int) (b2.getBottom() + 4)).getAlpha(), 200);
    writeRender (paintComponent (card, juce::Colour (0xff2a2f35)), "dialogue-step3-compact.png");

    // Bob: up to 5 px higher, a period of 1.7 s after typing.
    const double typed = 0.78 + DialogueCard::titleTypingTime (card.current);
    EXPECT_FLOAT_EQ (card.cardBounds (typed + 0.85).getY(), end.getY() - 5.0f);
    EXPECT_NEAR (card.cardBounds (typed + 1.7).getY(), end.getY(), 1e-3);
}

// Showing a step again under its serial must not restart the glide; a new serial records the old
// content and place as the start of the next change.
TEST_F (CardFixture, SameSerialKeepsAnimationsNewSerialRestarts)
{
    open();
    showStep (3, { 30, 500, 40, 60 }, 4, 0.0);
    clock.advanceSeconds (0.3);
    const auto from = card.fromBounds;
    showStep (3, { 30, 500, 40, 60 }, 4, 0.3);
    EXPECT_TRUE (card.moving);
    EXPECT_EQ (card.fromBounds, from);
    EXPECT_NEAR (card.elapsedSeconds(), 0.3, 1e-9);

    // A new step glides from where the card is now.
    clock.advanceSeconds (2.0);
    // Read before the next show, which replaces the step these bounds are worked out from.
    const auto here = card.cardBounds (card.elapsedSeconds());
    showStep (8, {}, 5, 0.0);
    EXPECT_EQ (card.fromBounds, here);
    EXPECT_EQ (card.previous.title, "Click me");
    EXPECT_FALSE (card.moving);
}

// Stopping the clock keeps the 1.5 s reached so far. The ten seconds that pass meanwhile are not
// counted on restart, so a further 0.25 s gives 1.75.
TEST_F (CardFixture, ClockStandsStillWhileStopped)
{
    open();
    showStep (8, {}, 1, 1.0);
    clock.advanceSeconds (0.5);
    EXPECT_NEAR (card.elapsedSeconds(), 1.5, 1e-9);
    card.setClockRunning (false);
    EXPECT_FALSE (card.isTimerRunning());
    clock.advanceSeconds (10.0);
    EXPECT_NEAR (card.elapsedSeconds(), 1.5, 1e-9);
    card.setClockRunning (true);
    EXPECT_TRUE (card.isTimerRunning());
    clock.advanceSeconds (0.25);
    EXPECT_NEAR (card.elapsedSeconds(), 1.75, 1e-9);
}

// A false return leaves the key for other handlers. The callbacks here only record, so the card
// keeps standing after an answer and can be answered again.
TEST_F (CardFixture, KeysAndMouseActOnlyOnceTyped)
{
    open();
    std::vector<int> answers;
    int closes = 0, restarts = 0;
    card.onAnswer = [&] (int a) { answers.push_back (a); };
    card.onClose = [&] { ++closes; };
    card.onRestart = [&] { ++restarts; };
    showStep (1);
    at (0.2);
    EXPECT_FALSE (card.keyPressed (key (juce::KeyPress::returnKey))) << "not typed: Return is not used";
    EXPECT_FALSE (card.keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_TRUE (answers.empty());
    at (2.0);
    paintComponent (card); // lays out the answers
    EXPECT_TRUE (card.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_TRUE (card.keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (card.selected, 1);
    EXPECT_TRUE (card.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (answers, (std::vector<int> { 0, 1 }));
    EXPECT_FALSE (card.keyPressed (key (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier)));

    // Hover selects, a release on an answer answers.
    card.mouseMove (mouseOn (card, card.answerBounds[0].getCentre()));
    EXPECT_EQ (card.selected, 0);
    // The release answers with the button under the mouse (1), though the hover has just selected
    // 0.
    card.mouseUp (mouseOn (card, card.answerBounds[1].getCentre()));
    EXPECT_EQ (answers.back(), 1);
    // A spot on the card but on neither answer: the count stays at the two Returns and one
    // release.
    card.mouseUp (mouseOn (card, { 600, 380 }));
    EXPECT_EQ (answers.size(), 3u);

    EXPECT_TRUE (card.keyPressed (key (juce::KeyPress::F1Key)));
    EXPECT_TRUE (card.keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (card.keyPressed (key (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (restarts, 1);
    EXPECT_EQ (closes, 1);
}

// The right edge is exclusive: the card spans x 572 up to, but not including, 572 + 376 = 948.
TEST_F (CardFixture, HitTestOnlyOnCardAndNotWhileFading)
{
    open();
    showStep (1);
    at (1.0);
    EXPECT_TRUE (card.hitTest (572, 365)) << "left and top edges count";
    EXPECT_FALSE (card.hitTest (571, 400));
    EXPECT_FALSE (card.hitTest (760, 360)) << "the lamp lets clicks through";
    EXPECT_FALSE (card.hitTest (948, 400));

    int closes = 0;
    card.onClose = [&] { ++closes; };
    card.hide (false);
    EXPECT_FALSE (card.hitTest (700, 400)) << "fading cards ignore clicks";
    // Escape still closes a fading card, and the count of 1 shows that hide did not call onClose
    // itself.
    EXPECT_TRUE (card.keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    // The timer is called by hand because hiding happens in its callback: at 200 ms the card is
    // still visible, at 290 ms the 280 ms fade is over.
    clock.advanceSeconds (0.2);
    card.timerCallback();
    EXPECT_TRUE (card.isVisible());
    clock.advanceSeconds (0.09);
    card.timerCallback();
    EXPECT_FALSE (card.isVisible()) << "hidden 280 ms after the fade began";
    EXPECT_EQ (card.shownSerial, -1);
    EXPECT_LT (card.fadeStart, 0.0);
}
