/*
 * Starts the program as a child process, finds its window by process id and title, and from then
 * on drives it by that window id. Input, title and client geometry go through short-lived xdotool
 * processes, while the outer frame and the window manager check ask the X server over xcb.
 * waitUntil is the polling loop the condition waits share. The window manager is a second child
 * process, ready once it has announced itself on the root window.
 */
#include "tests/support/real_window.h"
#include "tests/support/checkout_paths.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb hands out replies allocated with malloc, so they must go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using XcbReply = std::unique_ptr<Reply, FreeReply>;

// The test's own connection to the X server the program runs on.
xcb_connection_t* Connection()
{
    // Borrowed from Qt, which owns it: never disconnect it here. It exists only when Qt runs on
    // its X11 platform.
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t Root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

// The child of the root window that holds window: the window itself without a
// window manager, the frame the manager put it in otherwise.
xcb_window_t OutermostHolder(xcb_window_t window)
{
    // Climbs one parent at a time. With window 5 in frame 4 under root 1, the first query moves to
    // 4, the second finds the root as parent and returns 4.
    for (;;) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), window), nullptr));
        // A failed query also ends the climb, giving the last window reached.
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

// Whether a window manager has announced itself on the root window.
bool WindowManagerPresent()
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks only for an existing atom: if no client has ever named it, the answer is none and
    // nothing is created.
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 1, std::strlen(name), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const XcbReply<xcb_get_property_reply_t> check(xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, Root(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // One window id is 32 bits, hence 4 bytes; an absent property has length 0.
    return check && xcb_get_property_value_length(check.get()) == 4;
}

}  // namespace

QString RealWindow::xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // On a timeout or a failed start the output read so far, possibly none, is returned, so
    // callers see failure as an empty string.
    tool.waitForFinished(kPatience);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

bool RealWindow::waitUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so it runs at least once even with a limit of 0. A
    // slow condition can overrun the limit, which is checked only between polls.
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
    return true;
}

bool RealWindow::waitUntilSteady(const std::function<QString()>& value, int still, int milliseconds)
{
    QString last = value();
    QElapsedTimer unchanged;
    unchanged.start();
    return waitUntil(
        [&] {
            // With still at 500, a change seen at 300 ms restarts the clock, so the wait ends at
            // about 800 ms at the earliest.
            const QString now = value();
            if (now != last) {
                last = now;
                unchanged.restart();
            }
            return unchanged.elapsed() >= still;
        },
        milliseconds);
}

bool RealWindow::typeIntoBox(const QString& window, const QString& text)
{
    QClipboard& clipboard = *QGuiApplication::clipboard();
    return waitUntil([&] {
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "--clearmodifiers", "ctrl+a"});
        xdotool({"type", "--clearmodifiers", "--delay", "20", text});
        // Emptied first, so that text copied in an earlier round cannot pass for this one's.
        clipboard.clear();
        xdotool({"key", "--clearmodifiers", "ctrl+a", "ctrl+c"});
        return waitUntil([&] { return clipboard.text() == text; }, 5000);
    });
}

RealWindow::RealWindow(const QString& workingDirectory, const QStringList& arguments, const QString& titlePattern)
{
    if (!workingDirectory.isEmpty())
        process_.setWorkingDirectory(workingDirectory);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(OrlavoBinary(), arguments);
    // Leaves windowId_ empty, which started() reports as false.
    if (!process_.waitForStarted(kPatience))
        return;
    const QString pid = QString::number(process_.processId());
    waitUntil(
        [&] {
            const QStringList ids =
                xdotool({"search", "--onlyvisible", "--pid", pid, "--name", titlePattern}).split('\n', Qt::SkipEmptyParts);
            if (!ids.isEmpty())
                windowId_ = ids.first();
            return !windowId_.isEmpty();
        });
}

RealWindow::~RealWindow()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kPatience);
    }
}

QString RealWindow::title() const
{
    return xdotool({"getwindowname", windowId_});
}

QRect RealWindow::geometry() const
{
    // "Position: X,Y (screen: 0)" and "Geometry: WxH"
    const QStringList lines = xdotool({"getwindowgeometry", windowId_}).split('\n');
    QRect rect;
    for (const QString& line : lines) {
        // From "Position: 10,20 (screen: 0)" this keeps what follows the first colon, then its
        // first word: "10,20".
        const QString value = line.section(':', 1).trimmed().section(' ', 0, 0);
        if (line.trimmed().startsWith(QLatin1String("Position")))
            rect.moveTopLeft(QPoint(value.section(',', 0, 0).toInt(), value.section(',', 1, 1).toInt()));
        else if (line.trimmed().startsWith(QLatin1String("Geometry")))
            rect.setSize(QSize(value.section('x', 0, 0).toInt(), value.section('x', 1, 1).toInt()));
    }
    return rect;
}

QRect RealWindow::outerFrame() const
{
    const xcb_window_t frame = OutermostHolder(windowId_.toUInt());
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(Connection(), xcb_get_geometry(Connection(), frame), nullptr));
    if (!geometry)
        return {};
    // X reports the size without the border, which lies on both sides: 800 wide with a border of 1
    // gives 802.
    const int border = geometry->border_width;
    return {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border};
}

void RealWindow::click(QPoint clientPoint) const
{
    xdotool({"mousemove", "--window", windowId_, QString::number(clientPoint.x()), QString::number(clientPoint.y()),
             "click", "1"});
}

void RealWindow::key(const QString& keys) const
{
    // Typed at the window once it has the focus, as a user types: the window
    // manager's own bindings (Alt+F4) see them too. Sent to a window before the
    // manager has focused it, they would reach that window alone.
    waitUntil([&] {
        if (xdotool({"getwindowfocus"}).trimmed() == windowId_)
            return true;
        // Focus is asked for, then checked again in the next round rather than assumed.
        xdotool({"windowfocus", "--sync", windowId_});
        return false;
    });
    xdotool({"key", keys});
}

void RealWindow::type(const QString& text) const
{
    // Goes to whichever window has the focus; unlike key, nothing here sets it.
    xdotool({"type", "--delay", "20", text});
}

QImage RealWindow::grabScreen() const
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

int RealWindow::waitForExit(int milliseconds)
{
    if (!process_.waitForFinished(milliseconds))
        return -1;
    // A crash gives -1 just as a timeout does.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

WindowManager::WindowManager()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_.path());
    // These would take precedence over HOME and lead openbox back to the user's own files.
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral("openbox"), {});
    // A started process does not manage windows yet, so this also waits for its announcement.
    running_ = process_.waitForStarted(kPatience) && RealWindow::waitUntil(WindowManagerPresent);
}

WindowManager::~WindowManager()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Asked to end first, and killed only if it outlasts the wait.
    process_.terminate();
    if (!process_.waitForFinished(kPatience)) {
        process_.kill();
        process_.waitForFinished(kPatience);
    }
}
