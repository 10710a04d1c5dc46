// Opening what the command line names, in the shown window: a picture file (by
// its full or relative path, or a name that is no UTF-8) opens as if chosen in
// the open dialog, and one that cannot be shown still leaves its folder to
// browse; a folder shows its first picture, in name order, that can be shown;
// several files become the list in the order given. Whatever happens, next and
// previous have something to step through.
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/open_from_command_line.h"
#include "browse/core/picture_list.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_xp_button.h"
#include "platform/controls/t_tool_bar.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"
#include "view/view_modes.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstdio>

#include <memory>
#include <sys/stat.h>

namespace {

// Written through the C library: Qt's file names are text and would not keep
// the bytes of a name that is no UTF-8.
void writeUnderByteName(const std::string& path, const Bytes& data)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    QVERIFY(file);
    QCOMPARE(std::fwrite(data.data(), 1, data.size(), file), data.size());
    QCOMPARE(std::fclose(file), 0);
}

QByteArray withFolder(QByteArray text, const std::string& folder)
{
    return text.replace("<F>", QByteArray::fromStdString(folder));
}

// Arguments separated by "|", each with "<F>" for the fixture folder.
std::vector<std::string> argumentsOf(const QByteArray& line, const std::string& folder)
{
    std::vector<std::string> arguments;
    for (const QByteArray& argument : line.split('|'))
        arguments.push_back(withFolder(argument, folder).toStdString());
    return arguments;
}

const Bytes kNoPicture = BytesOf("this is no picture");

}  // namespace

class CommandLineOpenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;
    QString workingFolder;

    QStringList open(const QByteArray& line)
    {
        ModalCatcher catcher;
        OpenFromCommandLine(*window, argumentsOf(line, folder->Path()));
        QStringList reports;
        for (int i = 0; i < catcher.count(); ++i)
            reports << catcher.at(i).text;
        return reports;
    }

    // The list as names in the fixture folder ("<F>/" taken off), the position,
    // the counter and the caption.
    QString state() const
    {
        const QByteArray prefix = QByteArray::fromStdString(folder->Path() + "/");
        QStringList names;
        for (int i = 0; i < PictureFiles->Count(); ++i) {
            QByteArray entry = QByteArray::fromStdString(PictureFiles->Strings(i));
            if (entry.startsWith(prefix))
                entry = entry.mid(prefix.size());
            names << QFile::decodeName(entry);
        }
        return QString("%1 | %2 | %3 | %4")
            .arg(names.join(','))
            .arg(PictureIndex)
            .arg(window->Edit2->text(), window->windowTitle());
    }

private slots:
    void init()
    {
        workingFolder = QDir::currentPath();
        folder = std::make_unique<TempDir>();
        PictureIndex = 0;
        // Made out of name order: the list follows the names.
        for (const char* name : {"b\xff.jpg", "a2.jpg", "A1.jpg"})
            writeUnderByteName(folder->FilePath(name), MakeJpeg({.width = 40, .height = 30}));
        for (const char* sub : {"empty", "broken", "mixed", "emptyfiles", "onlyempty"})
            ::mkdir(folder->FilePath(sub).c_str(), 0700);
        folder->Write("broken/x.jpg", kNoPicture);
        folder->Write("broken/y.jpg", kNoPicture);
        folder->Write("mixed/c.jpg", MakeJpeg({}));
        folder->Write("mixed/B.jpg", kNoPicture);
        folder->Write("mixed/a.jpg", kNoPicture);
        folder->Write("emptyfiles/a.jpg", Bytes{});
        folder->Write("emptyfiles/b.jpg", MakeJpeg({}));
        folder->Write("onlyempty/a.jpg", Bytes{});
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        QDir::setCurrent(workingFolder);
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    void opens_data()
    {
        QTest::addColumn<QByteArray>("line");         // arguments split at "|"; <F> is the fixture folder
        QTest::addColumn<bool>("fromFixtureFolder");  // run with the fixture folder as working folder
        QTest::addColumn<QString>("state");           // list | position | counter | caption
        QTest::addColumn<QByteArray>("report");       // empty for none

        const QString folderList = QString::fromUtf8("A1.jpg,a2.jpg,b\uFFFD.jpg");
        QTest::newRow("file") << QByteArray("<F>/a2.jpg") << false << folderList + " | 2 | 2 / 3 | a2.jpg"
                              << QByteArray();
        QTest::newRow("relative file")
            << QByteArray("a2.jpg") << true << folderList + " | 2 | 2 / 3 | a2.jpg" << QByteArray();
        QTest::newRow("name that is no UTF-8")
            << QByteArray("<F>/b\xff.jpg") << false << folderList + QString::fromUtf8(" | 3 | 3 / 3 | b\uFFFD.jpg")
            << QByteArray();
        QTest::newRow("folder: first in name order")
            << QByteArray("<F>") << false << folderList + " | 1 | 1 / 3 | A1.jpg" << QByteArray();
        QTest::newRow("working folder")
            << QByteArray(".") << true << folderList + " | 1 | 1 / 3 | A1.jpg" << QByteArray();
        QTest::newRow("folder: the first that shows, quietly")
            << QByteArray("<F>/mixed/") << false << "mixed/a.jpg,mixed/B.jpg,mixed/c.jpg | 3 | 3 / 3 | c.jpg"
            << QByteArray();
        QTest::newRow("folder: empty files passed over")
            << QByteArray("<F>/emptyfiles") << false << "emptyfiles/a.jpg,emptyfiles/b.jpg | 2 | 2 / 2 | b.jpg"
            << QByteArray();
        QTest::newRow("folder of empty files")
            << QByteArray("<F>/onlyempty") << false << "onlyempty/a.jpg | 0 | 0 / 1 | Orlavo"
            << QByteArray("No picture in folder \"<F>/onlyempty\" can be shown.");
        QTest::newRow("folder where none shows")
            << QByteArray("<F>/broken") << false << "broken/x.jpg,broken/y.jpg | 0 | 0 / 2 | Orlavo"
            << QByteArray("No picture in folder \"<F>/broken\" can be shown.");
        QTest::newRow("empty folder") << QByteArray("<F>/empty/") << false << " | 0 | 0/0 | Orlavo"
                                      << QByteArray("No pictures in folder \"<F>/empty\"");
        QTest::newRow("missing file: its folder all the same")
            << QByteArray("<F>/gone.jpg") << false << folderList + " | 0 | 0 / 3 | Orlavo"
            << QByteArray("Cannot open file \"<F>/gone.jpg\". No such file or directory.");
        QTest::newRow("missing file in a missing folder")
            << QByteArray("<F>/nowhere/gone.jpg") << false << " | 0 | 0/0 | Orlavo"
            << QByteArray("Cannot open file \"<F>/nowhere/gone.jpg\". No such file or directory.");
        QTest::newRow("several files, in the order given")
            << QByteArray("<F>/b\xff.jpg|a2.jpg|<F>/a2.jpg") << true
            << QString::fromUtf8("b\uFFFD.jpg,a2.jpg,a2.jpg | 1 | 1 / 3 | b\uFFFD.jpg") << QByteArray();
        QTest::newRow("several files: the first that shows, quietly")
            << QByteArray("<F>/mixed/B.jpg|<F>/gone.jpg|<F>/a2.jpg|<F>/mixed/c.jpg") << false
            << "mixed/B.jpg,gone.jpg,a2.jpg,mixed/c.jpg | 3 | 3 / 4 | a2.jpg" << QByteArray();
        QTest::newRow("several files where none shows")
            << QByteArray("<F>/gone.jpg|<F>/broken/x.jpg") << false << "gone.jpg,broken/x.jpg | 0 | 0 / 2 | Orlavo"
            << QByteArray("None of the pictures named on the command line can be shown.");
    }

    void opens()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, fromFixtureFolder);
        QFETCH(QString, state);
        QFETCH(QByteArray, report);
        if (fromFixtureFolder)
            QVERIFY(QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(folder->Path()))));

        const QStringList reports = open(line);
        QCOMPARE(this->state(), state);
        QCOMPARE(reports, report.isEmpty() ? QStringList()
                                           : QStringList{QString::fromLocal8Bit(withFolder(report, folder->Path()))});
    }

    // A file that cannot be shown is reported once; its folder is listed with the
    // position on it, and next and previous step from there.
    void fileThatFailsLeavesItsFolderToBrowse()
    {
        folder->Write("a3.jpg", kNoPicture);
        QCOMPARE(open("<F>/a3.jpg").size(), 1);
        const QString list = QString::fromUtf8("A1.jpg,a2.jpg,a3.jpg,b\uFFFD.jpg");
        QCOMPARE(state(), list + " | 3 | 3 / 4 | Orlavo");

        ModalCatcher catcher;
        window->ToolButton25->click();
        QCOMPARE(state(), list + QString::fromUtf8(" | 4 | 4 / 4 | b\uFFFD.jpg"));
        window->ToolButton27->click();  // back onto the broken one: it fails again
        window->ToolButton27->click();
        QCOMPARE(state(), list + " | 2 | 2 / 4 | a2.jpg");
        QCOMPARE(catcher.count(), 1);
    }

    // The start options: the view before the first picture shows, full screen
    // and the slideshow once it is open.
    void startOptions()
    {
        const CommandLine line = ParseCommandLine({"--zoom=200", "--full-screen", "--slideshow=7"});
        QCOMPARE(line.action, CommandLine::Action::Run);
        ApplyCommandLineViews(*window, line);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("7"));
        QCOMPARE(window->Timer1->Interval(), 7000u);
        QCOMPARE(open("<F>/a2.jpg"), QStringList());
        QCOMPARE(window->Views->View(), WindowView::Zoomed);
        QCOMPARE(window->Views->ZoomFactor(), 2.0);
        StartFromCommandLine(*window, line);
        QVERIFY(window->Views->IsFullScreen());
        QCOMPARE(window->Views->ShownView(), WindowView::Zoomed);
        QCOMPARE(window->Views->ZoomFactor(), 2.0);
        QVERIFY(window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Stop Slideshow"));
        window->Views->SetFullScreen(false);
        window->xpButton1->click();
    }

    void fitStartsFitted()
    {
        const CommandLine line = ParseCommandLine({"--fit"});
        ApplyCommandLineViews(*window, line);
        open("<F>");
        StartFromCommandLine(*window, line);
        QCOMPARE(window->Views->View(), WindowView::FitToWindow);
        QVERIFY(!window->Views->IsFullScreen());
        QVERIFY(!window->Timer1->Enabled());
    }

    // With nothing open the slideshow does not start (nor asks for a picture).
    void slideshowWithoutPicturesWaits()
    {
        const CommandLine line = ParseCommandLine({"--slideshow"});
        ModalCatcher catcher;
        ApplyCommandLineViews(*window, line);
        StartFromCommandLine(*window, line);
        QVERIFY(!window->Timer1->Enabled());
        QCOMPARE(catcher.count(), 0);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1"));
    }

    // Where none shows, the position stays before the first, so next shows why.
    void folderWhereNoneShowsStepsToTheFirst()
    {
        open("<F>/broken");
        ModalCatcher catcher;
        window->ToolButton25->click();
        QCOMPARE(PictureIndex, 1);
        QCOMPARE(catcher.count(), 1);
    }
};

QTEST_MAIN(CommandLineOpenTest)
#include "test_command_line_open.moc"
