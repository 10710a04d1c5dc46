#include "tests/support/real_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

QString RealWindow::xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

bool RealWindow::waitUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
    return true;
}

RealWindow::RealWindow(const QString& workingDirectory, const QStringList& arguments, const QString& titlePattern)
{
    if (!workingDirectory.isEmpty())
        process_.setWorkingDirectory(workingDirectory);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QStringLiteral(ORLAVO_BINARY), arguments);
    if (!process_.waitForStarted(10000))
        return;
    const QString pid = QString::number(process_.processId());
    waitUntil(
        [&] {
            const QStringList ids =
                xdotool({"search", "--onlyvisible", "--pid", pid, "--name", titlePattern}).split('\n', Qt::SkipEmptyParts);
            if (!ids.isEmpty())
                windowId_ = ids.first();
            return !windowId_.isEmpty();
        },
        15000);
}

RealWindow::~RealWindow()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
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
        const QString value = line.section(':', 1).trimmed().section(' ', 0, 0);
        if (line.trimmed().startsWith(QLatin1String("Position")))
            rect.moveTopLeft(QPoint(value.section(',', 0, 0).toInt(), value.section(',', 1, 1).toInt()));
        else if (line.trimmed().startsWith(QLatin1String("Geometry")))
            rect.setSize(QSize(value.section('x', 0, 0).toInt(), value.section('x', 1, 1).toInt()));
    }
    return rect;
}

void RealWindow::click(QPoint clientPoint) const
{
    xdotool({"mousemove", "--window", windowId_, QString::number(clientPoint.x()), QString::number(clientPoint.y()),
             "click", "1"});
}

void RealWindow::key(const QString& keys) const
{
    xdotool({"key", "--window", windowId_, keys});
}

void RealWindow::type(const QString& text) const
{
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
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}
