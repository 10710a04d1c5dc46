// The list following its folder, without a folder: names added and removed in the
// listing's name order, the position kept on its entry, the shown picture that
// left the list and the steps from there; and the kernel's records decoded.
#include "browse/core/folder_events.h"
#include "browse/core/folder_listing.h"
#include "browse/core/list_follow.h"
#include "browse/core/picture_list.h"

#include <QTest>

#include <sys/inotify.h>

#include <cstring>

namespace {

// Entries are full paths, so each name in the tables gets this prefix. The folder need not exist,
// as the tests here work on lists and bytes in memory.
const std::string kFolder = "/p/";

// Names are separated by blanks, so none of them may contain one. Skipping empty parts makes "" an
// empty list instead of a list with one empty name.
TStringList listOf(const QString& names)
{
    TStringList list;
    for (const QString& name : names.split(' ', Qt::SkipEmptyParts))
        list.Add(kFolder + name.toStdString());
    return list;
}

// The reverse of listOf: it cuts the prefix off by length, so each entry must begin with kFolder.
QString namesOf(const TStringList& list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << QString::fromStdString(list.Strings(i).substr(kFolder.size()));
    return names.join(' ');
}

// One inotify record as the kernel writes it: the name zero-padded to a multiple of 4.
void appendRecord(std::string& data, int watch, uint32_t mask, const std::string& name)
{
    inotify_event record{};
    record.wd = watch;
    record.mask = mask;
    // Rounds up so that at least one zero byte follows the name: the 7 bytes of "new.jpg" take 8,
    // and the 8 of "gone.jpg" take 12. Without a name the length is 0.
    record.len = name.empty() ? 0 : static_cast<uint32_t>((name.size() + 4) / 4 * 4);
    data.append(reinterpret_cast<const char*>(&record), sizeof record);
    std::string padded = name;
    padded.resize(record.len, '\0');
    data += padded;
}

}  // namespace

// Additions and removals are tested on local variables handed over in a FollowedList, the steps
// back on the shared ShownEntryLeft. Records are decoded from a string built here.
class TestListFollow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a left entry set by one
    // test cannot affect the next.
    void init() { ShownEntryLeft.reset(); }

    // Each step: "+name" adds, "-name" removes. The list, the position and the left
    // entry ("name@before", or empty) after all of them.
    void changes_data()
    {
        QTest::addColumn<QString>("list");
        // Positions count from 1: in "b.jpg d.jpg", 2 is d.jpg. 0 stands before the first entry.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("wantList");
        QTest::addColumn<int>("wantIndex");
        QTest::addColumn<QString>("wantLeft");

        // The new name takes place 1 and pushes d.jpg from 2 to 3, and the position goes with it.
        QTest::newRow("added before the position") << "b.jpg d.jpg" << 2 << "+a.jpg" << "a.jpg b.jpg d.jpg" << 3 << "";
        QTest::newRow("added after the position") << "b.jpg d.jpg" << 1 << "+c.jpg" << "b.jpg c.jpg d.jpg" << 1 << "";
        QTest::newRow("added right after the position") << "b.jpg d.jpg" << 2 << "+e.jpg" << "b.jpg d.jpg e.jpg" << 2 << "";
        QTest::newRow("added to an empty list") << "" << 0 << "+a.jpg" << "a.jpg" << 0 << "";
        // The position starts on C.jpg at 2. B.JPG goes in before it, giving 3; c.jpg equals C.jpg
        // but for case and follows it by byte value, so 3 stays; A.jpg goes in ahead of a.jpg,
        // giving 4.
        QTest::newRow("letter case ignored, then bytes") << "a.jpg C.jpg" << 2 << "+B.JPG +c.jpg +A.jpg"
                                                          << "A.jpg a.jpg B.JPG C.jpg c.jpg" << 4 << "";
        // A path already in the list is not added again, unlike in the folder listing, which
        // appends without looking.
        QTest::newRow("added twice") << "a.jpg b.jpg" << 2 << "+a.jpg +b.jpg" << "a.jpg b.jpg" << 2 << "";
        QTest::newRow("hidden and other names") << "b.jpg" << 1 << "+.a.jpg +a.png +a.jpg.part +a.JPG"
                                                 << "a.JPG b.jpg" << 2 << "";
        QTest::newRow("removed before the position") << "a.jpg b.jpg c.jpg" << 3 << "-a.jpg" << "b.jpg c.jpg" << 2 << "";
        QTest::newRow("removed after the position") << "a.jpg b.jpg c.jpg" << 1 << "-c.jpg" << "a.jpg b.jpg" << 1 << "";
        // Removal goes by the exact bytes: A.jpg does not take out a.jpg, although the two sort
        // together when case is ignored.
        QTest::newRow("removed, not listed") << "a.jpg b.jpg" << 2 << "-c.jpg -A.jpg" << "a.jpg b.jpg" << 2 << "";
        // The position falls back to the entry before the removed one, and the number after "@" is
        // how many entries stand before the gap. The entry after position 1 is now c.jpg, which
        // moved up into the gap.
        QTest::newRow("the shown one removed") << "a.jpg b.jpg c.jpg" << 2 << "-b.jpg" << "a.jpg c.jpg" << 1 << "b.jpg@1";
        QTest::newRow("the first removed while shown") << "a.jpg b.jpg" << 1 << "-a.jpg" << "b.jpg" << 0 << "a.jpg@0";
        QTest::newRow("the last removed while shown") << "a.jpg b.jpg" << 2 << "-b.jpg" << "a.jpg" << 1 << "b.jpg@1";
        // Removing c.jpg leaves the position and the count at 2; removing a.jpg, which stands
        // before the gap, lowers both to 1.
        QTest::newRow("left, then one before it removed") << "a.jpg b.jpg c.jpg d.jpg" << 3 << "-c.jpg -a.jpg"
                                                           << "b.jpg d.jpg" << 1 << "c.jpg@1";
        QTest::newRow("left, then one after it removed") << "a.jpg b.jpg c.jpg d.jpg" << 2 << "-b.jpg -c.jpg"
                                                          << "a.jpg d.jpg" << 1 << "b.jpg@1";
        // In this row and the next the new name lands at place 2, right behind position 1. Only
        // comparison with the left name tells them apart: b.jpg sorts before c.jpg, so position
        // and count rise to 2, while d.jpg sorts after it and leaves both at 1.
        QTest::newRow("left, then added before its place") << "a.jpg c.jpg e.jpg" << 2 << "-c.jpg +b.jpg"
                                                            << "a.jpg b.jpg e.jpg" << 2 << "c.jpg@2";
        QTest::newRow("left, then added after its place") << "a.jpg c.jpg e.jpg" << 2 << "-c.jpg +d.jpg"
                                                           << "a.jpg d.jpg e.jpg" << 1 << "c.jpg@1";
        // When the left name returns, the position goes back onto it, at 2, and the left entry is
        // cleared.
        QTest::newRow("left, then back") << "a.jpg c.jpg e.jpg" << 2 << "-c.jpg +d.jpg +c.jpg"
                                          << "a.jpg c.jpg d.jpg e.jpg" << 2 << "";
        // A rename arrives as a removal and an addition. The position is not carried over to the
        // new name but stays at the old one's gap.
        QTest::newRow("renamed: the shown one") << "a.jpg c.jpg e.jpg" << 2 << "-c.jpg +f.jpg"
                                                 << "a.jpg e.jpg f.jpg" << 1 << "c.jpg@1";
        QTest::newRow("renamed: another one") << "a.jpg c.jpg e.jpg" << 2 << "-e.jpg +b.jpg"
                                               << "a.jpg b.jpg c.jpg" << 3 << "";
        QTest::newRow("renamed: case only") << "a.jpg c.jpg" << 2 << "-a.jpg +A.jpg" << "A.jpg c.jpg" << 2 << "";
    }

    void changes()
    {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(QString, steps);
        QFETCH(QString, wantList);
        QFETCH(int, wantIndex);
        QFETCH(QString, wantLeft);

        TStringList entries = listOf(list);
        int32_t position = index;
        std::optional<LeftEntry> left;
        // The followed list refers to the three locals, so each step changes them in place and the
        // checks after the loop read them directly.
        const FollowedList followed{entries, position, left};
        for (const QString& step : steps.split(' ')) {
            const std::string path = kFolder + step.mid(1).toStdString();
            if (step.startsWith('+'))
                AddListedPicture(followed, path);
            else
                RemoveListedPicture(followed, path);
        }
        QCOMPARE(namesOf(entries), wantList);
        QCOMPARE(position, wantIndex);
        const QString gotLeft =
            left ? QString::fromStdString(left->path.substr(kFolder.size())) + '@' + QString::number(left->before) : "";
        QCOMPARE(gotLeft, wantLeft);
    }

    // Kept in the listing's own order, whichever way it was reached.
    void addedInTheListingsOrder()
    {
        const std::vector<std::string> names{"b10.jpg", "B2.JPG", "a_1.jpg", "A-1.jpg", "b1.jpg", "\xc3\xa9.jpg",
                                             "Z.jpg",   "b.jpg",  "a.jpg",   "A.JPG"};
        TStringList entries;
        int32_t position = 0;
        std::optional<LeftEntry> left;
        for (const std::string& name : names)
            AddListedPicture({entries, position, left}, kFolder + name);
        // Checking neighbours is enough to prove the order of the whole list. As the loop would
        // also pass on an empty list, the count is compared afterwards.
        for (int i = 1; i < entries.Count(); ++i)
            QVERIFY(ListedBefore(entries.Strings(i - 1), entries.Strings(i)));
        QCOMPARE(entries.Count(), int(names.size()));
    }

    // From the left entry: previous shows the entry before where it was, once;
    // at the start of the list nothing moves.
    void stepBackFromTheLeftEntry()
    {
        // The picture shown was the second entry and has left, so position 1 already names the
        // entry before it. The first step back therefore succeeds without changing the number and
        // uses up the left entry; the second finds nothing before 1.
        int32_t position = 1;
        ShownEntryLeft = LeftEntry{kFolder + "b.jpg", 1};
        QVERIFY(ShownEntryHasLeft(position));
        QVERIFY(StepBack(position));
        QCOMPARE(position, 1);
        QVERIFY(!ShownEntryHasLeft(position));
        QVERIFY(!StepBack(position));
        QCOMPARE(position, 1);

        // With no entry before the gap there is nothing to show, so the step is refused.
        position = 0;
        ShownEntryLeft = LeftEntry{kFolder + "a.jpg", 0};
        QVERIFY(!StepBack(position));
        QCOMPARE(position, 0);

        // A position moved on since says nothing of the left entry.
        position = 2;
        // The left entry counts only while the position equals its number of entries before. Here
        // 2 differs from 1, so this is an ordinary step from 2 to 1.
        ShownEntryLeft = LeftEntry{kFolder + "b.jpg", 1};
        QVERIFY(!ShownEntryHasLeft(position));
        QVERIFY(StepBack(position));
        QCOMPARE(position, 1);
    }

    void recordsDecoded()
    {
        std::string data;
        appendRecord(data, 1, IN_CREATE, "new.jpg");
        appendRecord(data, 1, IN_MODIFY, "new.jpg");
        appendRecord(data, 1, IN_CLOSE_WRITE, "new.jpg");
        appendRecord(data, 1, IN_MOVED_FROM, "old.jpg");
        // A file moved in gives two events, Added and then Closed, as no later close can be
        // expected to report it complete.
        appendRecord(data, 1, IN_MOVED_TO, "shown.jpg");
        appendRecord(data, 1, IN_ATTRIB, "shown.jpg");
        appendRecord(data, 1, IN_DELETE, "gone.jpg");
        // The directory flag makes the decoder drop the record, even though the name looks like a
        // picture's.
        appendRecord(data, 1, IN_CREATE | IN_ISDIR, "sub.jpg");
        appendRecord(data, 2, IN_DELETE_SELF, "");
        appendRecord(data, 2, IN_IGNORED, "");
        appendRecord(data, -1, IN_Q_OVERFLOW, "");
        appendRecord(data, 1, IN_CREATE, "cut.jpg");
        // "cut.jpg" is padded to 8 bytes, of which 6 remain. The record promises more than the
        // data holds and must be left out, not read past the end.
        data.resize(data.size() - 2);  // the last record cut short

        QStringList got;
        for (const FolderEvent& event : DecodeFolderEvents(data.data(), data.size()))
            got << QString("%1 %2 %3").arg(event.watch).arg(int(event.change)).arg(QString::fromStdString(event.name));
        const auto want = [](int watch, FolderChange change, const char* name) {
            return QString("%1 %2 %3").arg(watch).arg(int(change)).arg(name);
        };
        // Twelve records give eleven events: the directory and the cut record yield none, and the
        // move into the folder yields two. The order of the records is kept.
        QCOMPARE(got, QStringList({want(1, FolderChange::Added, "new.jpg"), want(1, FolderChange::Written, "new.jpg"),
                                   want(1, FolderChange::Closed, "new.jpg"), want(1, FolderChange::Removed, "old.jpg"),
                                   want(1, FolderChange::Added, "shown.jpg"), want(1, FolderChange::Closed, "shown.jpg"),
                                   want(1, FolderChange::Written, "shown.jpg"), want(1, FolderChange::Removed, "gone.jpg"),
                                   want(2, FolderChange::Ended, ""), want(2, FolderChange::Ended, ""),
                                   want(-1, FolderChange::Overflowed, "")}));
    }
};

QTEST_APPLESS_MAIN(TestListFollow)
#include "test_list_follow.moc"
