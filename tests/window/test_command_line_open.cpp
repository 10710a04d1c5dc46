// Opening what the command line names, in the shown window: a picture file (by
// its full or relative path, or a name that is no UTF-8) opens as if chosen in
// the open dialog; a folder opens its first listed picture; failures are
// reported as the dialog's are and change nothing.
#include "app/main_window.h"
#include "app/open_from_command_line.h"
#include "browse/core/picture_list.h"
#include "platform/controls/t_edit.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstdio>

#include <memory>
#include <sys/stat.h>

namespace {

// Marks the opened-picture column: the folder's first listed picture.
const QByteArray kFirstListed("<first>");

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

}  // namespace

class CommandLineOpenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;
    QString workingFolder;

private slots:
    void init()
    {
        workingFolder = QDir::currentPath();
        folder = std::make_unique<TempDir>();
        PictureIndex = 0;
        for (const char* name : {"a1.jpg", "a2.jpg", "b\xff.jpg"})
            writeUnderByteName(folder->FilePath(name), MakeJpeg({.width = 40, .height = 30}));
        ::mkdir(folder->FilePath("empty").c_str(), 0700);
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
        QTest::addColumn<QByteArray>("argument");     // <F> stands for the fixture folder
        QTest::addColumn<bool>("fromFixtureFolder");  // run with the fixture folder as working folder
        QTest::addColumn<QByteArray>("opened");       // name in the fixture folder; empty when nothing opens
        QTest::addColumn<QByteArray>("report");

        QTest::newRow("file") << QByteArray("<F>/a2.jpg") << false << QByteArray("a2.jpg") << QByteArray();
        QTest::newRow("relative file") << QByteArray("a2.jpg") << true << QByteArray("a2.jpg") << QByteArray();
        QTest::newRow("name that is no UTF-8")
            << QByteArray("<F>/b\xff.jpg") << false << QByteArray("b\xff.jpg") << QByteArray();
        QTest::newRow("folder") << QByteArray("<F>") << false << kFirstListed << QByteArray();
        QTest::newRow("working folder") << QByteArray(".") << true << kFirstListed << QByteArray();
        QTest::newRow("missing file") << QByteArray("<F>/gone.jpg") << false << QByteArray()
                                      << QByteArray("Cannot open file \"<F>/gone.jpg\". No such file or directory.");
        QTest::newRow("empty folder") << QByteArray("<F>/empty/") << false << QByteArray()
                                      << QByteArray("No pictures in folder \"<F>/empty\"");
    }

    void opens()
    {
        QFETCH(QByteArray, argument);
        QFETCH(bool, fromFixtureFolder);
        QFETCH(QByteArray, opened);
        QFETCH(QByteArray, report);
        if (fromFixtureFolder)
            QVERIFY(QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(folder->Path()))));

        ModalCatcher catcher;
        OpenFromCommandLine(*window, withFolder(argument, folder->Path()).toStdString());
        QStringList reports;
        for (int i = 0; i < catcher.count(); ++i)
            reports << catcher.at(i).text;

        if (opened.isEmpty()) {
            QCOMPARE(reports, QStringList{QString::fromLocal8Bit(withFolder(report, folder->Path()))});
            QCOMPARE(PictureFiles->Count(), 0);
            QCOMPARE(PictureIndex, 0);
            QCOMPARE(window->Edit2->text(), QStringLiteral("0/0"));
            QCOMPARE(window->windowTitle(), QStringLiteral("Orlavo"));
            return;
        }
        QCOMPARE(reports, QStringList());
        QCOMPARE(PictureFiles->Count(), 3);
        const std::string expected =
            opened == kFirstListed ? PictureFiles->Strings(0) : folder->FilePath(opened.toStdString());
        QVERIFY(PictureIndex >= 1);
        QCOMPARE(QByteArray::fromStdString(PictureFiles->Strings(PictureIndex - 1)), QByteArray::fromStdString(expected));
        QCOMPARE(window->Edit2->text(), QString("%1 / 3").arg(PictureIndex));
        const std::string name = expected.substr(expected.rfind('/') + 1);
        QCOMPARE(window->windowTitle(), QFile::decodeName(QByteArray::fromStdString(name)));
    }
};

QTEST_MAIN(CommandLineOpenTest)
#include "test_command_line_open.moc"
