/*
 * Runs the version check through a background request whose callback writes into the core on the
 * message thread.
 */
#include "online/CoreUpdateCheck.h"

#include "engine/Version.h"
#include "online/SiteSettings.h"

namespace UpdateCheck
{
void CoreService::startCheck()
{
    if (updateRequest != nullptr && updateRequest->isBusy())
        return;
    // Assigning here destroys the previous request, which has finished by now.
    updateRequest = startRequest (siteBaseUrl(), vant::versionText(), [this] (Info info) {
        core.latestUpdate = info;
        if (core.onUpdateInfo)
            core.onUpdateInfo (info);
    });
}

void installInto (vant::VantCore& core) { core.updateService = std::make_unique<CoreService> (core); }
} // namespace UpdateCheck
