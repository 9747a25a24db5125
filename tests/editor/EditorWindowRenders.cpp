// The editor over a core in a real window (needs a display: the tests run under Xvfb), with
// screenshots for a person to look at in <build>/editor-renders/, and pixel checks where things are.
#include "VantUiFixture.h"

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
} // namespace
