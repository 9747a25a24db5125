// Building and destroying the editor over one core, again and again: nothing stays behind.
#include "VantUiFixture.h"
#include "tests/common/MessageLoop.h"

namespace
{
using namespace vant;
using namespace vant::test;

int threadCount()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

using Teardown = EditorFixture;

TEST_F (Teardown, TwentyEditorsOverOneCoreLeaveNothingBehind)
{
    makePlugin(); // the first one starts the core's sound and JUCE's shared threads
    ui.reset();
    runLoop (300);
    const int threads = threadCount();
    const int desktop = juce::Desktop::getInstance().getNumComponents();

    for (int round = 0; round < 20; ++round)
    {
        auto& editor = round % 2 == 0 ? makePlugin() : makeStandalone();
        juce::WeakReference<VantUi> weakEditor (&editor);
        juce::WeakReference<VantView> weakRoom (editor.view.get());
        editor.timerCallback();
        editor.showMonoTrackNotice();
        params().delayHold = true;
        core->tuner.active = true;
        ui.reset();
        EXPECT_EQ (weakEditor.get(), nullptr);
        EXPECT_EQ (weakRoom.get(), nullptr);
        EXPECT_EQ (core->onUpdateInfo, nullptr); // the core calls nothing of a gone editor
        EXPECT_FALSE (params().delayHold);
        EXPECT_FALSE (core->tuner.active.load());
    }
    // Threads that were told to end may take a moment to go on a loaded machine.
    vant::test::pumpUntil ([&] { return threadCount() == threads; }, 20000);
    EXPECT_EQ (threadCount(), threads);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktop);
}
} // namespace
