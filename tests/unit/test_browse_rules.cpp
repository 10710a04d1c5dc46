// The browsing rules: counter text, path split, extension, entry comparison,
// position search, step guards, slideshow wrap and the entry lookup.
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "platform/failures.h"

#include <QTest>

#include <climits>
#include <cstdint>

namespace {

// QCOMPARE prints a QByteArray with its differing bytes when a row fails, so results are brought
// into that type before they are compared.
QByteArray bytes(const std::string& s)
{
    return QByteArray::fromStdString(s);
}

// Adds the entries in the order given and leaves duplicates in, which the position tests rely on.
TStringList listOf(const QByteArrayList& entries)
{
    TStringList list;
    for (const QByteArray& entry : entries)
        list.Add(entry.toStdString());
    return list;
}

// Built from pointer and size, so the delimiter sets are copied whole without counting on a
// terminating zero. As QByteArrays they fit the table columns below.
const QByteArray kLinux(kLinuxPathDelimiters.data(), qsizetype(kLinuxPathDelimiters.size()));
const QByteArray kWindows(kWindowsPathDelimiters.data(), qsizetype(kWindowsPathDelimiters.size()));

}  // namespace

// Each slot named X_data fills a table, and Qt Test then runs slot X once per row, where QFETCH
// reads the columns by name and type. A column's type in addColumn must therefore match the one in
// its QFETCH. Slots without a table run once.
class TestBrowseRules : public QObject {
    Q_OBJECT

private slots:
    void counterText_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("position 3 of 12") << 3 << 12 << QByteArray("3 / 12");
        // Position 0 means that the shown picture is not in the list; the count is still given.
        QTest::newRow("no position") << 0 << 5 << QByteArray("0 / 5");
        QTest::newRow("empty list") << 0 << 0 << QByteArray("0 / 0");
        QTest::newRow("one of one") << 1 << 1 << QByteArray("1 / 1");
        QTest::newRow("no grouping, no padding") << 1000000 << 2000000 << QByteArray("1000000 / 2000000");
        QTest::newRow("negative") << -1 << 0 << QByteArray("-1 / 0");
        // The two ends of the 32-bit range show that the number is written whole, sign included.
        QTest::newRow("lowest") << INT32_MIN << 7 << QByteArray("-2147483648 / 7");
        QTest::newRow("highest") << INT32_MAX << INT_MAX << QByteArray("2147483647 / 2147483647");
    }
    void counterText()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QByteArray, expected);
        const QByteArray text = bytes(CounterText(index, count));
        QCOMPARE(text, expected);
        // The slideshow tells "never opened" by the box's initial text.
        QVERIFY(text != "0/0");
    }

    void splitPath_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("delimiters");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("fileName");
        QTest::newRow("linux: full path") << QByteArray("/home/u/Pics/a.jpg") << kLinux
                                          << QByteArray("/home/u/Pics/") << QByteArray("a.jpg");
        QTest::newRow("linux: root") << QByteArray("/a.jpg") << kLinux << QByteArray("/") << QByteArray("a.jpg");
        QTest::newRow("linux: folder only") << QByteArray("/home/u/") << kLinux << QByteArray("/home/u/")
                                            << QByteArray();
        QTest::newRow("linux: bare name") << QByteArray("a.jpg") << kLinux << QByteArray() << QByteArray("a.jpg");
        QTest::newRow("linux: empty") << QByteArray() << kLinux << QByteArray() << QByteArray();
        // The colon splits only under the Windows delimiters. Here the last slash decides, so
        // "12:30.jpg" stays one name.
        QTest::newRow("linux: colon is a name byte") << QByteArray("/p/12:30.jpg") << kLinux << QByteArray("/p/")
                                                     << QByteArray("12:30.jpg");
        QTest::newRow("linux: backslash is a name byte") << QByteArray("/p/a\\b.jpg") << kLinux
                                                         << QByteArray("/p/") << QByteArray("a\\b.jpg");
        QTest::newRow("linux: relative with dots") << QByteArray("./x/../a.jpg") << kLinux
                                                   << QByteArray("./x/../") << QByteArray("a.jpg");
        // Paths are plain bytes: 0xE9 and 0xFF alone are not valid UTF-8 and must come through
        // unchanged, as a Linux file name may hold them.
        QTest::newRow("linux: non-UTF-8 bytes") << QByteArray("/p\xe9/\xff.jpg") << kLinux
                                                << QByteArray("/p\xe9/") << QByteArray("\xff.jpg");
        QTest::newRow("windows: full path") << QByteArray("D:\\Pics\\a.jpg") << kWindows
                                            << QByteArray("D:\\Pics\\") << QByteArray("a.jpg");
        // The colon counts as a delimiter here and stays with the folder, so "D:a.jpg" gives "D:"
        // and "a.jpg".
        QTest::newRow("windows: drive relative") << QByteArray("D:a.jpg") << kWindows << QByteArray("D:")
                                                 << QByteArray("a.jpg");
        QTest::newRow("windows: folder only") << QByteArray("D:\\Pics\\") << kWindows << QByteArray("D:\\Pics\\")
                                              << QByteArray();
        QTest::newRow("windows: bare name") << QByteArray("a.jpg") << kWindows << QByteArray()
                                            << QByteArray("a.jpg");
        // The only Windows delimiter in this path is the colon, so the cut falls right after "D:"
        // and the slashes remain part of the file name.
        QTest::newRow("windows: slash is no delimiter") << QByteArray("D:/Pics/a.jpg") << kWindows
                                                        << QByteArray("D:") << QByteArray("/Pics/a.jpg");
    }
    void splitPath()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, delimiters);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, fileName);
        const PathParts parts = SplitPath(path.toStdString(), delimiters.toStdString());
        QCOMPARE(bytes(parts.folder), folder);
        QCOMPARE(bytes(parts.fileName), fileName);
        // Nothing is lost or added by the split: folder and name joined give the path back byte
        // for byte, because the delimiter stays at the folder's end.
        QCOMPARE(bytes(parts.folder + parts.fileName), path);
    }

    void splitPathDefaultsToLinux()
    {
        // Tells the two delimiter sets apart by one path: the Linux set cuts at the slash and
        // leaves "12:30.jpg", while the Windows set would cut at the last colon and leave
        // "30.jpg".
        QCOMPARE(bytes(SplitPath("D:\\x/12:30.jpg").fileName), QByteArray("12:30.jpg"));
    }

    void pictureExtension_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("delimiters");
        QTest::addColumn<QByteArray>("extension");
        QTest::newRow("lower case") << QByteArray("/p/a.jpg") << kLinux << QByteArray("jpg");
        // The extension is returned as written, without its dot. A caller that looks for "jpg" has
        // to deal with letter case itself.
        QTest::newRow("case kept") << QByteArray("/p/PHOTO.JPG") << kLinux << QByteArray("JPG");
        QTest::newRow("no extension") << QByteArray("/p/photo") << kLinux << QByteArray();
        // A name that ends in a dot gives the same empty result as a name without one.
        QTest::newRow("trailing dot") << QByteArray("/p/photo.") << kLinux << QByteArray();
        // A dot counts only after the last delimiter, so the one in "x.d" is not taken for the
        // start of an extension "d/photo".
        QTest::newRow("dot in folder name") << QByteArray("/p/x.d/photo") << kLinux << QByteArray();
        QTest::newRow("jpe") << QByteArray("/p/a.jpe") << kLinux << QByteArray("jpe");
        QTest::newRow("several dots") << QByteArray("/p/a.b.jpeg") << kLinux << QByteArray("jpeg");
        // A leading dot is treated like any other, so a hidden file named just ".jpg" has the
        // extension "jpg".
        QTest::newRow("hidden name") << QByteArray("/p/.jpg") << kLinux << QByteArray("jpg");
        QTest::newRow("bare name") << QByteArray("a.gif") << kLinux << QByteArray("gif");
        // The same backslash that ends a folder in the Windows row below is part of the extension
        // here, giving "b\c".
        QTest::newRow("linux: backslash is a name byte") << QByteArray("/p/a.b\\c") << kLinux
                                                         << QByteArray("b\\c");
        QTest::newRow("windows: dot in folder name") << QByteArray("D:\\x.d\\photo") << kWindows << QByteArray();
        QTest::newRow("windows: drive relative") << QByteArray("D:a.Bmp") << kWindows << QByteArray("Bmp");
        // The colon is the last delimiter and comes after the dot, which makes "c" the file name,
        // and that has no dot.
        QTest::newRow("windows: colon after dot") << QByteArray("a.b:c") << kWindows << QByteArray();
    }
    void pictureExtension()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, delimiters);
        QFETCH(QByteArray, extension);
        QCOMPARE(bytes(PictureExtension(path.toStdString(), delimiters.toStdString())), extension);
    }

    void sameEntry_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << QByteArray("/p/a.jpg") << QByteArray("/p/a.jpg") << true;
        QTest::newRow("letter case") << QByteArray("/p/a.jpg") << QByteArray("/p/A.jpg") << false;
        QTest::newRow("prefix") << QByteArray("/p/a.jpg") << QByteArray("/p/a.jp") << false;
        // Entries are compared as text, not as files: both paths lead to the same picture, yet
        // they count as different.
        QTest::newRow("not normalised") << QByteArray("/p/./a.jpg") << QByteArray("/p/a.jpg") << false;
        QTest::newRow("doubled slash") << QByteArray("/p//a.jpg") << QByteArray("/p/a.jpg") << false;
        QTest::newRow("non-UTF-8 bytes") << QByteArray("/p/\xe9.jpg") << QByteArray("/p/\xe9.jpg") << true;
        // The same accented letter takes one byte in Latin-1 and two in UTF-8, so the entries
        // differ.
        QTest::newRow("Latin-1 vs UTF-8") << QByteArray("/p/\xe9.jpg") << QByteArray("/p/\xc3\xa9.jpg") << false;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
    }
    void sameEntry()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(SameEntry(a.toStdString(), b.toStdString()), same);
        // Run with the arguments swapped as well, since the answer must not depend on which side
        // is the shorter or the list's own.
        QCOMPARE(SameEntry(b.toStdString(), a.toStdString()), same);
    }

    void findPosition_data()
    {
        QTest::addColumn<QByteArrayList>("entries");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        // Positions count from 1, so "/p/a.jpg" at the front is found at 1, and 0 stays free to
        // mean no position.
        const QByteArrayList abc{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
        QTest::newRow("first") << abc << QByteArray("/p/a.jpg") << 0 << 1;
        QTest::newRow("middle") << abc << QByteArray("/p/b.jpg") << 0 << 2;
        QTest::newRow("last") << abc << QByteArray("/p/c.jpg") << 0 << 3;
        QTest::newRow("match overwrites any start") << abc << QByteArray("/p/b.jpg") << -9 << 2;
        // The path stands at 1 and 3 and the answer is 3: a later match replaces an earlier one,
        // so the search may not stop at the first.
        QTest::newRow("duplicates: last wins")
            << QByteArrayList{"/p/a.jpg", "/p/b.jpg", "/p/a.jpg", "/p/c.jpg"} << QByteArray("/p/a.jpg") << 0 << 3;
        QTest::newRow("all the same") << QByteArrayList{"/p/a.jpg", "/p/a.jpg", "/p/a.jpg"}
                                      << QByteArray("/p/a.jpg") << 0 << 3;
        QTest::newRow("case mismatch") << QByteArrayList{"/p/Photo.jpg"} << QByteArray("/p/photo.jpg") << 0 << 0;
        // Without a match the caller's value is left alone, not set to 0: start 5 stays 5. A
        // caller that wants 0 for "not found" must set it beforehand.
        QTest::newRow("no match keeps a non-zero start") << abc << QByteArray("/p/d.jpg") << 5 << 5;
        QTest::newRow("no match keeps a negative start") << abc << QByteArray("/p/a.JPG") << -3 << -3;
        QTest::newRow("empty list") << QByteArrayList{} << QByteArray("/p/a.jpg") << 7 << 7;
    }
    void findPosition()
    {
        QFETCH(QByteArrayList, entries);
        QFETCH(QByteArray, path);
        QFETCH(int, start);
        QFETCH(int, expected);
        const TStringList list = listOf(entries);
        // The index goes in and comes out through the same variable, so it has to be given its
        // start value before the call.
        int32_t index = start;
        FindPosition(list, path.toStdString(), index);
        QCOMPARE(index, expected);
    }

    void stepGuards_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("previous");
        // Both guards are plain signed comparisons: the only empty-list positions the
        // program reaches are 0 and 1, where neither command moves.
        QTest::newRow("empty, 0") << 0 << 0 << false << false;
        QTest::newRow("empty, 1") << 1 << 0 << false << false;
        // The previous guard looks at the index alone: 2 is above 1, so it allows the step
        // although the list is empty.
        QTest::newRow("empty, 2") << 2 << 0 << false << true;
        QTest::newRow("empty, highest") << INT32_MAX << 0 << false << true;
        QTest::newRow("empty, -1") << -1 << 0 << true << false;
        QTest::newRow("empty, lowest") << INT32_MIN << 0 << true << false;
        // From position 0 the next command moves on to the first entry, since 0 is below 1; there
        // is nothing before it to go back to.
        QTest::newRow("one entry, no position") << 0 << 1 << true << false;
        QTest::newRow("one entry, at it") << 1 << 1 << false << false;
        QTest::newRow("five, no position") << 0 << 5 << true << false;
        QTest::newRow("five, first") << 1 << 5 << true << false;
        QTest::newRow("five, second") << 2 << 5 << true << true;
        QTest::newRow("five, before last") << 4 << 5 << true << true;
        QTest::newRow("five, last") << 5 << 5 << false << true;
        QTest::newRow("five, past the end") << 6 << 5 << false << true;
        // The count is the highest int here, so a guard that computed index + 1 or count + 1 first
        // could overflow in this row or the next.
        QTest::newRow("huge list, before last") << INT32_MAX - 1 << INT_MAX << true << true;
        QTest::newRow("huge list, last") << INT32_MAX << INT_MAX << false << true;
    }
    void stepGuards()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(bool, next);
        QFETCH(bool, previous);
        QCOMPARE(CanStepNext(index, count), next);
        // The guard for stepping back takes no count, which is why a position past the end, such
        // as 6 of 5, may still go back.
        QCOMPARE(CanStepPrevious(index), previous);
    }

    void nextSlideIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("no position") << 0 << 3 << 1;
        QTest::newRow("first to second") << 1 << 3 << 2;
        QTest::newRow("to the last") << 2 << 3 << 3;
        QTest::newRow("last wraps") << 3 << 3 << 1;
        // Any index at or above the count leads back to 1, not only the last one: 7 of 3 gives 1.
        QTest::newRow("past the end wraps") << 7 << 3 << 1;
        QTest::newRow("one entry stays") << 1 << 1 << 1;
        // An empty list also gives 1, a position with no entry behind it, so the result must not
        // be used for a lookup without checking the count.
        QTest::newRow("empty list") << 0 << 0 << 1;
        QTest::newRow("highest wraps") << INT32_MAX << 5 << 1;
        QTest::newRow("huge list, to the last") << INT32_MAX - 1 << INT_MAX << INT32_MAX;
        // At the highest index the function must wrap without first adding 1, which would
        // overflow.
        QTest::newRow("huge list, last wraps") << INT32_MAX << INT_MAX << 1;
        QTest::newRow("negative moves on") << -3 << 5 << -2;
    }
    void nextSlideIndex()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(NextSlideIndex(index, count), expected);
    }

    void entryAtReadsOneBased()
    {
        // The first and third entries are equal, so the middle one is what shows that the index
        // really selects.
        const TStringList list = listOf({"/p/a.jpg", "/p/b.jpg", "/p/a.jpg"});
        QCOMPARE(bytes(EntryAt(list, 1)), QByteArray("/p/a.jpg"));
        QCOMPARE(bytes(EntryAt(list, 2)), QByteArray("/p/b.jpg"));
        QCOMPARE(bytes(EntryAt(list, 3)), QByteArray("/p/a.jpg"));
    }

    void entryAtOutOfBounds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty, 1") << 0 << 1 << QByteArray("List index out of bounds (0)");
        // The message carries the zero-based index, one less than the argument: 0 is reported as
        // -1, and 4 in a list of three as 3.
        QTest::newRow("empty, 0") << 0 << 0 << QByteArray("List index out of bounds (-1)");
        QTest::newRow("no position") << 3 << 0 << QByteArray("List index out of bounds (-1)");
        QTest::newRow("past the end") << 3 << 4 << QByteArray("List index out of bounds (3)");
        QTest::newRow("negative") << 3 << -7 << QByteArray("List index out of bounds (-8)");
        QTest::newRow("highest") << 3 << INT32_MAX << QByteArray("List index out of bounds (2147483646)");
        // Taking 1 from the lowest 32-bit value wraps round to the highest, and that is the number
        // the message must show.
        QTest::newRow("lowest wraps") << 3 << INT32_MIN << QByteArray("List index out of bounds (2147483647)");
    }
    void entryAtOutOfBounds()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QByteArray, message);
        TStringList list;
        // Only the number of entries matters here, so they are all alike.
        for (int i = 0; i < count; ++i)
            list.Add("/p/x.jpg");
        try {
            EntryAt(list, index);
            // Reached only if EntryAt returned normally; it records the failure and leaves the
            // slot.
            QFAIL("no failure");
        } catch (const EStringListError& e) {
            QCOMPARE(bytes(e.message()), message);
        }
    }

    void listKeepsOrderAndDuplicates()
    {
        TStringList list = listOf({"/p/b.jpg", "/p/a.jpg", "/p/b.jpg"});
        QCOMPARE(list.Count(), 3);
        // Strings counts from 0, unlike EntryAt, which takes positions from 1.
        QCOMPARE(bytes(list.Strings(0)), QByteArray("/p/b.jpg"));
        QCOMPARE(bytes(list.Strings(1)), QByteArray("/p/a.jpg"));
        QCOMPARE(bytes(list.Strings(2)), QByteArray("/p/b.jpg"));
        list.Clear();
        QCOMPARE(list.Count(), 0);
        // Once cleared, even index 0 is out of bounds and has to throw, not return an empty text.
        QVERIFY_THROWS_EXCEPTION(EStringListError, list.Strings(0));
    }
};

// Runs the slots without creating an application object; they need no event loop or window.
QTEST_APPLESS_MAIN(TestBrowseRules)
#include "test_browse_rules.moc"
