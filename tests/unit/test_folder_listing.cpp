// The folder listing on real folders: which entries are listed, under which bytes,
// in which order (by name, whatever the file system keeps).
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"

#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A fresh folder, removed with everything in it (links not followed); its path
// ends in "/". Removal works on raw bytes, so names that are not UTF-8 go too.
class ScratchFolder {
public:
    // mkdtemp replaces the six X's in place, which is why it gets the string's own buffer, and
    // creates the folder. If it fails, path_ stays empty; isValid reports that and the destructor
    // then removes nothing.
    ScratchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orlavo-listing-XXXXXX";
        if (mkdtemp(pattern.data()))
            path_ = pattern + "/";
    }
    ~ScratchFolder()
    {
        // FTW_DEPTH visits a folder after its contents, as it must be empty before it can be
        // removed. FTW_PHYS reports links themselves instead of following them, so a link's target
        // is not walked. At most 16 descriptors are held open at once.
        if (!path_.empty())
            nftw(path_.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    bool isValid() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // Adds no separator, since path_ already ends in one; names with folders in them, such as
    // "sub/inner.jpg", work too.
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    // remove deletes files and empty folders alike. A result other than zero ends the walk, so one
    // entry that cannot be removed leaves the rest in place.
    static int removeOne(const char* path, const struct stat*, int, FTW*) { return remove(path); }
    std::string path_;
};

// O_EXCL makes this fail when the name is already taken, so a name used twice, or two names the
// file system treats as one, shows up as a failed check.
bool makeFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, "\xff\xd8\xff\xd9", 4) == 4;
    // close comes first in the condition so that it runs even when the write has failed.
    return close(fd) == 0 && written;
}

QByteArrayList toBytes(const std::vector<std::string>& strings)
{
    QByteArrayList out;
    for (const std::string& s : strings)
        out << QByteArray::fromStdString(s);
    return out;
}

// The list is taken by value: the listing is appended to a copy, and a test can pass the same
// starting list several times.
QByteArrayList listed(const std::string& folder, TStringList list = {})
{
    ListFolderPictures(folder, list);
    QByteArrayList out;
    for (int i = 0; i < list.Count(); ++i)
        out << QByteArray::fromStdString(list.Strings(i));
    return out;
}

}  // namespace

// Tests that need files make their own ScratchFolder. Qt's check macros return from the test
// function on failure, and the folder's destructor still clears up then, so no files pass from one
// test to the next.
class TestFolderListing : public QObject {
    Q_OBJECT

private slots:
    void listsRegularJpegFilesOnly()
    {
        ScratchFolder folder;
        QVERIFY(folder.isValid());
        // 251 letters and the four of ".jpg" make 255 bytes, the longest name common Linux file
        // systems take.
        const std::string longName = std::string(251, 'n') + ".jpg";
        QCOMPARE(longName.size(), size_t(255));
        const std::vector<std::string> expected{
            "a.jpg", "B.JPG", "c.Jpg", "dd.jPG", "e.jpeg", "f.JPE", "g.jfif", "12:30.jpg", "back\\slash.jpg", "caf\xe9.jpg",
            "\xff\xfe.JPG", "new\nline.jpg", " .jpg", "readonly.jpg", longName,
            "link.jpg",   // link to a.jpg
            "named.jpg",  // link to data.bin: the link's own name counts
        };
        for (const std::string& name : expected)
            if (name != "link.jpg" && name != "named.jpg")
                QVERIFY2(makeFile(folder / name), name.c_str());
        QCOMPARE(chmod((folder / "readonly.jpg").c_str(), 0444), 0);
        QVERIFY(makeFile(folder / "data.bin"));
        // A relative link target is resolved from the folder that holds the link, not from the
        // working directory, so the bare name is enough.
        QCOMPARE(symlink("a.jpg", (folder / "link.jpg").c_str()), 0);
        QCOMPARE(symlink("data.bin", (folder / "named.jpg").c_str()), 0);

        for (const char* name : {"f.jpg.bak", "g.jfi", "gjpg", "h.jp", ".x.jpg", ".jpg", ".JPG"})
            QVERIFY2(makeFile(folder / name), name);
        // From here on come entries whose names would pass but which are no regular files:
        // folders, a FIFO, a socket, and links that lead to a folder, to nothing or in a circle.
        QCOMPARE(mkdir((folder / "x.jpg").c_str(), 0755), 0);
        QCOMPARE(mkdir((folder / "sub").c_str(), 0755), 0);
        QVERIFY(makeFile(folder / "sub/inner.jpg"));
        // Opening a FIFO for reading normally blocks until a writer appears, so a listing that
        // opened its entries to inspect them could hang here.
        QCOMPARE(mkfifo((folder / "fifo.jpg").c_str(), 0644), 0);
        QCOMPARE(mknod((folder / "s.jpg").c_str(), S_IFSOCK | 0644, 0), 0);
        QCOMPARE(symlink("missing.jpg", (folder / "broken.jpg").c_str()), 0);
        QCOMPARE(symlink("sub", (folder / "d.jpg").c_str()), 0);
        QCOMPARE(symlink("loop.jpg", (folder / "loop.jpg").c_str()), 0);
        QCOMPARE(symlink("l2.jpg", (folder / "l1.jpg").c_str()), 0);
        QCOMPARE(symlink("l1.jpg", (folder / "l2.jpg").c_str()), 0);
        // The counterpart of named.jpg: the target is a picture, but the link's own name is not a
        // picture name, so it is left out.
        QCOMPARE(symlink("a.jpg", (folder / "linked.txt").c_str()), 0);

        // Each expected name exactly once, under the folder part as given.
        std::vector<std::string> wanted;
        for (const std::string& name : expected)
            wanted.push_back(folder / name);
        // Order is left to the tests below. Both sides are sorted the same way and compared as
        // lists, so a name listed twice still fails.
        QByteArrayList sortedGot = listed(folder.path());
        QByteArrayList sortedWanted = toBytes(wanted);
        std::sort(sortedGot.begin(), sortedGot.end());
        std::sort(sortedWanted.begin(), sortedWanted.end());
        QCOMPARE(sortedGot, sortedWanted);
    }

    // Names made in an order of their own come back in name order, whatever
    // order the file system keeps them in.
    void listsInNameOrder_data()
    {
        QTest::addColumn<QByteArrayList>("inNameOrder");
        QTest::newRow("letter case ignored")
            << QByteArrayList{"a.jpg", "B.jpg", "c.JPG", "D.jpg", "e.jpg", "zz.jpg"};
        // Capitals have the lower byte values, B being 0x42 and b 0x62. The first five names
        // differ only in case, so the row needs a file system that keeps such names apart.
        QTest::newRow("equal but for case: byte order")
            << QByteArrayList{"ABC.jpg", "ABc.jpg", "Abc.JPG", "Abc.jpg", "abc.jpg", "abd.jpg"};
        // The dot is 0x2E and the digits start at 0x30, so a.jpg precedes a1.jpg. Digits compare
        // one by one, which puts a10.jpg before a2.jpg.
        QTest::newRow("the extension's dot before digits") << QByteArrayList{"a.jpg", "a1.jpg", "a10.jpg", "a2.jpg", "ab.jpg"};
        QTest::newRow("every JPEG extension") << QByteArrayList{"a.jfif", "a.jpe", "A.jpeg", "a.jpg", "b.JPE"};
        QTest::newRow("digits before letters, no number order")
            << QByteArrayList{"1.jpg", "10.jpg", "100.jpg", "2.jpg", "9.jpg", "A.jpg"};
        // Letters count as capitals: the marks between Z and a in ASCII come after
        // every letter.
        QTest::newRow("marks between capitals and small letters")
            << QByteArrayList{"IMG.jpg", "IMGa.jpg", "IMGz.jpg", "IMG_1.jpg", "img_2.jpg", "IMG~.jpg"};
        // 0xC3 is 195 as an unsigned byte but -61 as a signed char, which would sort before z.
        QTest::newRow("high bytes after ASCII")
            << QByteArrayList{"z.jpg", "\xc3\xa9.jpg", "\xc3\xa9t\xc3\xa9.jpg", "\xff.jpg"};
        QTest::newRow("blank and marks") << QByteArrayList{" b.jpg", "!.jpg", "-a.jpg", "a b.jpg", "a-b.jpg", "ab.jpg"};
    }
    void listsInNameOrder()
    {
        QFETCH(QByteArrayList, inNameOrder);
        ScratchFolder folder;
        QVERIFY(folder.isValid());
        // Created back to front and shuffled, so no file system order can pass by chance.
        QByteArrayList made = inNameOrder;
        std::reverse(made.begin(), made.end());
        // For the first row this gives c, B, a, zz, e, D, which is neither the wanted order nor
        // its reverse.
        std::rotate(made.begin(), made.begin() + made.size() / 2, made.end());
        for (const QByteArray& name : made)
            QVERIFY2(makeFile(folder / name.toStdString()), name.constData());
        QByteArrayList wanted;
        for (const QByteArray& name : inNameOrder)
            wanted << QByteArray::fromStdString(folder / name.toStdString());
        QCOMPARE(listed(folder.path()), wanted);
    }

    // A folder larger than any in-memory directory block lists every picture, in
    // name order, with links and the odd files passed over.
    void largeFolderInNameOrder()
    {
        ScratchFolder folder;
        QVERIFY(folder.isValid());
        std::vector<std::string> wanted;
        char name[32];
        for (int i = 2999; i >= 0; --i) {
            // Numbers divisible by 3 get capitals, as in P0000.JPG beside p0001.jpg. The padding
            // to four digits makes name order equal number order, so comparing bytes without
            // folding case would put the capitals first and fail.
            std::snprintf(name, sizeof name, i % 3 ? "p%04d.jpg" : "P%04d.JPG", i);
            QVERIFY(makeFile(folder / name));
            wanted.push_back(folder / name);
            std::snprintf(name, sizeof name, "p%04d.png", i);
            QVERIFY(makeFile(folder / name));
        }
        // The files were made from 2999 downwards, so the wanted list has to be turned round.
        std::reverse(wanted.begin(), wanted.end());
        QCOMPARE(listed(folder.path()), toBytes(wanted));
    }

    void appendsAfterWhatTheListHolds()
    {
        ScratchFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(makeFile(folder / "a.jpg"));
        TStringList list;
        list.Add("/elsewhere/a.jpg");
        list.Add(folder / "a.jpg");
        const QByteArray inFolder = QByteArray::fromStdString(folder / "a.jpg");
        // A path already in the list is added again: nothing checks for duplicates.
        QCOMPARE(listed(folder.path(), list), (QByteArrayList{"/elsewhere/a.jpg", inFolder, inFolder}));
    }

    void emptyOrMissingFolderListsNothing()
    {
        ScratchFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(makeFile(folder / "plain.jpg"));
        TStringList list;
        // An entry that is there beforehand shows that a listing which finds nothing leaves the
        // list as it was instead of clearing it.
        list.Add("/kept.jpg");
        QCOMPARE(listed(folder / "missing/", list), QByteArrayList{"/kept.jpg"});
        // Here the folder part names an ordinary file, which cannot be opened as a directory.
        QCOMPARE(listed(folder / "plain.jpg/", list), QByteArrayList{"/kept.jpg"});
        QCOMPARE(mkdir((folder / "empty").c_str(), 0755), 0);
        QCOMPARE(listed(folder / "empty/", list), QByteArrayList{"/kept.jpg"});
    }

    void keepsTheFolderPartVerbatim()
    {
        ScratchFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(makeFile(folder / "a.jpg"));
        QCOMPARE(mkdir((folder / "sub").c_str(), 0755), 0);
        // All three prefixes lead to the same folder, but the paths must start with the prefix
        // exactly as given, double slash included.
        for (const std::string& prefix : {folder / "./", folder / "sub/../", folder.path() + "/"})
            QCOMPARE(listed(prefix), QByteArrayList{QByteArray::fromStdString(prefix + "a.jpg")});
    }

    void emptyFolderPartMeansTheCurrentFolder()
    {
        ScratchFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(makeFile(folder / "a.jpg"));
        // An open descriptor of the current folder gives fchdir a way back that needs no path.
        const int previous = open(".", O_RDONLY | O_DIRECTORY);
        QVERIFY(previous >= 0);
        QCOMPARE(chdir(folder.path().c_str()), 0);
        // The result is only stored here and compared after the way back: a failed QCOMPARE
        // returns at once and would leave later tests in a folder that is about to be removed.
        const QByteArrayList got = listed("");
        QCOMPARE(fchdir(previous), 0);
        close(previous);
        QCOMPARE(got, QByteArrayList{"a.jpg"});
    }

    void pictureName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("lower case") << QByteArray("a.jpg") << true;
        QTest::newRow("mixed case") << QByteArray("a.jPg") << true;
        QTest::newRow("shortest") << QByteArray("a.JPG") << true;
        QTest::newRow("high bytes") << QByteArray("\x80\xff.jpg") << true;
        QTest::newRow("bare extension") << QByteArray(".jpg") << false;
        QTest::newRow("hidden") << QByteArray(".a.jpg") << false;
        QTest::newRow("jpeg") << QByteArray("a.jpeg") << true;
        QTest::newRow("jpe") << QByteArray("a.JPE") << true;
        QTest::newRow("jfif") << QByteArray("a.Jfif") << true;
        QTest::newRow("hidden jpeg") << QByteArray(".a.jpeg") << false;
        QTest::newRow("jfi") << QByteArray("a.jfi") << false;
        QTest::newRow("jpegs") << QByteArray("a.jpegs") << false;
        QTest::newRow("jpeg dot") << QByteArray("a.jpeg.") << false;
        QTest::newRow("more after it") << QByteArray("a.jpgx") << false;
        QTest::newRow("no dot") << QByteArray("ajpg") << false;
        QTest::newRow("too short") << QByteArray("jpg") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // 0xC7 is the letter G, 0x47, with its top bit set; code that drops that bit would take
        // the name for a.jpG.
        QTest::newRow("non-ASCII lookalike") << QByteArray("a.jp\xc7") << false;
    }
    void pictureName()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, listed);
        // The name is judged alone, with no file behind it; the kind of entry is covered by the
        // tests on real folders.
        QCOMPARE(IsListedPictureName(name.toStdString()), listed);
    }
};

QTEST_APPLESS_MAIN(TestFolderListing)
#include "test_folder_listing.moc"
