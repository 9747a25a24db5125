/*
 * Gives both window calls empty bodies, so callers need no platform check.
 */
#include "platform/WindowManager.h"

namespace vant::platform
{
void useDarkTitleBar (void*) {}
void raiseAboveOtherPrograms (void*) {}
} // namespace vant::platform
