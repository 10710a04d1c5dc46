#pragma once
// A private X server (Xvfb) for the start-up benchmark, and a watcher that waits
// for a top-level window with a given title to be mapped on it.
#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

// Starts Xvfb on a free display (-displayfd) and stops it when destroyed.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool IsRunning() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }  // ":N"

private:
    pid_t server_ = -1;
    std::string display_;
};

// A client of the server that hears every top-level window being mapped. It talks
// X through libxcb, loaded at run time (the benchmark links no X library).
class MapWatcher {
public:
    explicit MapWatcher(const std::string& display);
    ~MapWatcher();
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool IsConnected() const;
    // Drops the events heard so far.
    void Forget();
    // Waits until a top-level window titled `title` is mapped; false at the deadline.
    bool WaitForMapped(const std::string& title, std::chrono::steady_clock::time_point deadline);

private:
    struct Xcb;
    std::unique_ptr<Xcb> xcb_;
};
