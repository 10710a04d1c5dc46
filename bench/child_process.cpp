/*
 * Starts programs in process groups of their own, stops them, and prepares the paths and
 * environments they start with. Launch makes the child the leader of a new group, so its pid is
 * also the group's id. Stop depends on that: it signals the negative pid to reach the whole group,
 * then reaps the child.
 */
#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr auto kStopGrace = std::chrono::seconds(5);

// Whether the child has ended, left unreaped so that its group id stays its own.
bool Ended(pid_t child)
{
    // Zeroed because waitid with WNOHANG returns 0 for a child still running and leaves si_pid at
    // 0. An error other than EINTR counts as ended, so Stop doesn't wait out its grace period.
    siginfo_t info{};
    int got;
    while ((got = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 && errno == EINTR) {
    }
    return got < 0 || info.si_pid == child;
}

}  // namespace

std::string OwnPath()
{
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the returned length bounds the string.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
}

std::string ViewerPath()
{
    const std::string self = OwnPath();
    // Keeps the slash: "/opt/b/orlavo_bench" gives "/opt/b/orlavo". With no slash, npos + 1 wraps
    // to 0 and the bare name remains.
    return self.substr(0, self.rfind('/') + 1) + "orlavo";
}

std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // For "/usr/bin:/bin" the first end is 8 and start moves to 9; the next end is the length, 13,
    // and start 14 ends the loop. Empty entries are skipped.
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings,
                                         const std::vector<std::string>& removed)
{
    const auto nameOf = [](const std::string& variable) { return variable.substr(0, variable.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        bool dropped = false;
        for (const std::string& setting : settings)
            dropped = dropped || nameOf(setting) == nameOf(variable);
        for (const std::string& name : removed)
            dropped = dropped || name == nameOf(variable);
        if (!dropped)
            result.push_back(variable);
    }
    // Added after the inherited variables of the same names were dropped, so old and new values
    // never stand side by side.
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

pid_t Launch(std::vector<std::string> arguments, const std::string& folder, std::vector<std::string> environment)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered by the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    // These pointers lead into the by-value parameters, which outlive the spawn call.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    // Returns an error number rather than setting errno, so 0 is the only success.
    const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

void Stop(pid_t child)
{
    kill(-child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (!Ended(child) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(-child, SIGKILL);  // the child if it is still there, and whatever it left in its group
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}
