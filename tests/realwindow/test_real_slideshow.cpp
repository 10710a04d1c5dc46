// The slideshow in the real program over a picture that takes far longer to decode
// than the delay: the tick after it waits until it is whole on the screen, and
// every picture shows under its own caption and counter.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "platform/controls/t_edit.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/real_window.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <cstdlib>
#include <functional>

namespace {

const QPoint kSlideshowButton(163 + 44, 12);
// Points of the picture area (client coordinates) near its corners, clear of a
// message box in the middle of the screen and of the scroll bars.
const QPoint kSamplePoints[] = {{12, 36}, {500, 36}, {12, 330}, {500, 330}};

constexpr int kSlowWidth = 8000;
constexpr int kSlowHeight = 6000;

QString fileName(const std::string& path)
{
    return QString::fromStdString(SplitPath(path).fileName);
}

bool near(int a, int b)
{
    return std::abs(a - b) <= 16;
}

// What each sample point of the picture area must show for a picture.
using PictureCheck = std::function<bool(QRgb shown, QPoint inPicture)>;

PictureCheck solid(QRgb colour)
{
    return [colour](QRgb shown, QPoint) {
        return near(qRed(shown), qRed(colour)) && near(qGreen(shown), qGreen(colour))
            && near(qBlue(shown), qBlue(colour));
    };
}

// The gradient fixture's red and green (its blue is fine noise that JPEG does not keep).
PictureCheck gradient(int width, int height)
{
    return [width, height](QRgb shown, QPoint at) {
        const QRgb expected = PatternColor(at.x(), at.y(), width, height);
        return near(qRed(shown), qRed(expected)) && near(qGreen(shown), qGreen(expected));
    };
}

// Part of the screen, grabbed alone: a poll must be quick beside a one-second show.
QImage screenPart(const QRect& part)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, part.x(), part.y(), part.width(), part.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows the picture at every sample point.
bool showsPicture(const QPoint& client, const PictureCheck& check)
{
    const QPoint pictureOrigin(2, 24 + 2);  // inside the picture area's sunken edge
    for (const QPoint at : kSamplePoints)
        if (!check(screenPart(QRect(client + at, QSize(1, 1))).pixel(0, 0), at - pictureOrigin))
            return false;
    return true;
}

// The counter box as this program draws it with each text, made in the test's own
// (hidden) window, and where the box sits in the client area.
bool sameWithin(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (!near(qRed(p), qRed(q)) || !near(qGreen(p), qGreen(q)) || !near(qBlue(p), qBlue(q)))
                return false;
        }
    return true;
}

class CounterLooks {
public:
    explicit CounterLooks(const QStringList& texts)
    {
        TfrmMain reference;
        reference.ensurePolished();
        place_ = reference.Edit2->mapTo(&reference, QPoint(0, 0));
        for (const QString& text : texts) {
            reference.Edit2->setText(text);
            looks_.append({text, reference.Edit2->grab().toImage().convertToFormat(QImage::Format_RGB32)});
        }
    }

    // The text the program's counter box shows, empty when none of them. The box's
    // face is a shade darker or lighter as the window is active or not, and the
    // toolbar may place it a pixel or two away beside scroll bars.
    QString shown(const QPoint& client) const
    {
        const QSize size = looks_.first().second.size();
        const QPoint corner = client + place_ - QPoint(kSlack, kSlack);
        const QImage shot = screenPart(QRect(corner, size + QSize(2 * kSlack, 2 * kSlack)));
        for (const auto& [text, look] : looks_)
            for (int dy = 0; dy <= 2 * kSlack; ++dy)
                for (int dx = 0; dx <= 2 * kSlack; ++dx)
                    if (sameWithin(shot.copy(QRect(QPoint(dx, dy), look.size())), look))
                        return text;
        return QString();
    }

private:
    static constexpr int kSlack = 3;
    QPoint place_;
    QList<QPair<QString, QImage>> looks_;
};

// The id of a window of the program other than its main window, empty when none.
QString otherWindow(RealWindow& program)
{
    const QString pid = QString::number(program.process().processId());
    const QStringList ids = RealWindow::xdotool({"search", "--onlyvisible", "--pid", pid, "--name", "."})
                                .split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids)
        if (id != program.windowId())
            return id;
    return QString();
}

}  // namespace

class RealSlideshowTest : public QObject {
    Q_OBJECT

private slots:
    // The folder, as listed: the slow picture, a damaged file, a red and a blue
    // picture. The damaged file's report holds the show (ticks are skipped behind a
    // modal window) with the slow picture left on the screen: the tick that stepped
    // to the damaged file came only once the slow picture was whole there.
    void everyPictureAppearsWholeUnderItsCaptionAndCounter()
    {
        // The roles go by the order the folder lists its files in.
        TempDir dir;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            dir.Write(name, BytesOf("placeholder"));
        TStringList listed;
        ListFolderPictures(dir.Path() + "/", listed);
        QCOMPARE(listed.Count(), 4);
        WriteFileBytes(listed.Strings(0), MakeJpeg({.width = kSlowWidth, .height = kSlowHeight, .progressive = true}));
        WriteFileBytes(listed.Strings(2), MakeJpeg({.width = 640, .height = 480, .colors = JpegColors::Solid,
                                                    .solid = qRgb(220, 30, 30)}));
        WriteFileBytes(listed.Strings(3), MakeJpeg({.width = 640, .height = 480, .colors = JpegColors::Solid,
                                                    .solid = qRgb(30, 30, 220)}));
        QStringList names;
        for (int i = 0; i < 4; ++i)
            names << fileName(listed.Strings(i));
        const CounterLooks counters({"1 / 4", "2 / 4", "3 / 4", "4 / 4"});
        const PictureCheck red = solid(qRgb(220, 30, 30));
        const PictureCheck blue = solid(qRgb(30, 30, 220));
        const PictureCheck slow = gradient(kSlowWidth, kSlowHeight);

        RealWindow program(QString(), {QString::fromStdString(dir.Path())},
                           "^" + QRegularExpression::escape(names[0]) + "$");
        QVERIFY2(program.started(), "no window titled with the first picture's name appeared");
        const QPoint client = program.geometry().topLeft();
        // Started at once, while the slow picture is still decoding: one second's delay.
        program.click(kSlideshowButton);
        QString report;
        QVERIFY(RealWindow::waitUntil([&] { return !(report = otherWindow(program)).isEmpty(); }, 60000));
        // The report came with the first tick: the slow picture was whole by then,
        // under its own caption and counter.
        QVERIFY2(showsPicture(client, slow), "the slow picture was not whole on the screen at the next tick");
        QCOMPARE(program.title(), names[0]);
        QCOMPARE(counters.shown(client), QStringLiteral("1 / 4"));

        RealWindow::xdotool({"windowfocus", "--sync", report});
        RealWindow::xdotool({"key", "Return"});
        QVERIFY(RealWindow::waitUntil([&] { return otherWindow(program).isEmpty(); }, 30000));
        // The show goes on: the red picture, then the blue one.
        QVERIFY(RealWindow::waitUntil(
            [&] {
                return showsPicture(client, red) && counters.shown(client) == "3 / 4"
                    && program.title() == names[2];
            },
            30000));
        QVERIFY(RealWindow::waitUntil(
            [&] {
                return showsPicture(client, blue) && counters.shown(client) == "4 / 4"
                    && program.title() == names[3];
            },
            30000));

        program.click(kSlideshowButton);
        program.click(QPoint(25 + 12, 12));  // exit
        QCOMPARE(program.waitForExit(10000), 0);
    }
};

QTEST_MAIN(RealSlideshowTest)
#include "test_real_slideshow.moc"
