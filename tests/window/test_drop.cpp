// Dropping on the window: one local JPEG file (.jpg, .jpeg, .jpe, .jfif) is taken while dragging
// and opens as if chosen in the open dialog; anything else is refused by the
// drag cursor, with no error box and no change.
#include "app/main_window.h"
#include "app/picture_drop.h"
#include "browse/core/picture_list.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"
#include "tests/support/posted_events.h"

#include <QtTest>
#include <memory>

namespace {

// Drives the main window with hand-made drag events and compares what it then shows: the picture
// list, the position counter, the caption and any modal text. Each window test passes its data
// through dragAndDrop, which sends enter, move and, if both were accepted, the drop. The table
// test skips the events and asks DroppedPicture directly. The globals PictureIndex and frmMain are
// shared with the application code, so init sets them and cleanup clears frmMain before the window
// goes.
QMimeData* urlsData(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Escapes the path as it builds the URL, so a literal percent sign stays part of the name:
// 100%.jpg travels as 100%25.jpg.
QUrl fileUrl(const std::string& path)
{
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace

class DropTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window, so that even without cleanup the window is destroyed first,
    // while its folder still exists.
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;

    // Drags data over the target, then drops it there if the drag was accepted.
    // Returns whether it was; reports collects any modal window's text.
    bool dragAndDrop(QWidget* target, QMimeData* data, QStringList& reports)
    {
        // Takes ownership, so callers pass a fresh heap object each time. The events hold only the
        // bare pointer, and the data must outlive them.
        std::unique_ptr<QMimeData> owned(data);
        ModalCatcher catcher;
        const QPoint point = target->rect().center();
        // The enter has to come first: Qt routes the move and the drop to the widget that accepted
        // it. Drag events start out ignored, so acceptance here means a handler agreed.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        const bool accepted = enter.isAccepted() && move.isAccepted();
        if (accepted) {
            QDropEvent drop(point, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            // The open runs just after the drop returns.
            if (!HandlePostedEvents())
                QTest::qFail("the drop's open did not run", __FILE__, __LINE__);
        }
        // Appends without clearing, so a list passed to several drags gathers the reports of them
        // all.
        for (int i = 0; i < catcher.count(); ++i)
            reports << catcher.at(i).text;
        return accepted;
    }

private slots:
    void init()
    {
        // A global that outlives each window, reset so that a position left by the previous test
        // does not carry over.
        PictureIndex = 0;
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // Cleared while the window still exists, so the global never points at a destroyed one.
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    void whatCountsAsAPicture_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QByteArray>("taken");  // the path taken; empty when refused
        QTest::newRow(".jpg") << QList<QUrl>{fileUrl("/p/a.jpg")} << QByteArray("/p/a.jpg");
        QTest::newRow(".JPEG") << QList<QUrl>{fileUrl("/p/a.JPEG")} << QByteArray("/p/a.JPEG");
        QTest::newRow(".jfif") << QList<QUrl>{fileUrl("/p/a.jfif")} << QByteArray("/p/a.jfif");
        // The byte 0xFF has to come back unchanged. The URL is given in encoded form because a
        // QString path may not carry such a byte.
        QTest::newRow("name that is no UTF-8")
            << QList<QUrl>{QUrl::fromEncoded("file:///p/%FF.jpg")} << QByteArray("/p/\xff.jpg");
        QTest::newRow("percent in a name") << QList<QUrl>{fileUrl("/p/100%.jpg")} << QByteArray("/p/100%.jpg");
        QTest::newRow(".png") << QList<QUrl>{fileUrl("/p/a.png")} << QByteArray();
        QTest::newRow("no extension") << QList<QUrl>{fileUrl("/p/jpg")} << QByteArray();
        // The last dot of the whole path lies in the folder's name, so only the part after the
        // last slash may decide.
        QTest::newRow("dot in the folder only") << QList<QUrl>{fileUrl("/p.jpg/a")} << QByteArray();
        QTest::newRow("two files") << QList<QUrl>{fileUrl("/p/a.jpg"), fileUrl("/p/b.jpg")} << QByteArray();
        QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.org/a.jpg")} << QByteArray();
        // The scheme is file, yet the host makes it no local path, so checking the scheme alone
        // would not be enough.
        QTest::newRow("file on another host") << QList<QUrl>{QUrl("file://elsewhere/p/a.jpg")} << QByteArray();
        QTest::newRow("nothing") << QList<QUrl>{} << QByteArray();
    }

    void whatCountsAsAPicture()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QByteArray, taken);
        QMimeData data;
        data.setUrls(urls);
        const std::optional<std::string> picture = DroppedPicture(data);
        QCOMPARE(picture ? QByteArray::fromStdString(*picture) : QByteArray(), taken);
    }

    void aDroppedPictureOpens()
    {
        for (const char* name : {"d1.jpg", "d2.jpg", "d3.JPEG"})
            folder->Write(name, MakeJpeg({.width = 20, .height = 10}));
        QStringList reports;
        QVERIFY(dragAndDrop(window.get(), urlsData({fileUrl(folder->FilePath("d2.jpg"))}), reports));
        QCOMPARE(reports, QStringList());
        QCOMPARE(PictureFiles->Count(), 3);
        // PictureIndex counts from 1 and Strings from 0, hence the subtraction: d2.jpg is at
        // position 2, string 1.
        QCOMPARE(PictureFiles->Strings(PictureIndex - 1), folder->FilePath("d2.jpg"));
        QCOMPARE(window->Edit2->text(), QString("%1 / 3").arg(PictureIndex));
        QCOMPARE(window->windowTitle(), QStringLiteral("d2.jpg"));

        // Over the spin box too, which otherwise takes text drops of its own.
        QVERIFY(dragAndDrop(window->SpinEdit1, urlsData({fileUrl(folder->FilePath("d3.JPEG"))}), reports));
        QCOMPARE(reports, QStringList());
        QCOMPARE(window->windowTitle(), QStringLiteral("d3.JPEG"));
        QCOMPARE(window->Edit2->text(), QStringLiteral("3 / 3"));
        // The URL's text was not inserted into the box.
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1"));
    }

    void aDroppedPictureThatFailsIsReportedAsTheDialogsWouldBe()
    {
        QStringList reports;
        const std::string missing = folder->FilePath("gone.jpg");
        // The drag is accepted although the file was never written. The failure appears only when
        // the posted open runs.
        QVERIFY(dragAndDrop(window.get(), urlsData({fileUrl(missing)}), reports));
        QCOMPARE(reports, QStringList{QString("Cannot open file \"%1\". No such file or directory.")
                                          .arg(QString::fromStdString(missing))});
        QCOMPARE(PictureFiles->Count(), 0);
        QCOMPARE(window->Edit2->text(), QStringLiteral("0/0"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Orlavo"));
    }

    void anythingElseIsRefusedWhileDragging()
    {
        folder->Write("d1.jpg", MakeJpeg({}));
        folder->Write("notes.txt", BytesOf("text"));
        // Text that spells the path of an existing picture still carries no URL, so it must be
        // refused.
        auto* text = new QMimeData;
        text->setText(QString::fromStdString(folder->FilePath("d1.jpg")));
        QStringList reports;
        QVERIFY(!dragAndDrop(window.get(), urlsData({fileUrl(folder->FilePath("notes.txt"))}), reports));
        QVERIFY(!dragAndDrop(window.get(), text, reports));
        // The same valid picture twice still makes two URLs, and is refused like two different
        // files.
        QVERIFY(!dragAndDrop(window.get(),
                             urlsData({fileUrl(folder->FilePath("d1.jpg")), fileUrl(folder->FilePath("d1.jpg"))}),
                             reports));
        QCOMPARE(reports, QStringList());
        QCOMPARE(PictureFiles->Count(), 0);
        QCOMPARE(window->Edit2->text(), QStringLiteral("0/0"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Orlavo"));
    }
};

QTEST_MAIN(DropTest)
#include "test_drop.moc"
