/*
 * Turns three signals into one flag that is never cleared, so repeated signals count once.
 */
#include "platform/QuitSignal.h"

#include <csignal>
#include <initializer_list>

namespace vant::platform
{
namespace
{
volatile std::sig_atomic_t quitAsked = 0;

extern "C" void noteQuitSignal (int)
{
    quitAsked = 1;
}
} // namespace

void catchQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset (&action.sa_mask);
    // Restarts an interrupted read or write instead of failing it with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : { SIGTERM, SIGINT, SIGHUP })
        sigaction (sig, &action, nullptr);
}

bool quitSignalArrived()
{
    return quitAsked != 0;
}
} // namespace vant::platform
