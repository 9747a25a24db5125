/*
 * Checks UpdateCard without a window: its texts and buttons in each state, its keys and clicks,
 * and how often it builds its panel. The show calls and setStatus change the state, and a counter
 * in onNotYet tells when the user has dismissed the card. Painting goes into images, and
 * panelRenders tells a newly made panel from a reused one.
 */
#include "online/UpdateCard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The component is both the target and the origin of the event, so p is in its own coordinates.
juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST (UpdateCard, StatesKeysAndClicks)
{
    juce::ScopedJuceInitialiser_GUI gui;
    UpdateCard card;
    card.setSize (800, 500);
    int notYet = 0;
    card.onNotYet = [&notYet] { ++notYet; };
    UpdateCheck::Info info;
    info.version = "0.7.0";

    card.showReady (info);
    EXPECT_EQ (card.titleText(), "Vantoro 0.7.0 is ready");
    EXPECT_EQ (card.statusText(), "Downloaded and checked.");
    EXPECT_TRUE (card.installNowButton().isEnabled());
    card.showBusy ("Opening the installer...");
    EXPECT_EQ (card.titleText(), "Vantoro 0.7.0 update");
    EXPECT_FALSE (card.nextTimeButton().isEnabled());
    // Undoes showBusy: the ready title returns and the buttons work again.
    card.setStatus (true, "Ready to install");
    EXPECT_EQ (card.titleText(), "Vantoro 0.7.0 is ready");
    EXPECT_TRUE (card.nextTimeButton().isEnabled());

    // Escape counts only without modifiers; with Shift the key is left for others to handle.
    EXPECT_FALSE (card.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (notYet, 0);
    EXPECT_TRUE (card.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (notYet, 1);

    const auto panel = card.panelBounds();
    card.mouseDown (pressAt (card, panel.getCentre()));
    EXPECT_EQ (notYet, 1);
    // A JUCE rectangle does not contain its right edge, so this point is just outside the panel
    // and dismisses the card, while the press at the centre did not.
    card.mouseDown (pressAt (card, { panel.getRight(), panel.getCentreY() }));
    EXPECT_EQ (notYet, 2);

    int painted = 0;
    juce::Image image (juce::Image::ARGB, 800, 500, true);
    juce::Graphics g (image);
    card.paint (g);
    ++painted;

    // Too narrow for the panel: no width left for the buttons, and nothing breaks.
    card.setSize (90, 300);
    card.resized();
    EXPECT_EQ (card.installNowButton().getWidth(), 0);
    juce::Image small (juce::Image::ARGB, 90, 300, true);
    juce::Graphics gs (small);
    card.paint (gs);
    EXPECT_EQ (painted, 1);
}

TEST (UpdateCard, ThePanelIsMadeOnceWhileTheRoomMovesBeneath)
{
    juce::ScopedJuceInitialiser_GUI gui;
    UpdateCard card;
    card.setSize (1520, 840);
    UpdateCheck::Info info;
    info.version = "0.7.0";
    card.showReady (info);
    for (int frame = 0; frame < 60; ++frame) // two seconds of the room's repaints, a box at a time
    {
        juce::Image window (juce::Image::ARGB, 1520, 840, true, juce::SoftwareImageType());
        juce::Graphics g (window);
        // The clip box moves from (500, 300) in the first frame to (795, 418) in the last, so
        // every paint asks for a different small part. A panel made again for each paint would
        // give 60 renders.
        g.reduceClipRegion ({ 500 + 5 * frame, 300 + 2 * frame, 12, 12 });
        card.paint (g);
    }
    EXPECT_EQ (card.panelRenders, 1);
    card.showBusy ("Opening the installer..."); // a new text: made again
    juce::Image window (juce::Image::ARGB, 1520, 840, true, juce::SoftwareImageType());
    juce::Graphics g (window);
    card.paint (g);
    EXPECT_EQ (card.panelRenders, 2);
}
