#pragma once

// Child processes that never outlive the test program: the child asks the kernel for SIGKILL when
// its parent goes (prctl PR_SET_PDEATHSIG) before it runs the program, so a server a fixture started
// dies with the test program however that ends (a failed assertion, a time-out, kill -9). posix_spawn
// cannot set that, hence fork and exec. The kernel ties the child to the thread that forked it: start
// children from the thread that outlives them (the test's main thread).

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vant::test
{
// The program's path: as given when it holds a slash, else the first executable of that name on PATH.
inline std::string findProgram (const std::string& name)
{
    if (name.find ('/') != std::string::npos)
        return name;
    const char* path = std::getenv ("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
        const auto end = dirs.find (':', start);
        const auto dir = dirs.substr (start, end == std::string::npos ? std::string::npos : end - start);
        const auto candidate = (dir.empty() ? std::string (".") : dir) + "/" + name;
        struct stat info {};
        if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Starts args[0] (looked up on PATH) with the given environment ("NAME=value" entries; null: this
// process's), killed when this process ends. keepAs3: a descriptor the child gets as descriptor 3
// (-1 for none). Returns the child's pid, or -1 when the program was not found or fork failed.
inline pid_t spawnTiedChild (const std::vector<std::string>& args, const std::vector<std::string>* environment = nullptr,
                             int keepAs3 = -1)
{
    if (args.empty())
        return -1;
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    const auto program = findProgram (args[0]);
    if (program.empty())
        return -1;
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    char** env = environ;
    if (environment != nullptr)
    {
        for (auto& e : *environment)
            envp.push_back (const_cast<char*> (e.c_str()));
        envp.push_back (nullptr);
        env = envp.data();
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid; // the parent (or -1)

    ::prctl (PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) // the parent ended before the request took hold
        ::_exit (127);
    sigset_t none;
    sigemptyset (&none);
    ::sigprocmask (SIG_SETMASK, &none, nullptr);
    if (keepAs3 >= 0)
    {
        if (keepAs3 != 3)
        {
            ::dup2 (keepAs3, 3);
            ::close (keepAs3);
        }
        else
        {
            ::fcntl (3, F_SETFD, 0); // keep it across exec
        }
    }
    ::execve (program.c_str(), argv.data(), env);
    ::_exit (127);
}

// Whether a process with this pid exists (a zombie counts until its parent reaps it).
inline bool processExists (pid_t pid)
{
    return pid > 0 && (::kill (pid, 0) == 0 || errno == EPERM);
}

// Ends a tied child: SIGTERM, then SIGKILL after graceMs; always reaped.
inline void endTiedChild (pid_t pid, int graceMs = 2000)
{
    if (pid <= 0)
        return;
    ::kill (pid, SIGTERM);
    for (int waited = 0; waited < graceMs; waited += 10)
    {
        if (::waitpid (pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep (10000);
    }
    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
}
} // namespace vant::test
