// The error report's full stop: added only after a last byte that sorts after ".".
#include "platform/failures.h"

#include <QTest>

// Passes messages to ErrorReportText and compares what comes back byte for byte with the expected
// text. Most messages come from a table that pairs each one with its expected form, and the rows
// cover both sides of the boundary byte. The last test takes its messages from exception objects
// instead, so the wording of those and the full stop are checked together.
class TestErrorReportText : public QObject {
    Q_OBJECT

private slots:
    void fullStop_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("letter") << QByteArray("Invalid GIF signature") << QByteArray("Invalid GIF signature.");
        QTest::newRow("upper-case letter") << QByteArray("Out of memorY") << QByteArray("Out of memorY.");
        QTest::newRow("digit") << QByteArray("JPEG error #53") << QByteArray("JPEG error #53.");
        QTest::newRow("zero") << QByteArray("0") << QByteArray("0.");
        // "/" is 0x2F, one above the full stop's 0x2E, and the hyphen further down is 0x2D. The
        // two rows together pin the boundary from both sides.
        QTest::newRow("slash, just after the dot") << QByteArray("a/") << QByteArray("a/.");
        QTest::newRow("tilde") << QByteArray("~") << QByteArray("~.");
        // As a signed char 0x80 is -128, below "." at 46, so this row needs the last byte compared
        // as unsigned.
        QTest::newRow("byte 0x80") << QByteArray("x\x80") << QByteArray("x\x80.");
        QTest::newRow("UTF-8 letter") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9.");
        QTest::newRow("byte 0xff") << QByteArray("\xff") << QByteArray("\xff.");
        QTest::newRow("closing parenthesis") << QByteArray("List index out of bounds (3)")
                                             << QByteArray("List index out of bounds (3)");
        QTest::newRow("extension message") << QByteArray("Unknown picture file extension (.jpe)")
                                           << QByteArray("Unknown picture file extension (.jpe)");
        QTest::newRow("exclamation mark") << QByteArray("Stop!") << QByteArray("Stop!");
        QTest::newRow("blank") << QByteArray("trailing ") << QByteArray("trailing ");
        QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
        QTest::newRow("lone full stop") << QByteArray(".") << QByteArray(".");
        QTest::newRow("hyphen, just before the dot") << QByteArray("a-") << QByteArray("a-");
        QTest::newRow("quote") << QByteArray("Cannot open file \"x\"") << QByteArray("Cannot open file \"x\"");
        QTest::newRow("line break") << QByteArray("x\n") << QByteArray("x\n");
    }
    void fullStop()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(ErrorReportText(message.toStdString())), expected);
    }

    void failureMessages()
    {
        // This message ends in ")", 0x29, which sorts before the full stop, so it stays as it is;
        // the next two end in a digit and a letter.
        QCOMPARE(QByteArray::fromStdString(ErrorReportText(EStringListError(-1).message())),
                 QByteArray("List index out of bounds (-1)"));
        QCOMPARE(QByteArray::fromStdString(ErrorReportText(EJPEG(51).message())), QByteArray("JPEG error #51."));
        QCOMPARE(QByteArray::fromStdString(ErrorReportText(EOutOfMemory().message())),
                 QByteArray("Out of memory."));
    }
};

QTEST_APPLESS_MAIN(TestErrorReportText)
#include "test_error_report_text.moc"
