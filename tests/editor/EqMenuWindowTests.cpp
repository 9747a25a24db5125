// The EQ character menu as a guitarist meets it: a right click on the EQ pedal opens the menu at the
// pedal, inside the editor's window, in the editor's dark colours (needs a display: Xvfb).
#include "VantUiFixture.h"
#include "tests/common/MessageLoop.h"

namespace
{
using namespace vant::test;

struct EqMenuWindow : EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runLoop (100);
        EditorFixture::TearDown();
    }

    // The open pop-up menu's window (JUCE names it "menu"), or null.
    static juce::Component* openMenu()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible() && c->getName() == "menu")
                return c;
        return nullptr;
    }
};
} // namespace

TEST_F (EqMenuWindow, OpensAtThePressedPedalInTheEditorsColours)
{
    auto& editor = makeStandalone();
    editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor.setTopLeftPosition (40, 40);
    editor.setVisible (true);
    editor.toFront (true); // a menu of a process without focus closes at once
    runLoop (300);

    // The mouse rests on the EQ pedal, about the middle of the board (view pixels).
    const auto window = editor.getScreenBounds();
    const auto pedal = window.getPosition() + juce::Point<int> (window.getWidth() * 56 / 100, window.getHeight() * 86 / 100);
    juce::Desktop::setMousePosition (pedal);
    runLoop (100);

    // A loaded machine can take the focus away long enough for the first menu to close at once.
    juce::Component* menu = nullptr;
    for (int tries = 0; tries < 3 && menu == nullptr; ++tries)
    {
        editor.toFront (true);
        editor.showEqCharacterMenu();
        vant::test::pumpUntil ([&] { return (menu = openMenu()) != nullptr; }, 10000);
    }
    ASSERT_NE (menu, nullptr) << "the menu never opened";

    const auto shown = menu->getScreenBounds();
    EXPECT_TRUE (window.contains (shown.getPosition())) << "menu at " << shown.toString() << ", window " << window.toString();
    EXPECT_LT (shown.getPosition().getDistanceFrom (pedal), 40) << "menu at " << shown.toString() << ", pedal " << pedal.toString();
    EXPECT_EQ (menu->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff17151a));
}
