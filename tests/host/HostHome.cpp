#include "tests/common/TempHome.h"

#include <gtest/gtest.h>

namespace
{
// The plug-in keeps its per-user files under HOME and starts a version check when it is built: every
// host test runs with a fresh HOME whose "online.json" points the site at a closed loopback port.
class HostHome final : public testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<vant::test::TempHome>();
        const auto dataFolder = home->path().getChildFile (".config").getChildFile ("Vantoro");
        dataFolder.createDirectory();
        dataFolder.getChildFile ("online.json").replaceWithText ("{\"siteBaseUrl\": \"https://127.0.0.1:1\"}");
    }
    void TearDown() override { home.reset(); }

private:
    std::unique_ptr<vant::test::TempHome> home;
};

[[maybe_unused]] testing::Environment* const hostHome = testing::AddGlobalTestEnvironment (new HostHome());
} // namespace
