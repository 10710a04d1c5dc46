// Opening, stepping and the slideshow in the real program, with real clicks and
// keys, checked on the screen a user looks at.
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/real_window.h"

#include <QtTest>

#include <cstdio>

namespace {

const QPoint kOpenButton(12, 12);
const QPoint kPreviousButton(58 + 12, 12);
const QPoint kNextButton(83 + 12, 12);
const QPoint kSlideshowButton(163 + 44, 12);
const QPoint kPictureOrigin(2, 24 + 2);  // inside the picture area's sunken edge

// A folder of three pictures of different sizes, in the order the folder lists them.
struct PictureFolder {
    TempDir dir;
    std::vector<std::string> listed;
    std::vector<Bytes> data;

    PictureFolder()
    {
        for (int i = 0; i < 3; ++i)
            dir.Write(QString("p%1.jpg").arg(i).toStdString(), MakeJpeg({.width = 120 + 40 * i, .height = 90}));
        TStringList list;
        ListFolderPictures(dir.Path() + "/", list);
        for (int i = 0; i < list.Count(); ++i) {
            listed.push_back(list.Strings(i));
            data.push_back(ReadFileBytes(listed.back()));
        }
    }
};

QString fileName(const std::string& path)
{
    return QString::fromStdString(SplitPath(path).fileName);
}

// Whether the screen shows the picture's top-left pixels, unscaled, in the picture area.
bool showsPicture(const RealWindow& program, const Bytes& jpeg)
{
    const ReferenceDecode reference = DecodeWithLibjpeg(jpeg, false);
    const QImage shot = program.grabScreen();
    const QPoint origin = program.geometry().topLeft() + kPictureOrigin;
    for (int y = 0; y < reference.height - 4; y += 3)
        for (int x = 0; x < reference.width - 4; x += 3) {
            const unsigned char* p = &reference.pixels[size_t(y * reference.width + x) * 3];
            if (shot.pixel(origin + QPoint(x, y)) != qRgb(p[0], p[1], p[2]))
                return false;
        }
    return true;
}

}  // namespace

class RealBrowsingTest : public QObject {
    Q_OBJECT

private slots:
    void openThroughTheDialogThenStepAndRunTheSlideshow()
    {
        PictureFolder folder;
        QCOMPARE(folder.listed.size(), size_t(3));
        RealWindow program;
        QVERIFY2(program.started(), "the main window did not appear");

        // The open dialog takes a typed full path and Enter.
        program.click(kOpenButton);
        QString dialog;
        QVERIFY(RealWindow::waitUntil([&] {
            const QString pid = QString::number(program.process().processId());
            const QStringList ids = RealWindow::xdotool({"search", "--onlyvisible", "--pid", pid, "--name", "."})
                                        .split('\n', Qt::SkipEmptyParts);
            for (const QString& id : ids)
                if (id != program.windowId())
                    dialog = id;
            return !dialog.isEmpty();
        }));
        QVERIFY2(RealWindow::typeIntoBox(dialog, QString::fromStdString(folder.listed[0])),
                 "the dialog's name box did not take the typed path");
        RealWindow::xdotool({"key", "Return"});
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == fileName(folder.listed[0]); }));
        QVERIFY(RealWindow::waitUntil([&] { return showsPicture(program, folder.data[0]); }));

        program.click(kNextButton);
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == fileName(folder.listed[1]); }));
        QVERIFY(RealWindow::waitUntil([&] { return showsPicture(program, folder.data[1]); }));
        program.click(kPreviousButton);
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == fileName(folder.listed[0]); }));
        QVERIFY(RealWindow::waitUntil([&] { return showsPicture(program, folder.data[0]); }));

        // The slideshow steps on its own, one second apart, until stopped: then
        // the title stays still for three of its steps.
        program.click(kSlideshowButton);
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == fileName(folder.listed[1]); }));
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == fileName(folder.listed[2]); }));
        program.click(kSlideshowButton);
        QVERIFY(RealWindow::waitUntilSteady([&] { return program.title(); }, 3000));

        program.click(QPoint(25 + 12, 12));  // exit
        QCOMPARE(program.waitForExit(kPatience), 0);
    }

    // Saved over by another program, as most save (a new file renamed over the
    // old), the shown picture shows its new pixels on the screen.
    void shownPictureSavedOverShowsAnew()
    {
        PictureFolder folder;
        const QString shown = QString::fromStdString(folder.listed[0]);
        RealWindow program(QString(), {shown});
        QVERIFY2(program.started(), "the main window did not appear");
        QVERIFY(RealWindow::waitUntil([&] { return showsPicture(program, folder.data[0]); }));

        WriteFileBytes(folder.listed[0] + ".part", folder.data[2]);
        QCOMPARE(std::rename((folder.listed[0] + ".part").c_str(), folder.listed[0].c_str()), 0);
        QVERIFY(RealWindow::waitUntil([&] { return showsPicture(program, folder.data[2]); }));
        QCOMPARE(program.title(), fileName(folder.listed[0]));

        program.click(QPoint(25 + 12, 12));  // exit
        QCOMPARE(program.waitForExit(kPatience), 0);
    }
};

QTEST_MAIN(RealBrowsingTest)
#include "test_real_browsing.moc"
