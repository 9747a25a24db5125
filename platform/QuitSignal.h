#pragma once

// The desktop's way of asking a program to quit on Linux: SIGTERM (session end, a process manager),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (its terminal closed). The handlers only set a flag, which
// is all a signal handler may safely do; the program polls it on its message thread and quits the way
// its close button does.
namespace vant::platform
{
void catchQuitSignals();
bool quitSignalArrived();
} // namespace vant::platform
