// The real program with a 50 MP progressive picture: while it decodes, the window
// answers. Stepping away and back, and the exit button, work mid-decode, and the
// program then ends with exit code 0.
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/real_window.h"

#include <QtTest>

namespace {

const QPoint kExitButton(25 + 12, 12);
const QPoint kPreviousButton(58 + 12, 12);
const QPoint kNextButton(83 + 12, 12);

QString fileName(const std::string& path)
{
    return QString::fromStdString(SplitPath(path).fileName);
}

}  // namespace

class RealEngineTest : public QObject {
    Q_OBJECT

private slots:
    void stepAndExitWhileALargePictureDecodes()
    {
        TempDir dir;
        dir.Write("large.jpg", MakeJpeg({.width = 8688, .height = 5792, .progressive = true}));
        dir.Write("small.jpg", MakeJpeg({.width = 120, .height = 90}));
        TStringList list;
        ListFolderPictures(dir.Path() + "/", list);
        QCOMPARE(list.Count(), 2);
        const bool largeFirst = fileName(list.Strings(0)) == "large.jpg";
        const std::string large = dir.FilePath("large.jpg");

        // Named on the command line: the dialog is not what is tested here.
        RealWindow program(QString(), {QString::fromStdString(large)}, QStringLiteral("^large\\.jpg$"));
        QVERIFY2(program.started(), "no window titled with the large picture's name appeared");

        // Mid-decode: away to the small picture and back, then exit.
        program.click(largeFirst ? kNextButton : kPreviousButton);
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == "small.jpg"; }));
        program.click(largeFirst ? kPreviousButton : kNextButton);
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == "large.jpg"; }));
        program.click(kExitButton);
        QCOMPARE(program.waitForExit(kPatience), 0);
    }
};

QTEST_MAIN(RealEngineTest)
#include "test_real_engine.moc"
