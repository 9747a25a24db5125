// The EQ character menu as a guitarist meets it: a right click on the EQ pedal opens the menu at the
// pedal, inside the editor's window, in the editor's dark colours (needs a display: Xvfb).
#include "VantUiFixture.h"
#include "tests/common/MessageLoop.h"

#include "tests/common/MessageLoop.h"

#include <algorithm>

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

// The menu a right click on the EQ pedal opens, read from its window as a screen reader reads it: the
// header and the two characters with the tick on the tone's own, both to be chosen; choosing one
// sets the tone's warm flag, closing the menu leaves it; the pedal's switch is never toggled.
TEST_F (EqMenuWindow, ItemsTicksAndChoicesThroughARightClickOnThePedal)
{
    auto& editor = makePlugin();
    editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor.setTopLeftPosition (40, 40);
    editor.setVisible (true);
    runLoop (300);
    auto& view = *editor.view;
    view.currentView = "pedalboard";
    view.zoom = 1.0f;
    ASSERT_TRUE (view.boardSwitches.count ("eq"));
    const auto pedal = view.boardSwitches["eq"].getCentre().transformedBy (view.fitTransform);
    const bool eqOn = params().eqOn.load();

    struct MenuItem
    {
        juce::String title;
        bool ticked, choosable;
        juce::AccessibilityHandler* handler;
    };
    auto items = [] (juce::Component& menu) {
        std::vector<MenuItem> found;
        auto children = menu.getChildren();
        std::sort (children.begin(), children.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        for (auto* child : children)
            if (auto* h = child->getAccessibilityHandler(); h != nullptr && h->getTitle().isNotEmpty())
                found.push_back ({ h->getTitle(), h->getCurrentState().isChecked(),
                                   h->getActions().contains (juce::AccessibilityActionType::press), h });
        return found;
    };
    // Opens the menu with a right click on the pedal (a loaded machine can take the focus away long
    // enough for the first menu to close at once).
    auto open = [&] () -> juce::Component* {
        juce::Desktop::setMousePosition (view.localPointToGlobal (pedal).roundToInt());
        juce::Component* menu = nullptr;
        for (int tries = 0; tries < 3 && menu == nullptr; ++tries)
        {
            editor.toFront (true);
            view.mouseDown (mouseOn (view, pedal, juce::ModifierKeys::rightButtonModifier));
            view.mouseUp (mouseOn (view, pedal));
            vant::test::pumpUntil ([&] { return (menu = openMenu()) != nullptr; }, 10000);
        }
        return menu;
    };

    struct Case
    {
        bool warmBefore;
        const char* choose; // nullptr: the menu is closed without a choice
        bool warmAfter;
    };
    const Case cases[] = { { false, "Warm - subtle harmonics", true }, { true, "Clean", false }, { true, nullptr, true },
                           { false, "Clean", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choose != nullptr ? c.choose : "closed");
        params().eqWarm = c.warmBefore;
        auto* menu = open();
        ASSERT_NE (menu, nullptr) << "the menu never opened";
        const auto shown = items (*menu);
        ASSERT_EQ (shown.size(), 3u);
        EXPECT_EQ (shown[0].title, "EQ character");
        EXPECT_FALSE (shown[0].choosable);
        EXPECT_EQ (shown[1].title, "Clean");
        EXPECT_EQ (shown[1].ticked, ! c.warmBefore);
        EXPECT_TRUE (shown[1].choosable);
        EXPECT_EQ (shown[2].title, "Warm - subtle harmonics");
        EXPECT_EQ (shown[2].ticked, c.warmBefore);
        EXPECT_TRUE (shown[2].choosable);

        if (c.choose != nullptr)
        {
            for (const auto& item : shown)
                if (item.title == c.choose)
                    item.handler->getActions().invoke (juce::AccessibilityActionType::press);
        }
        else
            juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (vant::test::pumpUntil ([] { return openMenu() == nullptr; }, 20000));
        // The menu's result arrives after its window has gone.
        if (c.choose != nullptr)
            EXPECT_TRUE (vant::test::pumpUntil ([&] { return params().eqWarm.load() == c.warmAfter; }, 20000));
        else
            vant::test::drainMessages(); // a result would have been posted by now
        EXPECT_EQ (params().eqWarm.load(), c.warmAfter);
        EXPECT_EQ (params().eqOn.load(), eqOn);
    }
}
