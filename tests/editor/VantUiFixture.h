#pragma once

// An editor over a real core in a private HOME, with the generated room art; the standalone flag and
// the command line are injected so the standalone-only paths run in a plain test program.
#include "EditorTestSupport.h"
#include "core/ToneState.h"
#include "editor/VantUi.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace vant::test
{
inline juce::File generatedArt() { return juce::File (VANT_BINARY_DIR).getChildFile ("render/ui"); }

// Counts the core's version checks instead of asking the server.
struct CountingUpdateService final : vant::CoreUpdateService
{
    int* starts = nullptr;
    void startCheck() override { ++*starts; }
    void stop() override {}
};

struct EditorFixture : ::testing::Test
{
    TempHome home;
    std::unique_ptr<vant::VantCore> core = std::make_unique<vant::VantCore>();
    std::unique_ptr<VantUi> ui;
    int updateChecks = 0;

    void SetUp() override
    {
        auto service = std::make_unique<CountingUpdateService>();
        service->starts = &updateChecks;
        core->updateService = std::move (service);
    }

    void TearDown() override
    {
        ui.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    static VantUi::Environment environment (bool standalone, const juce::String& commandLine = {})
    {
        VantUi::Environment e;
        e.standaloneApp = standalone;
        e.commandLine = commandLine;
        e.artFolder = generatedArt();
        return e;
    }

    // The standalone program (isPlugin false, standalone application) or the plug-in.
    VantUi& makeStandalone (const juce::String& commandLine = {})
    {
        ui.reset();
        ui = std::make_unique<VantUi> (*core, false, environment (true, commandLine));
        return *ui;
    }
    VantUi& makePlugin()
    {
        ui.reset();
        ui = std::make_unique<VantUi> (*core, true, environment (false));
        return *ui;
    }

    vant::ToneParams& params() { return core->engine.params; }
    juce::File lastXml() const { return vant::ToneState::lastStateFile(); }

    static void runLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
};
} // namespace vant::test
