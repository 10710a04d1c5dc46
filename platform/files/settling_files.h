#pragma once
// Files being written: each is settled once no write was heard of it for the
// settle time. Only files heard of recently are kept.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <string>

class SettlingFiles : public QObject {
public:
    explicit SettlingFiles(std::chrono::milliseconds settleTime, QObject* parent = nullptr);

    // A write to path was heard: its settle time starts again.
    void Heard(const std::string& path);
    // Forgets every file.
    void Clear();

    // Called once for each file when its settle time has passed. It must not throw.
    std::function<void(const std::string& path)> OnSettled;

private:
    void Settle();

    std::chrono::milliseconds settleTime_;
    std::map<std::string, std::chrono::steady_clock::time_point> lastHeard_;
    QTimer timer_;
};
