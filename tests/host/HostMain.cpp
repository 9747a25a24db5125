#include "tests/common/BareDisplay.h"
#include "tests/common/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The host runs its tests with JUCE initialised for GUI use, as a real host has.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    // The editor tests read back the screen: a screen of this program's own keeps other test
    // programs' windows out of the picture (not needed to list the tests).
    std::unique_ptr<vant::test::PrivateDisplay> display;
    if (! testing::GTEST_FLAG (list_tests))
    {
        display = std::make_unique<vant::test::PrivateDisplay>();
        if (! display->usable())
            return 1;
    }
    vant::test::prepareBareDisplay(); // the editor tests show real windows
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
