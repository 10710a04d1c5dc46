#pragma once
// Drives the real program in a real window on the test's own X server (tests run
// under tests/support/with_xvfb.sh), the way a user would: xdotool for the mouse
// and keyboard, screen grabs for what is shown.
#include <QImage>
#include <functional>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// How long a test waits for anything the program does. Generous: the machines
// that run the tests are shared, and a wait ends as soon as its condition holds.
constexpr int kPatience = 30000;

class RealWindow {
public:
    // Starts the program with arguments and waits until its main window, titled
    // to match titlePattern (a regular expression), is mapped.
    explicit RealWindow(const QString& workingDirectory = QString(), const QStringList& arguments = {},
                        const QString& titlePattern = QStringLiteral("^Orlavo$"));
    ~RealWindow();

    bool started() const { return !windowId_.isEmpty(); }
    QString windowId() const { return windowId_; }
    QString title() const;
    QRect geometry() const;  // of the window's client area, on the screen
    // The window with whatever frame a window manager put around it, on the
    // screen: the outermost window that holds the program's window.
    QRect outerFrame() const;
    // Clicks at a point of the window's client area.
    void click(QPoint clientPoint) const;
    // Types keys at the window, focusing it first.
    void key(const QString& keys) const;
    void type(const QString& text) const;
    // Types text over whatever the focused box of the window `window` holds, then
    // checks through the clipboard (select all, copy) that the box holds exactly
    // text, typing again until it does: keys sent before the box had the focus
    // are lost, however fast or slow the machine is. False after kPatience.
    static bool typeIntoBox(const QString& window, const QString& text);
    QImage grabScreen() const;
    // Waits until the program has ended; returns its exit code, or -1 after timeout.
    int waitForExit(int milliseconds);
    QProcess& process() { return process_; }

    static QString xdotool(const QStringList& arguments);
    // Polls condition every 50 ms until it holds or milliseconds pass.
    static bool waitUntil(const std::function<bool()>& condition, int milliseconds = kPatience);
    // Waits until value() has not changed for `still` milliseconds; false when it
    // keeps changing for milliseconds.
    static bool waitUntilSteady(const std::function<QString()>& value, int still, int milliseconds = kPatience);

private:
    QProcess process_;
    QString windowId_;
};

// A window manager (openbox) on the test's X server for as long as it lives.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    // Whether it runs and has taken charge of the screen.
    bool running() const { return running_; }

private:
    QTemporaryDir home_;  // openbox keeps its session files there, not in the user's home
    QProcess process_;
    bool running_ = false;
};
