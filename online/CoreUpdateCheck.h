#pragma once

#include "core/VantCore.h"
#include "online/UpdateCheck.h"

namespace UpdateCheck
{
// The version check a core runs: starts a request unless one is running and stores each record it
// receives into VantCore::latestUpdate, then tells VantCore::onUpdateInfo. Message thread only.
class CoreService final : public vant::CoreUpdateService
{
public:
    explicit CoreService (vant::VantCore& owner) : core (owner) {}
    ~CoreService() override { stop(); }

    void startCheck() override;
    void stop() override { updateRequest.reset(); }

    std::unique_ptr<ZB::BackgroundRequest<Info>> updateRequest; // the last check's request

private:
    vant::VantCore& core;
};

// Gives the core its version check; the deliverables call it right after building the core.
void installInto (vant::VantCore& core);
} // namespace UpdateCheck
