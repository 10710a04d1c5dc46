#pragma once
// Programs the screen-level benchmarks start: the viewer, its peers, a window
// manager. Each runs in a process group of its own, so stopping it stops what it
// started too.
#include <string>
#include <sys/types.h>
#include <vector>

// This benchmark program's own path, and the viewer's beside it.
std::string OwnPath();
std::string ViewerPath();

// The full path of a program found on PATH, empty when there is none.
std::string FindOnPath(const std::string& program);

// The environment with these "NAME=value" settings (replacing what it had) and
// without the variables named in `removed`.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings,
                                         const std::vector<std::string>& removed = {});

// Starts arguments[0] (searched on PATH) in `folder` with its output thrown away;
// -1 when it cannot be started.
pid_t Launch(std::vector<std::string> arguments, const std::string& folder, std::vector<std::string> environment);

// Ends the child's process group (SIGTERM, SIGKILL after a grace period) and
// reaps the child.
void Stop(pid_t child);

// A started child, stopped when this goes out of scope.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(std::vector<std::string> arguments, const std::string& folder, std::vector<std::string> environment)
        : pid_(Launch(std::move(arguments), folder, std::move(environment)))
    {
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsRunning() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    void Stop()
    {
        if (pid_ > 0)
            ::Stop(pid_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};
