// The error message dialog: its title, icon, text and single OK button, that
// Enter and Escape both close it, its place in the middle of the screen and its
// text wrapped at half the screen's width.
#include "platform/controls/message_dialog.h"

#include "tests/support/modal_catcher.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Shows the dialog and runs inspect on it while it is open; inspect must close it.
void WhileShown(const QString& text, const std::function<void(QMessageBox*)>& inspect, QWidget* parent = nullptr)
{
    // ShowErrorMessageDialog() does not return while the dialog is open, so the inspection has to
    // come from a timer that fires inside the dialog's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Until the message box is the active modal window the cast gives null, and the next tick
        // tries again.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before inspecting, as inspect may process events and a further tick would
            // run it a second time.
            poll.stop();
            inspect(box);
        }
    });
    poll.start(10);
    // Returns once inspect has closed the box, so the locals captured by reference outlive their
    // use.
    ShowErrorMessageDialog(parent, text);
}

// Many short words, so wrapped lines end close to the width they wrap at.
QString LongText()
{
    // 400 words of two letters and a blank: 1199 characters once the last blank is trimmed.
    return QString("ab ").repeated(400).trimmed();
}

}  // namespace

class TestMessageDialog : public QObject {
    Q_OBJECT

private slots:
    void showsTheErrorWithOneOkButton()
    {
        // Has to exist before the call below, which would otherwise wait for a user to close the
        // dialog.
        ModalCatcher catcher;
        ShowErrorMessageDialog(nullptr, "You must load an image first");
        QCOMPARE(catcher.count(), 1);
        const CaughtModal& box = catcher.at(0);
        QCOMPARE(box.objectName, QString("ErrorMessageDialog"));
        QCOMPARE(box.title, QString("Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QString("You must load an image first"));
        QCOMPARE(box.buttons, QStringList {"OK"});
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
        // Starts with the failing answer, so the test cannot pass if the box was never inspected.
        bool stillOpen = true;
        WhileShown("x", [&](QMessageBox* box) {
            QTest::keyClick(box, Qt::Key(key));
            // clickedButton() is null when the key reached no button; the empty string then fails
            // the comparison.
            pressed = box->clickedButton() ? box->clickedButton()->text() : QString();
            stillOpen = box->isVisible();
        });
        QCOMPARE(pressed, QString("OK"));
        QVERIFY(!stillOpen);
    }

    void markupIsShownAsText()
    {
        // Begins as rich text, so only a format really read from the label can pass. With Qt's
        // automatic detection the tags would be taken as markup.
        Qt::TextFormat format = Qt::RichText;
        WhileShown("<b>a.jpg</b>", [&](QMessageBox* box) {
            // QMessageBox gives its text label this object name; the tests below find it the same
            // way.
            format = box->findChild<QLabel*>("qt_msgbox_label")->textFormat();
            box->accept();
        });
        QCOMPARE(format, Qt::PlainText);
    }

    void centredOnTheScreenNotOnItsParent()
    {
        QWidget parent;
        // Near the top left corner, far from the middle of the screen, so a box centred over its
        // parent, as Qt does by default, would be noticed.
        parent.setGeometry(10, 10, 300, 200);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QPoint centre;
        WhileShown(
            LongText(),
            [&](QMessageBox* box) {
                // The frame geometry counts the title bar and borders, where the window system
                // adds them.
                centre = box->frameGeometry().center();
                box->accept();
            },
            &parent);
        // QRect::center() rounds down, so each direction may be a pixel off; the length adds both
        // up.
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
        // 960 pixels on the 1920-pixel screen set up in main().
        const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
        QRect label;
        QSize box;
        int lineHeight = 0;
        WhileShown(text, [&](QMessageBox* shown) {
            const QLabel* textLabel = shown->findChild<QLabel*>("qt_msgbox_label");
            // In the box's own coordinates, which is why its right edge can be compared with the
            // box's width below.
            label = textLabel->geometry();
            box = shown->size();
            lineHeight = textLabel->fontMetrics().lineSpacing();
            shown->accept();
        });
        QVERIFY2(label.width() <= half, qPrintable(QString::number(label.width())));
        QVERIFY2(label.right() < box.width(), qPrintable(QString("%1 in %2").arg(label.right()).arg(box.width())));
        if (wrapped) {
            // Lines fill the half width before they break (Qt's own limits
            // would leave the text narrower).
            QVERIFY2(label.width() > half * 9 / 10, qPrintable(QString::number(label.width())));
            // Two line heights or more prove that the text really broke.
            QVERIFY(label.height() >= 2 * lineHeight);
        } else {
            QVERIFY(label.height() < 2 * lineHeight);
        }
    }

    // 300 letters without a blank offer no place to wrap, so the box is tempted to grow with the
    // word.
    void wordLongerThanTheScreenKeepsTheBoxOnIt()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QRect box;
        WhileShown("Cannot open file \"/tmp/" + QString("x").repeated(300) + ".jpg\"", [&](QMessageBox* shown) {
            box = shown->geometry();
            shown->accept();
        });
        QVERIFY2(box.width() <= screen.width() && box.left() >= screen.left(),
            qPrintable(QString("%1 wide at %2").arg(box.width()).arg(box.x())));
    }
};

// On a wide screen QMessageBox's own width limit lies below half the screen plus
// the icon, so the tests run on one: 1920 pixels wide.
int main(int argc, char** argv)
{
    // Declared before the application, so the folder and the screen description in it last until
    // the application is gone.
    QTemporaryDir folder;
    // Only the offscreen platform takes a made-up screen; on another one the tests run on the
    // screen that is there.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && folder.isValid()) {
        QFile screens(folder.filePath("screens.json"));
        if (!screens.open(QIODevice::WriteOnly))
            return 1;
        screens.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closed so that the whole text is on disk before the platform plugin reads it.
        screens.close();
        // The platform is chosen while QApplication is constructed, so the variable must be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
    QApplication app(argc, argv);
    TestMessageDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_message_dialog.moc"
