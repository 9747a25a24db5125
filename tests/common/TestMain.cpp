#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// A test program may define this to prepare its process while it still has one thread (for example
// to enter a private mount namespace); it runs before anything else.
extern "C" void vantTestProcessSetUp() __attribute__ ((weak));

// Every test program runs with a message manager on its main thread, as the deliverables do.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    if (vantTestProcessSetUp != nullptr)
        vantTestProcessSetUp();
    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    juce::MessageManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
