// The editor over a core in a real window (needs a display: the tests run under Xvfb), with
// screenshots for a person to look at in <build>/editor-renders/, and pixel checks where things are.
#include "VantUiFixture.h"
#include "tests/common/MessageLoop.h"

namespace
{
using namespace vant;
using namespace vant::test;

juce::File rendersFolder()
{
    auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("editor-renders");
    folder.createDirectory();
    return folder;
}

void writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = rendersFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

float brightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 4)
        for (int x = area.getX(); x < area.getRight(); x += 4, ++n)
            sum += image.getPixelAt (x, y).getBrightness();
    return n > 0 ? (float) (sum / n) : 0.0f;
}

struct EditorWindow : EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
    }

    // The editor on the desktop, lit and settled (the room's own 16 ms timer fades it in).
    VantUi& show (const juce::String& commandLine = {})
    {
        ToneState::lastStateFile().getSiblingFile ("first-light-on").create();
        auto& editor = makeStandalone (commandLine);
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setTopLeftPosition (20, 20);
        editor.setVisible (true);
        runLoop (2500);
        // A loaded machine (the sanitizer build) runs the 16 ms timer slower, so the fade-in can
        // outlast the wait; the checks compare against a fully lit room.
        vant::test::pumpUntil ([&] {
            return editor.view->fadeIn >= 1.0f && std::abs (editor.view->lightLevel - 1.0f) < 0.001f;
        });
        return editor;
    }

    static juce::Image shot (VantUi& editor) { return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); }
};

TEST_F (EditorWindow, RoomCloseUpNotesAndCards)
{
    auto& editor = show();
    ASSERT_TRUE (editor.isShowing());
    ASSERT_NE (editor.getPeer(), nullptr);
    EXPECT_TRUE (editor.view->isTimerRunning()); // the room runs while it is on screen
    EXPECT_EQ (editor.view->getBounds(), juce::Rectangle<int> (0, 0, 1520, 840));

    const auto room = shot (editor);
    writePng (room, "room.png");
    EXPECT_GT (brightness (room, { 300, 200, 900, 400 }), 0.08f); // the lit room, not the editor's black
    // The control strip at the bottom left draws its buttons.
    EXPECT_GT (brightness (room, { 0, 790, 560, 50 }), 0.03f);

    editor.view->currentView = "amp";
    editor.view->zoom = 1.0f;
    runLoop (400);
    // The close-up's art loads on the room's workers (a loaded machine is slow at it).
    vant::test::pumpUntil ([&] {
        for (const auto& file : editor.view->artFilesForView ("amp"))
            if (! editor.view->artLoader->isDone (file))
                return false;
        return true;
    });
    const auto closeUp = shot (editor);
    writePng (closeUp, "closeup_amp.png");
    EXPECT_GT (brightness (closeUp, { 300, 200, 900, 400 }), 0.05f);
    int differing = 0;
    for (int y = 100; y < 700; y += 25)
        for (int x = 100; x < 1400; x += 25)
            differing += closeUp.getPixelAt (x, y) != room.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 500);
    editor.view->currentView.clear();
    editor.view->zoom = 0.0f;

    editor.setStatus ("No input signal - check the cable. The meter stays dark");
    runLoop (300);
    const auto beforeCard = shot (editor);
    writePng (beforeCard, "status_note.png");
    EXPECT_EQ (editor.noteShown.headline, "No input signal");

    editor.confirmDeleteTake (3);
    runLoop (200);
    const auto card = shot (editor);
    writePng (card, "message_card.png");
    const auto buttons = editor.popup.buttonBounds();
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (card.getPixelAt ((int) buttons[1].getX() + 8, (int) buttons[1].getCentreY()).getARGB(), 0xffffb452u);
    // The room around the card is dimmed to about half.
    const juce::Rectangle<int> corner (40, 40, 200, 120);
    EXPECT_LT (brightness (card, corner), 0.65f * brightness (beforeCard, corner));
    EXPECT_GT (brightness (card, corner), 0.35f * brightness (beforeCard, corner));
    editor.handlePopupAction (6);
}

TEST_F (EditorWindow, UpdatedNoteAndCard)
{
    auto& editor = show ("--updated");
    editor.setStatus ({}); // as the standalone status line does every tick
    runLoop (200);
    const auto image = shot (editor);
    writePng (image, "updated.png");
    EXPECT_EQ (editor.noteShown.headline, "updated");
    ASSERT_TRUE (editor.popup.isVisible());
    const auto card = editor.popup.cardBounds();
    EXPECT_EQ (image.getPixelAt ((int) card.getX() + 62 - 18, (int) card.getY() + 66).getARGB(),
               (juce::uint32) NoticePopup::doneColour);
}

// The update flow as a guitarist meets it: the yellow note on the wall, the note read close, the
// "Update available" card and the update card offering the download.
TEST_F (EditorWindow, UpdateNoteAndCards)
{
    auto& editor = show();
    const auto before = shot (editor);
    UpdateCheck::Info info;
    info.version = "0.7.0";
    info.download = "https://example.invalid/setup.exe";
    info.sha256 = juce::String::repeatedString ("ab", 32);
    info.notes = "A warmer spring reverb and a faster tuner.";
    core->latestUpdate = info;
    core->onUpdateInfo (info);
    ASSERT_TRUE (editor.popup.isVisible());
    runLoop (300);
    writePng (shot (editor), "update_available.png");
    editor.handlePopupAction (7);
    runLoop (300);

    const auto wall = shot (editor);
    writePng (wall, "update_note.png");
    SceneQuad q;
    ASSERT_TRUE (editor.view->roomNoteQuad (q));
    EXPECT_EQ (editor.view->note.colour, 0);
    // The yellow note's paper: red and green well above blue where the wall showed before.
    const auto centre = ((q.p0 + q.p2) / 2.0f).roundToInt();
    const auto c = wall.getPixelAt (centre.x, centre.y);
    EXPECT_GT ((int) c.getRed(), (int) c.getBlue() + 30) << c.toDisplayString (false);
    EXPECT_GT ((int) c.getGreen(), (int) c.getBlue() + 20) << c.toDisplayString (false);
    EXPECT_NE (c, before.getPixelAt (centre.x, centre.y));

    editor.view->currentView = editor.view->noteViewName();
    editor.view->zoom = 1.0f;
    runLoop (400);
    writePng (shot (editor), "update_note_open.png");
    editor.view->currentView.clear();
    editor.view->zoom = 0.0f;

    runLoop (200);
    const auto beforeCard = shot (editor);
    editor.updateInfo = info;
    editor.updateCard.showReady (info);
    // The card's dimming layer over the room (a slow, loaded machine may take a few frames).
    juce::Image card;
    const juce::Rectangle<int> corner (40, 40, 200, 120);
    vant::test::pumpUntil ([&] {
        card = shot (editor);
        return brightness (card, corner) < brightness (beforeCard, corner);
    });
    writePng (card, "update_card.png");
    const auto panel = editor.updateCard.panelBounds().toNearestInt();
    EXPECT_LT (brightness (card, corner), brightness (beforeCard, corner));
    EXPECT_GT (brightness (card, panel.reduced (20)), 0.0f);
}
} // namespace
