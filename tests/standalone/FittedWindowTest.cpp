/*
 * Checks how the standalone window chooses, limits and remembers its bounds. The first tests call
 * the plain functions that judge, store and fit a rectangle; the later ones open real windows and
 * see the same rules at work in restoring, resizing and saving. State passes between them through
 * a small XML file in a temporary folder. Real windows need a display, and the save test swaps the
 * clock for one moved by hand, which must be in place before the window is made.
 */
#include "standalone/FittedDocumentWindow.h"
#include "room/UiClock.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

using namespace ZB::StandaloneWindow;

namespace
{
// Opens the base class's folder to the tests, which use it as a plain object and not as a fixture.
struct UniqueTemp : vant::test::ScopedTempFolder
{
    using ScopedTempFolder::ScopedTempFolder;
    const juce::File& folder() const { return dir; }
};

// Reuses one file name, so a call replaces what an earlier case or a closing window left there.
juce::File writeState (const juce::File& folder, const juce::String& text)
{
    auto file = folder.getChildFile ("standalone-window.xml");
    file.replaceWithText (text);
    return file;
}

juce::Rectangle<int> mainUserArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}

juce::Rectangle<int> defaultBoundsOn (juce::Rectangle<int> user)
{
    return { user.getX() + user.getWidth() / 2 - 532, user.getY() + user.getHeight() / 2 - 294, 1064, 588 };
}
} // namespace

TEST (WindowBounds, UsableBoundsTable)
{
    struct Case { int x, y, w, h; bool usable; };
    // The limits themselves are allowed: 3040 by 1680 and a position of 1000000 pass, one more
    // does not. 1520 by 900 is within the size range but has the wrong shape, about 1.69 where
    // 38:21 is 1.81. 1521 by 841 shows that a pixel of rounding is accepted.
    const Case cases[] = {
        { 0, 0, 1520, 840, true },       { 10, 10, 1521, 841, true },     { 0, 0, 38, 21, true },
        { 0, 0, 31, 17, false },        { 0, 0, 32, 18, false },         { 0, 0, 3040, 1680, true },      { 0, 0, 3041, 1681, false },
        { 0, 0, 1520, 900, false },      { 1000000, -1000000, 1520, 840, true },
        { 1000001, 0, 1520, 840, false }, { 0, -1000001, 1520, 840, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isUsableWindowBounds (c.x, c.y, c.w, c.h), c.usable) << c.x << " " << c.y << " " << c.w << "x" << c.h;
}

TEST (WindowBounds, FilesRoundTripAndForeignOnesAreIgnored)
{
    const UniqueTemp temp ("window-bounds");
    const auto file = temp.folder().getChildFile ("standalone-window.xml");
    ASSERT_TRUE (saveWindowBounds (file, { 11, 22, 1521, 841 }));
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n")) << "written with CRLF line ends";
    EXPECT_EQ (loadWindowBounds (file), juce::Rectangle<int> (11, 22, 1521, 841));

    EXPECT_FALSE (saveWindowBounds (file, { 0, 0, 3041, 1680 })) << "unusable bounds are never written";
    EXPECT_EQ (loadWindowBounds (file), juce::Rectangle<int> (11, 22, 1521, 841)) << "the file kept the last usable";

    // Too wide, too far away, the wrong element name, and no XML. Each must give no bounds at all
    // and not a corrected rectangle.
    const char* foreign[] = {
        "<StandaloneWindow x=\"0\" y=\"0\" width=\"3041\" height=\"1680\"/>",
        "<StandaloneWindow x=\"1000001\" y=\"0\" width=\"1520\" height=\"840\"/>",
        "<PluginWindow x=\"0\" y=\"0\" width=\"1520\" height=\"840\"/>",
        "not xml at all",
    };
    for (auto* text : foreign)
        EXPECT_FALSE (loadWindowBounds (writeState (temp.folder(), text)).has_value()) << text;
}

TEST (WindowBounds, DisplayLimitsAndFitting)
{
    const juce::Rectangle<int> user (0, 0, 1920, 1080);
    // 80 % of 1920 is 1536, and 1536 * 21 / 38 = 848.8 is cut to 848. With the frame below, the
    // height decides: 864 - 34 = 830, and 830 * 38 / 21 = 1501.9 is cut to 1501.
    EXPECT_EQ (maximumContentSize (user, {}), juce::Point<int> (1536, 848));
    // A frame counts against the 80 %.
    EXPECT_EQ (maximumContentSize (user, { 30, 4, 4, 4 }), juce::Point<int> (1501, 830));

    // Too big: shrunk to the limit keeping its own ratio; half off the screen: pulled 8 px inside.
    EXPECT_EQ (fitWindowBounds ({ 100, 100, 3040, 1680 }, user, {}), juce::Rectangle<int> (100, 100, 1534, 848));
    // The far edges keep 8 px too: 1920 - 8 - 1064 = 848 and 1080 - 8 - 588 = 484.
    EXPECT_EQ (fitWindowBounds ({ 1500, 900, 1064, 588 }, user, {}), juce::Rectangle<int> (848, 484, 1064, 588));
    // Both coordinates rise to the margin of 8. With the frame below they become 8 + 2 = 10 and 8
    // + 30 = 38, since the margin is measured from the frame. In the offset work area the limit is
    // 1024 by 565, and keeping the window's ratio at height 565 gives a width of 1022.
    EXPECT_EQ (fitWindowBounds ({ -600, -50, 1064, 588 }, user, {}), juce::Rectangle<int> (8, 8, 1064, 588));
    // With a frame the outer edge keeps the margin.
    EXPECT_EQ (fitWindowBounds ({ -600, -50, 1064, 588 }, user, { 30, 2, 2, 2 }), juce::Rectangle<int> (10, 38, 1064, 588));
    // A work area offset from the origin.
    EXPECT_EQ (fitWindowBounds ({ 0, 0, 1064, 588 }, { 1920, 0, 1280, 1024 }, {}),
               juce::Rectangle<int> (1928, 8, 1022, 565));
}

// A real window under the virtual display: restored bounds, the default, the size limits and the save
// timing.
TEST (FittedWindow, RestoresUsableBoundsElseOpensCentredByDefault)
{
    const UniqueTemp temp ("fitted-window");
    const auto user = mainUserArea();
    ASSERT_GE (user.getWidth(), 1900) << "run under a 1920 x 1080 virtual display";

    {
        // These bounds fit within 80 % of a 1920 x 1080 area, 1536 by 848, so they come back
        // unchanged.
        const auto file = writeState (temp.folder(), "<StandaloneWindow x=\"40\" y=\"30\" width=\"1521\" height=\"841\"/>");
        FittedDocumentWindow window ("Vantoro", file);
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (40, 30, 1521, 841));
    }
    // The last entry's numbers are usable, so its element name alone must make the window fall
    // back to the default size.
    for (auto* text : { "<StandaloneWindow x=\"0\" y=\"0\" width=\"3041\" height=\"1680\"/>",
                        "<StandaloneWindow x=\"1000001\" y=\"0\" width=\"1520\" height=\"840\"/>",
                        "<PluginWindow x=\"40\" y=\"30\" width=\"1520\" height=\"840\"/>" })
    {
        FittedDocumentWindow window ("Vantoro", writeState (temp.folder(), text));
        EXPECT_EQ (window.getBounds().getWidth(), 1064) << text;
        EXPECT_EQ (window.getBounds().getHeight(), 588) << text;
    }
}

TEST (FittedWindow, SizeLimitsFollowTheWorkArea)
{
    const UniqueTemp temp ("fitted-window");
    FittedDocumentWindow window ("Vantoro", temp.folder().getChildFile ("w.xml"));
    // Passing the work area in keeps the expected numbers independent of the display the test runs
    // on.
    window.applyDisplayLimits ({ 0, 0, 1920, 1080 }, {});
    auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMaximumWidth(), 1536);
    EXPECT_EQ (limits->getMaximumHeight(), 848);
    // 570 by 315 is exactly 38:21, so the smallest size agrees with the fixed aspect ratio.
    EXPECT_EQ (limits->getMinimumWidth(), 570);
    EXPECT_EQ (limits->getMinimumHeight(), 315);
    EXPECT_NEAR (limits->getFixedAspectRatio(), 38.0 / 21.0, 1e-12);

    // A drag far off the display is pulled back inside at the next refit.
    window.setBounds (-900, 200, 1064, 588);
    window.refitToDisplay();
    // The frame's left border is taken off because the margin applies to the outer edge. The refit
    // uses the real display, not the area passed in above.
    EXPECT_GE (window.getX() - window.frameBorder().getLeft(), mainUserArea().getX() + 8);
}

TEST (FittedWindow, SavesAfterTheLastChangeAndAtExit)
{
    const UniqueTemp temp ("fitted-window");
    const auto file = temp.folder().getChildFile ("standalone-window.xml");
    // Time stands still unless advance() is called, so 749 and 750 ms can be told apart exactly.
    // The window's tick still runs in real time, which is why the test pumps messages while it
    // waits. Declared outside the block, the clock outlives the window.
    ZB::UiClock::ManualClock clock; // the save waits on the user interface's clock
    {
        FittedDocumentWindow window ("Vantoro", file);
        window.setVisible (true);
        // The window's own 500 ms tick writes the file once 750 ms have passed since the start.
        vant::test::drainMessages();
        window.tickBounds();
        EXPECT_FALSE (file.existsAsFile()) << "not before 750 ms";
        clock.advance (750.0);
        ASSERT_TRUE (vant::test::pumpUntil ([&] { return file.existsAsFile(); }, 20000)) << "every start writes the file once";

        window.setBounds (120, 140, 1064, 588);
        // Drained before the clock moves, so that a late report of the move cannot restart the
        // wait partway through.
        vant::test::drainMessages(); // what the display says of the move
        clock.advance (749.0);
        window.tickBounds();
        // The file still holds the bounds written at the start, so it must differ from the
        // window's new ones.
        EXPECT_NE (loadWindowBounds (file), window.getBounds()) << "not before 750 ms";
        clock.advance (1.0);
        EXPECT_TRUE (vant::test::pumpUntil ([&] { return loadWindowBounds (file) == window.getBounds(); }, 20000))
            << "saved at the first tick 750 ms after the move";
        EXPECT_EQ (loadWindowBounds (file), window.getBounds());

        // The clock is not advanced again, so this last move can reach the file only through the
        // window's destruction.
        window.setBounds (200, 210, 1064, 588);
    }
    EXPECT_EQ (loadWindowBounds (file), juce::Rectangle<int> (200, 210, 1064, 588)) << "the destructor saves";
}
