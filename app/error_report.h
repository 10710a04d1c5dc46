#pragma once
// The application's error report, and the guard every event handler runs under.
#include <functional>
#include <optional>
#include <string>
#include <utility>

// A modal box titled "Orlavo" with the error icon, the message (with the full-stop
// rule) and one OK button.
void ShowErrorReport(const std::string& message);

// Runs handler; the message of the failure that ended it, if one did. Reports nothing.
std::optional<std::string> FailureOf(const std::function<void()>& handler);

// Runs handler; a failure ends it and goes to the error report. Nothing unwinds
// into the event loop.
void RunGuarded(const std::function<void()>& handler);

template <class Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)] { RunGuarded(handler); };
}
