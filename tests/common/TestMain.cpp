#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// Every test program runs with a message manager on its main thread, as the deliverables do.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    juce::MessageManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
