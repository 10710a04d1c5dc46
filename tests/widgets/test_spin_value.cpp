// The delay box's text rules: reading a number, stepping, the rewrite when the
// focus leaves, and which typed characters get in.
#include "platform/controls/spin_value.h"

#include <QTest>

#include <climits>

// Three rules for a number box are checked here as free functions on plain text and integers, so
// no widget is built. Each test function runs once per row of its _data partner and compares a
// single return value, and no state passes between rows. Reading does not apply bounds, while
// stepping and leaving the box do. The metatype declaration lets a SpinDirection travel through a
// test column, as addColumn and QFETCH store values in a QVariant.
Q_DECLARE_METATYPE(SpinDirection)

class TestSpinValue : public QObject {
    Q_OBJECT

private slots:
    // Text that reads as a whole number gives that number, and anything else gives minValue. With
    // a minimum of 1, a result of 1 therefore marks refused text in these rows.
    void value_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "150" << 1 << 150;
        // The minimum is a fallback and not a lower bound: 0 comes back as 0 although minValue is
        // 1, just as 1000 and -5 pass unchanged.
        QTest::newRow("zero") << "0" << 1 << 0;
        QTest::newRow("above the bounds") << "1000" << 1 << 1000;
        QTest::newRow("negative") << "-5" << 1 << -5;
        QTest::newRow("plus sign") << "+7" << 1 << 7;
        QTest::newRow("leading zeros") << "007" << 1 << 7;
        QTest::newRow("blanks around") << " 42 " << 1 << 42;
        QTest::newRow("tab and line break around") << "\t42\n" << 1 << 42;
        QTest::newRow("largest") << "2147483647" << 1 << INT_MAX;
        QTest::newRow("smallest") << "-2147483648" << 1 << INT_MIN;
        // A number outside the int range counts as unreadable. It gives minValue, here 1, and is
        // not held at INT_MAX or wrapped round to INT_MIN.
        QTest::newRow("one past the largest") << "2147483648" << 1 << 1;
        QTest::newRow("one past the smallest") << "-2147483649" << 1 << 1;
        QTest::newRow("far too long") << "123456789012345678901234567890" << 1 << 1;
        // The value decides and not the number of characters, so a limit on text length would
        // break this row: the zeros add nothing and 12 fits.
        QTest::newRow("many leading zeros") << "0000000000000000000000012" << 1 << 12;
        QTest::newRow("empty") << "" << 1 << 1;
        QTest::newRow("blanks only") << "   " << 1 << 1;
        QTest::newRow("lone plus") << "+" << 1 << 1;
        QTest::newRow("lone minus") << "-" << 1 << 1;
        QTest::newRow("two signs") << "+-5" << 1 << 1;
        QTest::newRow("blank after the sign") << "- 5" << 1 << 1;
        QTest::newRow("blank inside") << "4 2" << 1 << 1;
        QTest::newRow("decimal point") << "1.5" << 1 << 1;
        QTest::newRow("trailing decimal point") << "1." << 1 << 1;
        QTest::newRow("decimal comma") << "1,5" << 1 << 1;
        QTest::newRow("letters") << "abc" << 1 << 1;
        QTest::newRow("trailing letter") << "12a" << 1 << 1;
        QTest::newRow("hexadecimal") << "0x10" << 1 << 1;
        QTest::newRow("exponent") << "1e3" << 1 << 1;
        // Only the ASCII digits count. QChar::isDigit also accepts these characters, so a check
        // built on it would let them through.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0664\u0662") << 1 << 1;
        QTest::newRow("full-width digits") << QString::fromUtf8("\uff14\uff12") << 1 << 1;
        // A minimum other than 1 shows that the fallback is the argument passed in and not a fixed
        // 1.
        QTest::newRow("other minimum") << "x" << -10 << -10;
    }
    void value()
    {
        QFETCH(QString, text);
        QFETCH(int, minValue);
        QFETCH(int, expected);
        QCOMPARE(SpinTextValue(text, minValue), expected);
    }

    // The sum or difference is formed first and then held between minValue and maxValue, so the
    // starting value may itself lie outside the bounds.
    void step_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<SpinDirection>("direction");
        QTest::addColumn<int>("increment");
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<int>("expected");
        const auto up = SpinDirection::Up;
        const auto down = SpinDirection::Down;
        QTest::newRow("up") << 1 << up << 1 << 1 << 300 << 2;
        QTest::newRow("down") << 2 << down << 1 << 1 << 300 << 1;
        QTest::newRow("up at the top") << 300 << up << 1 << 1 << 300 << 300;
        QTest::newRow("down at the bottom") << 1 << down << 1 << 1 << 300 << 1;
        QTest::newRow("up from above") << 1000 << up << 1 << 1 << 300 << 300;
        // Stepping down from 1000 gives 999, which is still above 300, so one step lands on the
        // top bound.
        QTest::newRow("down from above") << 1000 << down << 1 << 1 << 300 << 300;
        QTest::newRow("up from below") << -5 << up << 1 << 1 << 300 << 1;
        // 0 - 1 is -1, which is raised to the minimum of 1, so a step down can end higher than it
        // began.
        QTest::newRow("down from zero") << 0 << down << 1 << 1 << 300 << 1;
        QTest::newRow("larger increment") << 5 << up << 10 << 1 << 300 << 15;
        QTest::newRow("larger increment held") << 295 << up << 10 << 1 << 300 << 300;
        // INT_MAX + 1 does not fit an int, and signed overflow is undefined in C++. The expected
        // result needs wider arithmetic or a check before the addition.
        QTest::newRow("up at the 32-bit top") << INT_MAX << up << 1 << INT_MIN << INT_MAX << INT_MAX;
        QTest::newRow("down at the 32-bit bottom") << INT_MIN << down << 1 << INT_MIN << INT_MAX << INT_MIN;
        // The true sum is 4294967294, held to 300. A sum wrapped to 32 bits would be -2 and come
        // out as 1 instead.
        QTest::newRow("huge increment") << INT_MAX << up << INT_MAX << 1 << 300 << 300;
        // Subtracting INT_MIN from 0 gives 2147483648, one more than INT_MAX, so the result is
        // held at INT_MAX. Negating the increment as an int would overflow before any bound was
        // applied.
        QTest::newRow("smallest increment downwards") << 0 << down << INT_MIN << INT_MIN << INT_MAX << INT_MAX;
    }
    void step()
    {
        QFETCH(int, value);
        QFETCH(SpinDirection, direction);
        QFETCH(int, increment);
        QFETCH(int, minValue);
        QFETCH(int, maxValue);
        QFETCH(int, expected);
        QCOMPARE(SteppedSpinValue(value, direction, increment, minValue, maxValue), expected);
    }

    // The bounds are fixed at 1 and 300 in leave(). Only a readable number outside them is
    // replaced, by the nearer bound.
    void leave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside") << "150" << "150";
        QTest::newRow("bottom") << "1" << "1";
        QTest::newRow("top") << "300" << "300";
        QTest::newRow("one above") << "301" << "300";
        QTest::newRow("far above") << "1000" << "300";
        QTest::newRow("zero") << "0" << "1";
        QTest::newRow("negative") << "-20" << "1";
        // Text whose value is within bounds comes back character for character: 007 is not tidied
        // to 7.
        QTest::newRow("leading zeros kept") << "007" << "007";
        QTest::newRow("plus sign kept") << "+5" << "+5";
        // The blanks do not stop the text from being read as 500, and the replacement is the bare
        // bound without them.
        QTest::newRow("blanks around, above") << " 500 " << "300";
        QTest::newRow("empty stays empty") << "" << "";
        QTest::newRow("lone sign stays") << "-" << "-";
        // Unreadable text is left alone here, although SpinTextValue turns the same text into the
        // minimum.
        QTest::newRow("decimal stays") << "1.5" << "1.5";
        // Too large for an int means unreadable, so this text stays, while 2147483647 in the next
        // row can still be read and becomes 300.
        QTest::newRow("beyond 32 bits stays") << "99999999999" << "99999999999";
        QTest::newRow("largest") << "2147483647" << "300";
        QTest::newRow("smallest") << "-2147483648" << "1";
    }
    void leave()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SpinTextOnLeave(text, 1, 300), expected);
    }

    // The separator column stands for the decimal separator of the locale. It is accepted as a
    // typed character even though SpinTextValue refuses a number that contains it.
    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digit") << "7" << "." << true;
        QTest::newRow("digits") << "12" << "." << true;
        QTest::newRow("plus") << "+" << "." << true;
        QTest::newRow("minus") << "-" << "." << true;
        QTest::newRow("point as separator") << "." << "." << true;
        QTest::newRow("comma as separator") << "," << "," << true;
        QTest::newRow("comma, point locale") << "," << "." << false;
        QTest::newRow("point, comma locale") << "." << "," << false;
        // Control characters have to pass, because editing keys such as backspace and paste arrive
        // as typed text too. Refusing them would block editing and not just letters.
        QTest::newRow("backspace") << "\b" << "." << true;
        QTest::newRow("ctrl+v") << "\x16" << "." << true;
        QTest::newRow("delete character") << "\x7f" << "." << true;
        QTest::newRow("no text") << "" << "." << true;
        QTest::newRow("letter") << "a" << "." << false;
        QTest::newRow("exponent letter") << "e" << "." << false;
        QTest::newRow("blank") << " " << "." << false;
        QTest::newRow("no-break space") << QString::fromUtf8("\u00a0") << "." << false;
        // One bad character refuses the whole text, so looking at the first character alone is not
        // enough.
        QTest::newRow("digit then letter") << "1a" << "." << false;
        QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("\u0663") << "." << false;
        QTest::newRow("no separator known") << "." << "" << false;
    }
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, separator);
        QFETCH(bool, accepted);
        QCOMPARE(IsAcceptedSpinTyping(typed, separator), accepted);
    }
};

// The APPLESS variant creates no application object, which is enough as long as the tests need no
// widgets, event loop or window system.
QTEST_APPLESS_MAIN(TestSpinValue)
#include "test_spin_value.moc"
