#include "engine/Version.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The desktop program's entry: one window. Later steps fill it with the room.
class VantoroApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return vant::productName(); }
    const juce::String getApplicationVersion() override { return vant::versionText(); }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> (getApplicationName(), juce::Colour (0xff1b1410),
                                                         juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setResizable (true, false);
        window->centreWithSize (1140, 630);
        window->setVisible (true);
    }

    void shutdown() override { window.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION (VantoroApplication)
