#include "tests/common/BareDisplay.h"
#include "tests/common/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// The host runs its tests with JUCE initialised for GUI use, as a real host has.
int main (int argc, char** argv)
{
    // The editor tests read back the screen: a screen of this program's own keeps other test
    // programs' windows out of the picture.
    const vant::test::PrivateDisplay display;
    vant::test::prepareBareDisplay(); // the editor tests show real windows
    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
