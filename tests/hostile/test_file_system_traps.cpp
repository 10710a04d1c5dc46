// What a folder can hold besides pictures, met through the real display and
// listing: things named *.jpg that are no regular file, files that change between
// the listing and the display, names the file system allows but text does not,
// and a very large folder. Each failure ends in its exact message with the picture
// area as it was; a hang fails the run through the watchdog.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/failures.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_tool_bar.h"
#include "tests/hostile/watchdog.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"

#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A fresh folder removed with everything in it, links not followed. Works on raw
// bytes throughout: Qt's own removal cannot name files whose names are not text.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp writes the real name over
        // the X's in place, so pattern holds the made path afterwards; on failure path_ stays
        // empty and IsValid tells.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orlavo-traps-XXXXXX";
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder()
    {
        if (path_.empty())
            return;
        // FTW_DEPTH visits the contents before their folder, which can only be removed empty.
        // FTW_PHYS reports links themselves, so a link to /dev/zero or a looping one is removed
        // and never walked through. At most 16 descriptors are held for the walk.
        nftw(path_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    // A copy would hold the same path, and the first of the two destroyed would remove the folder
    // under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool IsValid() const { return !path_.empty(); }
    // The folder part the listing takes: the path with its trailing "/".
    std::string Folder() const { return path_ + "/"; }
    std::string operator/(const std::string& name) const { return Folder() + name; }

private:
    std::string path_;
};

// Written by POSIX calls: these names are bytes, not text.
bool WriteRaw(const std::string& path, const Bytes& data)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure. close stands first in the return below, so the descriptor
    // is closed even when the write failed.
    const bool written = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    return close(fd) == 0 && written;
}

// Binding a socket to a path creates the entry in the folder; nothing ever listens on it.
bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing zero byte, so a path as long as sun_path is already
    // refused. The zeroed address supplies that byte, since copy adds none.
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Closing the descriptor does not remove the entry, which stays in the folder for the test to
    // meet.
    close(fd);
    return bound;
}

enum class Trap { Nothing, Fifo, Socket, LinkToDevNull, LinkToDevZero, Directory, LinkLoop, TwoLinkLoop, DanglingLink };

bool MakeTrap(Trap trap, const ScratchFolder& folder, const std::string& name)
{
    const std::string path = folder / name;
    switch (trap) {
    // The name is left missing on purpose, for rows about the name itself.
    case Trap::Nothing:
        return true;
    case Trap::Fifo:
        return mkfifo(path.c_str(), 0644) == 0;
    case Trap::Socket:
        return MakeSocket(path);
    case Trap::LinkToDevNull:
        return symlink("/dev/null", path.c_str()) == 0;
    case Trap::LinkToDevZero:
        return symlink("/dev/zero", path.c_str()) == 0;
    case Trap::Directory:
        return mkdir(path.c_str(), 0755) == 0;
    case Trap::LinkLoop:
        // A relative target is looked up from the link's own folder, so a link to its own name
        // leads back to itself.
        return symlink(name.c_str(), path.c_str()) == 0;
    case Trap::TwoLinkLoop:
        // With the name l.jpg this makes l.jpg point to other.jpg and other.jpg to l.jpg. The
        // second link has a picture's name too, so the listing has to leave out both.
        return symlink("other.jpg", path.c_str()) == 0 && symlink(name.c_str(), (folder / "other.jpg").c_str()) == 0;
    case Trap::DanglingLink:
        return symlink("missing", path.c_str()) == 0;
    }
    return false;
}

enum class Change { Deleted, Directory, Fifo, LinkToDevZero, Unreadable };

bool MakeChange(Change change, const std::string& path)
{
    // Handled before the unlink because the file must stay: only its permission bits go. The other
    // changes all begin by removing the file.
    if (change == Change::Unreadable)
        return chmod(path.c_str(), 0) == 0;
    if (unlink(path.c_str()) != 0)
        return false;
    switch (change) {
    case Change::Deleted:
    case Change::Unreadable:
        return true;
    case Change::Directory:
        return mkdir(path.c_str(), 0755) == 0;
    case Change::Fifo:
        return mkfifo(path.c_str(), 0644) == 0;
    case Change::LinkToDevZero:
        return symlink("/dev/zero", path.c_str()) == 0;
    }
    return false;
}

// Built from bytes, so a path that is not valid UTF-8 appears in the expected message unaltered.
QByteArray OpenFailure(const std::string& path, const char* reason)
{
    return QByteArray::fromStdString("Cannot open file \"" + path + "\". " + reason);
}

// The message of the failure ShowPicture raises, as bytes; empty when it succeeds.
QByteArray ShowFailure(TfrmMain& window, const std::string& path)
{
    try {
        ShowPicture(window, path);
    } catch (const Exception& failure) {
        return QByteArray::fromStdString(failure.message());
    }
    return {};
}

std::vector<std::string> Listed(const ScratchFolder& folder)
{
    TStringList list;
    ListFolderPictures(folder.Folder(), list);
    std::vector<std::string> paths;
    for (int i = 0; i < list.Count(); ++i)
        paths.push_back(list.Strings(i));
    return paths;
}

// Positions count from 1, so the starting value 0 lies before the first entry.
int PositionOf(const std::string& path)
{
    int32_t position = 0;
    FindPosition(*PictureFiles, path, position);
    return position;
}

}  // namespace

// Lets the enum be a column type of the data tables and be read back by QFETCH.
Q_DECLARE_METATYPE(Trap)
Q_DECLARE_METATYPE(Change)

class FileSystemTrapsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<ScratchFolder> folder;
    std::string shownPath;
    const QSize shownSize{100, 80};

    // The same graphic object, not just an equal one, must still be there, and the box must have
    // the size the first picture gave it.
    void VerifyPictureAreaAsBefore(TGraphic* before)
    {
        QCOMPARE(window->Image1->Picture().Graphic(), before);
        QCOMPARE(window->ScrollBox1->size(), shownSize);
    }

private slots:
    // Runs before each data row, so each starts from a new folder holding one valid picture, and a
    // new window already showing it.
    void init()
    {
        folder = std::make_unique<ScratchFolder>();
        QVERIFY(folder->IsValid());
        window = std::make_unique<TfrmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        shownPath = *folder / "shown.jpg";
        QVERIFY(WriteRaw(shownPath, MakeJpeg({.width = shownSize.width(), .height = shownSize.height()})));
        ShowPicture(*window, shownPath);
    }

    void cleanup()
    {
        // The window goes first, while the folder of the picture it shows still exists.
        window.reset();
        folder.reset();
    }

    void refusedUnopenedAndUnlisted_data()
    {
        QTest::addColumn<Trap>("trap");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("reason");
        const QByteArray notRegular("Not a regular file");
        QTest::newRow("FIFO") << Trap::Fifo << QByteArray("x.jpg") << notRegular;
        QTest::newRow("socket") << Trap::Socket << QByteArray("s.jpg") << notRegular;
        QTest::newRow("link to /dev/null") << Trap::LinkToDevNull << QByteArray("null.jpg") << notRegular;
        QTest::newRow("link to /dev/zero") << Trap::LinkToDevZero << QByteArray("zero.jpg") << notRegular;
        QTest::newRow("directory") << Trap::Directory << QByteArray("x.jpg") << QByteArray("Is a directory");
        const QByteArray loop("Too many levels of symbolic links");
        QTest::newRow("link to itself") << Trap::LinkLoop << QByteArray("loop.jpg") << loop;
        QTest::newRow("two links to each other") << Trap::TwoLinkLoop << QByteArray("l.jpg") << loop;
        QTest::newRow("dangling link") << Trap::DanglingLink << QByteArray("d.jpg")
                                       << QByteArray("No such file or directory");
        // Nothing is created here, so the reason is the ordinary one for a missing file; the row
        // shows that the raw bytes of the name reach the message.
        QTest::newRow("missing, name not UTF-8") << Trap::Nothing << QByteArray("\xFF\xFE\xC0.jpg")
                                                 << QByteArray("No such file or directory");
        // 252 letters and the 4 bytes of ".jpg" make 256, one more than the 255 a file name may
        // have.
        QTest::newRow("name of 256 bytes") << Trap::Nothing << QByteArray(252, 'n') + ".jpg"
                                           << QByteArray("File name too long");
    }

    // Each is refused from its status alone, with the system's reason, and no
    // listing takes it. The FIFO must not even be opened: a reading open of it
    // blocks until a writer comes.
    void refusedUnopenedAndUnlisted()
    {
        QFETCH(Trap, trap);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, reason);
        QVERIFY(MakeTrap(trap, *folder, name.toStdString()));
        const std::string path = *folder / name.toStdString();
        // Non-blocking, so nothing done with this descriptor can hold up the test.
        const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(opens >= 0);
        // The watch is set before the display and the listing, so an open by either one leaves an
        // event. Only the FIFO is watched; in the other rows no event can come.
        if (trap == Trap::Fifo)
            QVERIFY(inotify_add_watch(opens, path.c_str(), IN_OPEN) >= 0);
        TGraphic* before = window->Image1->Picture().Graphic();

        QByteArray message;
        std::vector<std::string> listed;
        {
            // The inner block limits the watchdog to the two calls that could hang, and ends it
            // before the checks.
            const Watchdog watchdog(QTest::currentDataTag(), 10s);
            message = ShowFailure(*window, path);
            listed = Listed(*folder);
        }
        pollfd events{opens, POLLIN, 0};
        // A timeout of 0 makes poll answer at once: 1 when an open was recorded, 0 when none was.
        const int opened = poll(&events, 1, 0);
        close(opens);

        QCOMPARE(message, OpenFailure(path, reason.constData()));
        QCOMPARE(opened, 0);
        // Only the picture from init may be listed, neither the trap nor the second link of a
        // loop.
        QCOMPARE(listed, std::vector<std::string>{shownPath});
        VerifyPictureAreaAsBefore(before);
    }

    void changedBetweenListingAndDisplay_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("deleted") << Change::Deleted << QByteArray("No such file or directory");
        QTest::newRow("replaced by a directory") << Change::Directory << QByteArray("Is a directory");
        QTest::newRow("replaced by a FIFO") << Change::Fifo << QByteArray("Not a regular file");
        QTest::newRow("replaced by a link to /dev/zero") << Change::LinkToDevZero << QByteArray("Not a regular file");
        QTest::newRow("made unreadable") << Change::Unreadable << QByteArray("Permission denied");
    }

    // Next moves onto an entry that is no longer a readable picture: one report,
    // the position moved, and the picture area, counter and caption as they were.
    void changedBetweenListingAndDisplay()
    {
        QFETCH(Change, change);
        QFETCH(QByteArray, reason);
        // Clearing the permission bits does not stop root from reading, so the expected refusal
        // would not come.
        if (change == Change::Unreadable && geteuid() == 0)
            QSKIP("Running as root, which reads a file whatever its permission bits say.");
        const std::string target = *folder / "b.jpg";
        QVERIFY(WriteRaw(target, MakeJpeg({.width = 70, .height = 50})));
        PictureFiles->Clear();
        ListFolderPictures(folder->Folder(), *PictureFiles);
        QCOMPARE(PictureFiles->Count(), 2);
        const int position = PositionOf(target);
        PictureIndex = position - 1;  // next lands on it; 0 when it is the first entry
        // Texts that no display would produce: if the failed step rewrote the counter or the
        // caption, the comparison below would show it.
        window->Edit2->setText(QStringLiteral("counter before"));
        window->SetCaption("caption before");
        TGraphic* before = window->Image1->Picture().Graphic();

        // Made after the listing, so PictureFiles still holds the path and the step runs into the
        // changed entry.
        QVERIFY(MakeChange(change, target));
        // Must exist before the click, since the report opens during it.
        ModalCatcher catcher;
        {
            const Watchdog watchdog(QTest::currentDataTag(), 10s);
            window->ToolButton25->click();
        }
        QStringList reports;
        for (int i = 0; i < catcher.count(); ++i)
            reports << catcher.at(i).text;

        // The dialog's text is the failure's message with a full stop added. Comparing whole lists
        // also catches a second report.
        QCOMPARE(reports, QStringList{QString::fromLocal8Bit(OpenFailure(target, reason.constData()) + ".")});
        QCOMPARE(PictureIndex, position);
        QCOMPARE(window->Edit2->text(), QStringLiteral("counter before"));
        QCOMPARE(window->windowTitle(), QStringLiteral("caption before"));
        VerifyPictureAreaAsBefore(before);
    }

    void namesTheFileSystemAllows_data()
    {
        QTest::addColumn<QByteArray>("name");
        // 251 letters and ".jpg" make exactly 255 bytes, the longest name allowed.
        QTest::newRow("255 bytes") << QByteArray(251, 'n') + ".jpg";
        QByteArray accented;
        // Each accented letter takes 2 bytes, so 125 of them make 250, and "x.jpg" brings the name
        // to 255 bytes.
        for (int i = 0; i < 125; ++i)
            accented += "\xC3\xA9";
        QTest::newRow("255 bytes of UTF-8") << accented + "x.jpg";
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9.jpg");
        QTest::newRow("lone continuation bytes") << QByteArray("\x80\xBF.jpg");
        QTest::newRow("cut-off sequence") << QByteArray("\xE2\x82.jpg");
        // These two bytes are an overlong form of "/", which UTF-8 forbids. To the file system
        // they are ordinary bytes, as it bars only the real slash and the zero byte.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF.jpg");
        QTest::newRow("UTF-16 surrogate") << QByteArray("\xED\xA0\x80.jpg");
        QTest::newRow("FF FE, upper-case extension") << QByteArray("\xFF\xFE.JPG");
        QTest::newRow("line break and tab") << QByteArray("a\nb\tc.jpg");
    }

    // Listed under its exact bytes, shown, and stepped to with counter and caption.
    void namesTheFileSystemAllows()
    {
        QFETCH(QByteArray, name);
        const std::string path = *folder / name.toStdString();
        QVERIFY(WriteRaw(path, MakeJpeg({.width = 33, .height = 22})));
        PictureFiles->Clear();
        {
            const Watchdog watchdog(QTest::currentDataTag(), 10s);
            ListFolderPictures(folder->Folder(), *PictureFiles);
        }
        // The new file and the one from init.
        QCOMPARE(PictureFiles->Count(), 2);
        PictureIndex = PositionOf(path);
        QVERIFY(PictureIndex > 0);

        ShowCurrentPicture(*window);
        QCOMPARE(window->ScrollBox1->size(), QSize(33, 22));
        QCOMPARE(window->Edit2->text(), QStringLiteral("%1 / 2").arg(PictureIndex));
        // Decoding may lose bytes that are not text, so the expected title goes through the same
        // Qt decoding instead of being spelled out.
        QCOMPARE(window->windowTitle(), QFile::decodeName(name));
        // Grabbing the widget makes it paint, so the picture is drawn as well as loaded.
        QVERIFY(!window->Image1->grab().isNull());
    }

    // Half the entries are listed pictures; the rest are hidden or other files.
    void hundredThousandEntries()
    {
        constexpr int kEntries = 100'000;
        std::set<std::string> expected;
        for (int i = 0; i < kEntries; ++i) {
            char name[32];
            static const char* const kPatterns[] = {"p%06d.jpg", "p%06d.JPG", "p%06d.png", ".p%06d.jpg"};
            // The remainder picks the pattern: 0 gives p000000.jpg, 1 gives p000001.JPG, 2 gives
            // p000002.png and 3 gives .p000003.jpg. Only the first two kinds are expected in the
            // list.
            std::snprintf(name, sizeof name, kPatterns[i % 4], i);
            // O_EXCL makes a repeated name fail instead of quietly lowering the number of entries.
            // The files stay empty, so the listing has to accept them without valid JPEG content.
            const int fd = open((*folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            QVERIFY2(fd >= 0, name);
            close(fd);
            if (i % 4 < 2)
                expected.insert(*folder / name);
        }
        expected.insert(shownPath);

        TStringList list;
        {
            const Watchdog watchdog("listing 100,000 entries", 120s);
            ListFolderPictures(folder->Folder(), list);
        }
        // 50,000 made here and the one from init. The count is checked apart from the set below,
        // which would hide an entry listed twice.
        QCOMPARE(list.Count(), kEntries / 2 + 1);
        std::set<std::string> got;
        for (int i = 0; i < list.Count(); ++i)
            got.insert(list.Strings(i));
        QVERIFY(got == expected);
    }
};

QTEST_MAIN(FileSystemTrapsTest)
#include "test_file_system_traps.moc"
