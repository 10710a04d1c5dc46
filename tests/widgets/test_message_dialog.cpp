// The error message dialog: its title, icon, text and single OK button, that
// Enter and Escape both close it, its place in the middle of the screen and its
// text wrapped at half the screen's width.
#include "platform/message_dialog.h"

#include "tests/support/modal_catcher.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Shows the dialog and runs inspect on it while it is open; inspect must close it.
void WhileShown(const QString& text, const std::function<void(QMessageBox*)>& inspect)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            inspect(box);
        }
    });
    poll.start(10);
    ShowErrorMessageDialog(nullptr, text);
}

// Many short words, so wrapped lines end close to the width they wrap at.
QString LongText()
{
    return QString("ab ").repeated(150).trimmed();
}

}  // namespace

class TestMessageDialog : public QObject {
    Q_OBJECT

private slots:
    void showsTheErrorWithOneOkButton()
    {
        ModalCatcher catcher;
        ShowErrorMessageDialog(nullptr, "You must load an image first");
        QCOMPARE(catcher.count(), 1);
        const CaughtModal& box = catcher.at(0);
        QCOMPARE(box.objectName, QString("ErrorMessageDialog"));
        QCOMPARE(box.title, QString("Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QString("You must load an image first"));
        QCOMPARE(box.buttons, QStringList{"OK"});
        QCOMPARE(box.defaultButton, QString("OK"));
        QCOMPARE(box.escapeButton, QString("OK"));
    }

    void keysClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void keysClose()
    {
        QFETCH(int, key);
        QString pressed;
        bool stillOpen = true;
        WhileShown("x", [&](QMessageBox* box) {
            QTest::keyClick(box, Qt::Key(key));
            pressed = box->clickedButton() ? box->clickedButton()->text() : QString();
            stillOpen = box->isVisible();
        });
        QCOMPARE(pressed, QString("OK"));
        QVERIFY(!stillOpen);
    }

    void markupIsShownAsText()
    {
        Qt::TextFormat format = Qt::RichText;
        WhileShown("<b>a.jpg</b>", [&](QMessageBox* box) {
            format = box->findChild<QLabel*>("qt_msgbox_label")->textFormat();
            box->accept();
        });
        QCOMPARE(format, Qt::PlainText);
    }

    void centredOnTheScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QPoint centre;
        WhileShown(LongText(), [&](QMessageBox* box) {
            centre = box->frameGeometry().center();
            box->accept();
        });
        QVERIFY2((centre - screen.center()).manhattanLength() <= 2,
            qPrintable(QString("%1,%2").arg(centre.x()).arg(centre.y())));
    }

    void wrapsAtHalfTheScreenWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("short") << "You must load an image first" << false;
        QTest::newRow("long") << LongText() << true;
    }
    void wrapsAtHalfTheScreenWidth()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrapped);
        const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
        QRect label;
        int lineHeight = 0;
        WhileShown(text, [&](QMessageBox* box) {
            const QLabel* textLabel = box->findChild<QLabel*>("qt_msgbox_label");
            label = textLabel->geometry();
            lineHeight = textLabel->fontMetrics().lineSpacing();
            box->accept();
        });
        QVERIFY2(label.width() <= half, qPrintable(QString::number(label.width())));
        if (wrapped) {
            // Lines fill the half width before they break (Qt's own limit for
            // the whole box would leave the text narrower).
            QVERIFY2(label.width() > half * 9 / 10, qPrintable(QString::number(label.width())));
            QVERIFY(label.height() >= 2 * lineHeight);
        } else {
            QVERIFY(label.height() < 2 * lineHeight);
        }
    }
};

QTEST_MAIN(TestMessageDialog)
#include "test_message_dialog.moc"
