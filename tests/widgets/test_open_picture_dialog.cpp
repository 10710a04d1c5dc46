// The open-picture dialog, driven from a timer while it runs modally.
#include "app/main_window.h"
#include "app/open_from_command_line.h"
#include "platform/decoding/background_work.h"
#include "platform/decoding/decode_memory.h"
#include "platform/controls/t_image.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/dialog/filter_text.h"
#include "platform/dialog/fitted_picture_view.h"
#include "platform/dialog/open_picture_dialog.h"
#include "platform/files/available_memory.h"
#include "tests/support/jpeg_fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMimeData>
#include <QScreen>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Texts and patterns alternate between bars, and semicolons separate the patterns of one entry.
// The eight entries are 0 to 7 in the combo box but 1 to 8 as a FilterIndex, so GIF is 3 in one
// and 4 in the other.
const char* const kPictureFilter =
    "All (*.jpg;*.jpeg;*.gif;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.gif;*.bmp;*.ico;*.emf;*.wmf"
    "|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|GIF Image (*.gif)|*.gif"
    "|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";

// Converts to the bytes the file system uses for the name, the form in which FileName takes and
// returns paths here.
std::string PathBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The checks return from this function only, so after a failed write the calling test runs on,
// already marked as failed.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The format is named rather than derived from the extension, which lets a test store a PNG under
// a .gif name.
void SavePicture(const QString& path, QSize size, const char* format)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path, format));
}

// Hands the next modal window other than `under` to act() once it is up.
void WhenModal(QTimer& poll, const QWidget* under, const std::function<void(QWidget&)>& act)
{
    // Returns at once; the ticks arrive only when an event loop runs, such as that of the modal
    // dialog opened next. The timer is captured by reference and must outlive the wait, while act
    // is copied.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, under, act] {
        QWidget* window = QApplication::activeModalWidget();
        // With a dialog already open, that dialog stays the active modal window until another
        // opens above it; passing it as under skips it.
        if (!window || window == under)
            return;
        // Stopped first: act() may run event loops of its own, in which another tick would call it
        // again.
        poll.stop();
        act(*window);
    });
    poll.start();
}

// Runs the dialog and hands it to drive() once it is up. Whatever drive() does
// or fails to do, the dialog is closed afterwards, so a failing check never
// leaves the test waiting on a modal window.
bool RunDialog(TOpenPictureDialog& openDialog, const std::function<void(QFileDialog&)>& drive)
{
    QTimer poll;
    // Armed before Execute(), which does not return until the dialog is closed.
    WhenModal(poll, nullptr, [&drive](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        // Driven once active, so that the file name box has the focus, as for a user.
        if (dialog && QTest::qWaitForWindowActive(dialog))
            drive(*dialog);
        else
            QTest::qFail("the file dialog did not come up", __FILE__, __LINE__);
        // Still visible means that drive() neither confirmed nor cancelled, or that a check in it
        // returned early. Closing counts as cancelling, so Execute() then returns false.
        if (window.isVisible())
            window.close();
    });
    return openDialog.Execute(nullptr);
}

// Waits until the dialog's folder model holds all count entries of the folder.
bool WaitForFolder(QFileDialog& dialog, const QString& folder, int count)
{
    // The model reads the folder in the background, so its row count rises from 0. Callers count
    // every entry, folders and files hidden by the chosen file type included.
    auto* files = dialog.findChild<QFileSystemModel*>();
    return QTest::qWaitFor([&] { return files->rowCount(files->index(folder)) == count; }, 5000);
}

QListView& FileList(QFileDialog& dialog)
{
    // Qt's own file dialog gives its parts fixed object names; this one and those below are found
    // by them.
    return *dialog.findChild<QListView*>(QStringLiteral("listView"));
}

// In the order shown.
QStringList ShownNames(QFileDialog& dialog)
{
    // Goes through the model and the root the view itself uses, so filtering and sorting are
    // already applied.
    QListView& list = FileList(dialog);
    QStringList names;
    for (int row = 0; row < list.model()->rowCount(list.rootIndex()); ++row)
        names << list.model()->index(row, 0, list.rootIndex()).data().toString();
    return names;
}

QComboBox& FileTypes(QFileDialog& dialog)
{
    return *dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

// As the user picking an entry from the list: the combo box reports it.
void ChooseFileType(QFileDialog& dialog, int index)
{
    QComboBox& types = FileTypes(dialog);
    types.setCurrentIndex(index);
    // setCurrentIndex() alone does not emit activated(), which Qt keeps for choices made by the
    // user, so it is emitted by hand.
    emit types.activated(index);
}

// As the user clicking a name in the file list.
void MakeCurrent(QFileDialog& dialog, const QString& name)
{
    // Qt's dialog shares one selection model between this list and the detail tree, so the choice
    // counts in both views. A name that is not shown leaves the current entry as it was.
    QListView& list = FileList(dialog);
    for (int row = 0; row < list.model()->rowCount(list.rootIndex()); ++row) {
        const QModelIndex index = list.model()->index(row, 0, list.rootIndex());
        if (index.data().toString() == name)
            list.setCurrentIndex(index);
    }
}

QPushButton* DialogButton(QFileDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// As the user typing over the file name box.
void TypeFileName(QFileDialog& dialog, const QString& text)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // With everything selected, the text sent next replaces the old name instead of being added to
    // it.
    name->selectAll();
    // One key event carrying the whole text, as an input method sends it.
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, text, Qt::NoModifier);
}

// The rectangle of a view's drawing where its background does not show; empty
// when there is none.
QRect DrawnArea(QWidget& view)
{
    // Draws the view and unites every pixel that differs from its background. Parts of a picture
    // in exactly the background colour would not count, so the test pictures need colours that
    // stand out.
    const QImage drawn = view.grab().toImage();
    const QRgb background = view.palette().color(view.backgroundRole()).rgb();
    // The frame is left out, as its lines differ from the background as well.
    const QRect inside = static_cast<QFrame&>(view).contentsRect();
    QRect area;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (drawn.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

FittedPictureView& PreviewView(QFileDialog& dialog)
{
    return *dialog.findChild<FittedPictureView*>(QStringLiteral("PreviewPicture"));
}

QString PreviewSizeText(QFileDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("PreviewSize"))->text();
}

// Waits until the preview shows what was asked of it last (or nothing, when
// that has nothing to show).
bool WaitForPreview(FittedPictureView& view)
{
    // Gives false after 30 seconds, which leaves time for the large pictures below on a slow
    // machine.
    return QTest::qWaitFor([&] { return !view.IsLoading(); }, 30000);
}

// The size text the pane shows once the preview of what was asked last is in.
QString ShownSizeText(QFileDialog& dialog)
{
    // A text that no test expects, so a timeout shows up in the comparison under its own name
    // instead of looking like an empty preview.
    if (!WaitForPreview(PreviewView(dialog)))
        return QStringLiteral("(still loading)");
    return PreviewSizeText(dialog);
}

// Every file under folder, with its contents.
QMap<QString, QByteArray> FilesUnder(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden entries matter here, since settings usually live in folders whose names start with a
    // dot.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        QFile file(path);
        // A folder cannot be read as a file and gets the marker text, so even a new empty folder
        // changes the result.
        files[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(folder or unreadable)");
    }
    return files;
}

}  // namespace

// The tests follow one pattern: prepare files in a fresh folder, set Filter and FileName, drive
// the dialog through RunDialog(), and compare what was collected once it has closed. Collecting
// first matters because a failed check inside the driving function leaves only that function.
class TestOpenPictureDialog : public QObject {
    Q_OBJECT

private slots:
    void init();

    void parseFilter_data();
    void parseFilter();
    void fittedSize_data();
    void fittedSize();

    void fileTypeListShowsTextsExactly_data();
    void fileTypeListShowsTextsExactly();
    void fileTypeShowsMatchingFilesAndFolders_data();
    void fileTypeShowsMatchingFilesAndFolders();
    void typedNameIsReturnedAsAbsolutePath_data();
    void typedNameIsReturnedAsAbsolutePath();
    void cancelChangesNothing();
    void confirmStoresEntryAndNextRunStartsThere();
    void runStartsWithFilterIndex_data();
    void runStartsWithFilterIndex();
    void runsWriteNothingUnderTheHomeFolder();
    void runStartsFromWhatTheProgramRemembersOnly();
    void previewShowsPictureAndSize();
    void previewDecodesAtTheSmallestScaleThatFills_data();
    void previewDecodesAtTheSmallestScaleThatFills();
    void previewKeepsToTheMemoryRule();
    void keysMoveWhileALargePicturePreviews();
    void previewFollowsSelectionTypedNameAndFolder();
    void startsInTheFolderOfThePictureShown_data();
    void startsInTheFolderOfThePictureShown();
    void firstSizeShowsNamesSizesAndTypesWhole_data();
    void firstSizeShowsNamesSizesAndTypesWhole();
    void largerPreviewOpensWindow();

private:
    QString Folder() const { return folder_->path(); }
    QString Path(const QString& name) const { return QDir(Folder()).filePath(name); }

    std::unique_ptr<QTemporaryDir> folder_;  // a fresh one for each test
};

void TestOpenPictureDialog::init()
{
    // Assigning the new folder deletes the one of the previous test together with its files.
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

void TestOpenPictureDialog::parseFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("texts");
    // One list of patterns for each text, in the same order.
    QTest::addColumn<QList<QStringList>>("patterns");

    QTest::newRow("picture formats")
        << kPictureFilter
        << QStringList{"All (*.jpg;*.jpeg;*.gif;*.bmp;*.ico;*.emf;*.wmf)", "JPEG Image File (*.jpg)",
                       "JPEG Image File (*.jpeg)", "GIF Image (*.gif)", "Bitmaps (*.bmp)", "Icons (*.ico)",
                       "Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)"}
        << QList<QStringList>{{"*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.ico", "*.emf", "*.wmf"}, {"*.jpg"},
                              {"*.jpeg"}, {"*.gif"}, {"*.bmp"}, {"*.ico"}, {"*.emf"}, {"*.wmf"}};
    // The text keeps its blanks exactly, while each pattern is trimmed and the empty ones after
    // the last semicolons are dropped.
    QTest::newRow("blanks around patterns, kept in texts")
        << "  Pictures  (*.a; *.b )| *.a; *.b ;;" << QStringList{"  Pictures  (*.a; *.b )"}
        << QList<QStringList>{{"*.a", "*.b"}};
    QTest::newRow("empty") << "" << QStringList{} << QList<QStringList>{};
    // B has no second field, so it makes no entry.
    QTest::newRow("text without patterns left out")
        << "A|*.a|B" << QStringList{"A"} << QList<QStringList>{{"*.a"}};
    QTest::newRow("trailing bar") << "A|*.a|" << QStringList{"A"} << QList<QStringList>{{"*.a"}};
    // The third field, where a text is due, is empty. Reading stops there, and C is lost although
    // it is complete.
    QTest::newRow("empty field ends the list")
        << "A|*.a||*.b|C|*.c" << QStringList{"A"} << QList<QStringList>{{"*.a"}};
    // A single blank is still a field, unlike the missing one above, so the entry stays, with no
    // patterns.
    QTest::newRow("blank patterns field") << "A| " << QStringList{"A"} << QList<QStringList>{QStringList{}};
}

void TestOpenPictureDialog::parseFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, texts);
    QFETCH(QList<QStringList>, patterns);

    std::vector<FilterEntry> expected;
    // Both columns are walked with one index, so a row must give as many pattern lists as texts.
    for (int i = 0; i < texts.size(); ++i) {
        expected.push_back({texts[i].toStdString(), {}});
        for (const QString& pattern : patterns[i])
            expected.back().patterns.push_back(pattern.toStdString());
    }
    QVERIFY(ParseFilter(filter.toStdString()) == expected);
}

void TestOpenPictureDialog::fittedSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("small: own size") << QSize(20, 10) << QSize(200, 200) << QSize(20, 10);
    QTest::newRow("exactly the box") << QSize(200, 150) << QSize(200, 150) << QSize(200, 150);
    // The tighter side decides: 200 / 640 is 0.3125 and 480 times that is 150.
    QTest::newRow("wide") << QSize(640, 480) << QSize(200, 200) << QSize(200, 150);
    QTest::newRow("tall") << QSize(300, 600) << QSize(200, 200) << QSize(100, 200);
    QTest::newRow("one side too large") << QSize(400, 100) << QSize(200, 200) << QSize(200, 50);
    // Scaled by 200 / 10000, the height would be 0.02; it is held at one pixel so that something
    // remains to be seen.
    QTest::newRow("thin line stays visible") << QSize(10000, 1) << QSize(200, 200) << QSize(200, 1);
    // One empty side is enough for an empty result.
    QTest::newRow("empty box") << QSize(640, 480) << QSize(0, 200) << QSize(0, 0);
    QTest::newRow("no picture") << QSize(0, 0) << QSize(200, 200) << QSize(0, 0);
}

void TestOpenPictureDialog::fittedSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    QCOMPARE(FittedSize(picture, box), expected);
}

void TestOpenPictureDialog::fileTypeListShowsTextsExactly_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("picture formats")
        << kPictureFilter
        << QStringList{"All (*.jpg;*.jpeg;*.gif;*.bmp;*.ico;*.emf;*.wmf)", "JPEG Image File (*.jpg)",
                       "JPEG Image File (*.jpeg)", "GIF Image (*.gif)", "Bitmaps (*.bmp)", "Icons (*.ico)",
                       "Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)"};
    // A doubled blank and a leading one must both survive in the list.
    QTest::newRow("texts Qt would tidy") << "Two  blanks (*.a)|*.a| Pictures|*.b"
                                         << QStringList{"Two  blanks (*.a)", " Pictures"};
}

void TestOpenPictureDialog::fileTypeListShowsTextsExactly()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);

    TOpenPictureDialog openDialog;
    openDialog.Filter = filter.toStdString();
    QStringList texts;
    // Stays -1 if the dialog was never reached, which the comparison with 0 then catches.
    int selected = -1;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        QComboBox& types = FileTypes(dialog);
        for (int i = 0; i < types.count(); ++i)
            texts << types.itemText(i);
        selected = types.currentIndex();
    });
    QCOMPARE(texts, shown);
    QCOMPARE(selected, 0);
}

void TestOpenPictureDialog::fileTypeShowsMatchingFilesAndFolders_data()
{
    QTest::addColumn<int>("entry");  // 0-based
    QTest::addColumn<QStringList>("shown");

    // One folder is named like a picture. Folders must stay visible under every file type, or the
    // user could not move into them.
    const QStringList folders{"pictures.jpg", "sub"};
    // B.JPG and d.Gif check that patterns ignore letter case.
    const QStringList pictures{"B.JPG", "a.jpg", "c.jpeg", "d.Gif", "e.bmp", "f.ico", "g.emf", "h.wmf"};
    QTest::newRow("All") << 0 << folders + pictures;
    QTest::newRow("JPEG .jpg, any letter case") << 1 << folders + QStringList{"B.JPG", "a.jpg"};
    QTest::newRow("JPEG .jpeg") << 2 << folders + QStringList{"c.jpeg"};
    QTest::newRow("GIF") << 3 << folders + QStringList{"d.Gif"};
    QTest::newRow("Bitmaps") << 4 << folders + QStringList{"e.bmp"};
    QTest::newRow("Icons") << 5 << folders + QStringList{"f.ico"};
    QTest::newRow("Enhanced Metafiles") << 6 << folders + QStringList{"g.emf"};
    QTest::newRow("Metafiles") << 7 << folders + QStringList{"h.wmf"};
}

void TestOpenPictureDialog::fileTypeShowsMatchingFilesAndFolders()
{
    QFETCH(int, entry);
    QFETCH(QStringList, shown);

    // The last four must not appear under any type: another extension, a picture extension in the
    // middle, the bare word without a dot, and an extension that merely begins with jpg.
    const QStringList files{"a.jpg", "B.JPG", "c.jpeg", "d.Gif", "e.bmp", "f.ico", "g.emf", "h.wmf",
                            "notes.txt", "a.jpg.txt", "jpg", "x.jpgx"};
    // One letter as content will do, since the list goes by names alone.
    for (const QString& name : files)
        WriteFile(Path(name), "x");
    QVERIFY(QDir(Folder()).mkdir("sub"));
    QVERIFY(QDir(Folder()).mkdir("pictures.jpg"));
    shown.sort();

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    // Makes the dialog start in the test folder.
    openDialog.FileName = PathBytes(Path("a.jpg"));
    QStringList names;
    bool foldersFirst = false;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        // Twelve files and two folders, 14 entries; choosing a type before they are all read could
        // give a partial list.
        QVERIFY(WaitForFolder(dialog, Folder(), static_cast<int>(files.size()) + 2));
        ChooseFileType(dialog, entry);
        // The folder model sorts once it has read the folder.
        foldersFirst = QTest::qWaitFor([&] {
            const QStringList firstTwo = ShownNames(dialog).mid(0, 2);
            return firstTwo.contains("sub") && firstTwo.contains("pictures.jpg");
        });
        names = ShownNames(dialog);
    });
    QVERIFY(foldersFirst);
    // Both lists are sorted, so only which names are shown counts here; that folders come first
    // has been checked on its own.
    names.sort();
    QCOMPARE(names, shown);
}

void TestOpenPictureDialog::typedNameIsReturnedAsAbsolutePath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("returned");  // relative to the test folder

    QTest::newRow("missing file") << "missing.jpg" << "missing.jpg";
    QTest::newRow("existing file") << "a.jpg" << "a.jpg";
    // The name comes back as typed: the chosen type does not append its extension.
    QTest::newRow("no extension added") << "photo" << "photo";
    // Neither the file nor its folder exists, and the name is still accepted.
    QTest::newRow("missing folder") << "nowhere/missing.jpg" << "nowhere/missing.jpg";
    // The step into a missing folder and out again cancels out, leaving other.jpg in the test
    // folder.
    QTest::newRow("relative parts resolved") << "nowhere/../other.jpg" << "other.jpg";
    // The bytes c3 a9 are the letter é in UTF-8, so the name is été.jpg whatever encoding the
    // source is compiled with.
    const QString accented = QString::fromUtf8("\xc3\xa9t\xc3\xa9.jpg");
    QTest::newRow("not ASCII") << accented << accented;
}

void TestOpenPictureDialog::typedNameIsReturnedAsAbsolutePath()
{
    QFETCH(QString, typed);
    QFETCH(QString, returned);
    WriteFile(Path("a.jpg"), "x");

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("a.jpg"));
    const bool confirmed = RunDialog(openDialog, [&](QFileDialog& dialog) {
        QVERIFY(WaitForFolder(dialog, Folder(), 1));
        TypeFileName(dialog, typed);
        // Return in the name box confirms, as the Open button does.
        QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    });
    QVERIFY(confirmed);
    QCOMPARE(QString::fromStdString(openDialog.FileName), QString::fromStdString(PathBytes(Path(returned))));
    // No type was picked, so the first entry stands, counted from 1.
    QCOMPARE(openDialog.FilterIndex, 1);
}

void TestOpenPictureDialog::cancelChangesNothing()
{
    WriteFile(Path("a.jpg"), "x");
    WriteFile(Path("d.gif"), "x");

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    // Differs from what is picked below: combo entry 3 would be stored as 4, so a cancelled run
    // that wrote back its choice would be caught.
    openDialog.FilterIndex = 3;
    openDialog.FileName = PathBytes(Path("a.jpg"));
    const bool confirmed = RunDialog(openDialog, [&](QFileDialog& dialog) {
        QVERIFY(WaitForFolder(dialog, Folder(), 2));
        ChooseFileType(dialog, 3);
        TypeFileName(dialog, "d.gif");
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QVERIFY(!confirmed);
    QCOMPARE(openDialog.FileName, PathBytes(Path("a.jpg")));
    QCOMPARE(openDialog.FilterIndex, 3);
}

void TestOpenPictureDialog::confirmStoresEntryAndNextRunStartsThere()
{
    for (const char* name : {"a.jpg", "d.gif", "e.bmp"})
        WriteFile(Path(name), "x");
    // With the three files this makes the four entries waited for in both runs.
    QVERIFY(QDir(Folder()).mkdir("sub"));

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("a.jpg"));
    const bool confirmed = RunDialog(openDialog, [&](QFileDialog& dialog) {
        QVERIFY(WaitForFolder(dialog, Folder(), 4));
        ChooseFileType(dialog, 3);
        TypeFileName(dialog, "d.gif");
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Open), Qt::LeftButton);
    });
    QVERIFY(confirmed);
    QCOMPARE(openDialog.FileName, PathBytes(Path("d.gif")));
    // Combo entry 3 counted from 1.
    QCOMPARE(openDialog.FilterIndex, 4);

    QString folder;
    QString name;
    int entry = -1;
    QStringList names;
    // The same object runs again, now starting from the name and index the first run stored.
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        QVERIFY(WaitForFolder(dialog, Folder(), 4));
        folder = dialog.directory().absolutePath();
        name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        entry = FileTypes(dialog).currentIndex();
        names = ShownNames(dialog);
        names.sort();
    });
    QCOMPARE(folder, QDir(Folder()).absolutePath());
    QCOMPARE(name, QStringLiteral("d.gif"));
    QCOMPARE(entry, 3);
    // The GIF type is in force from the start: a.jpg and e.bmp are hidden, and the folder stays.
    QCOMPARE(names, (QStringList{"d.gif", "sub"}));
}

void TestOpenPictureDialog::runStartsWithFilterIndex_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<int>("selected");  // 0-based

    QTest::newRow("first") << 1 << 0;
    QTest::newRow("last") << 8 << 7;
    // Valid values are 1 to 8; everything outside that range selects the first entry.
    QTest::newRow("zero: first") << 0 << 0;
    QTest::newRow("past the end: first") << 9 << 0;
    QTest::newRow("negative: first") << -1 << 0;
}

void TestOpenPictureDialog::runStartsWithFilterIndex()
{
    QFETCH(int, filterIndex);
    QFETCH(int, selected);

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FilterIndex = filterIndex;
    int entry = -1;
    // Only looks; RunDialog() then closes the dialog, which amounts to cancelling.
    RunDialog(openDialog, [&](QFileDialog& dialog) { entry = FileTypes(dialog).currentIndex(); });
    QCOMPARE(entry, selected);
    // Even a value out of range, such as 9, is left as the caller set it and not replaced by the
    // entry shown.
    QCOMPARE(openDialog.FilterIndex, filterIndex);
}

void TestOpenPictureDialog::runsWriteNothingUnderTheHomeFolder()
{
    WriteFile(Path("a.jpg"), "x");
    QVERIFY(QDir(Folder()).mkdir("sub"));
    // The home folder is the temporary one set in main(), so the snapshot is small and nothing
    // else writes to it.
    const QMap<QString, QByteArray> before = FilesUnder(QDir::homePath());
    {
        // The block ends the dialog object before the second snapshot, so anything written on its
        // destruction would show as well.
        TOpenPictureDialog openDialog;
        openDialog.Filter = kPictureFilter;
        QVERIFY(RunDialog(openDialog, [&](QFileDialog& dialog) {
            TypeFileName(dialog, Path("a.jpg"));
            QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Open), Qt::LeftButton);
        }));
        // The second run changes what Qt's file dialog normally keeps in the user's settings: the
        // folder it was left in and the view mode.
        QVERIFY(!RunDialog(openDialog, [&](QFileDialog& dialog) {
            TypeFileName(dialog, Path("sub"));
            // Return on the name of a folder moves into that folder and keeps the dialog open.
            QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
            dialog.setViewMode(QFileDialog::List);
            QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        }));
    }
    QCOMPARE(FilesUnder(QDir::homePath()), before);
}

void TestOpenPictureDialog::runStartsFromWhatTheProgramRemembersOnly()
{
    // What Qt's dialog would have kept from an earlier run of the program (or of
    // any other Qt program) in the user's settings.
    QTemporaryDir earlier;
    // The place main() points HOME and XDG_CONFIG_HOME to, so the real settings of whoever runs
    // the test are not touched.
    const QString settings = QDir::homePath() + QStringLiteral("/.config/QtProject.conf");
    QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
    const QString earlierUrl = QUrl::fromLocalFile(earlier.path()).toString();
    // The one argument fills both places marked %1, the history and the last folder.
    WriteFile(settings, QStringLiteral("[FileDialog]\nhistory=%1\nlastVisited=%1\nviewMode=List\n")
                            .arg(earlierUrl)
                            .toUtf8());

    // Earlier in this run, a dialog left in another folder.
    WriteFile(Path("a.jpg"), "x");
    QVERIFY(QDir(Folder()).mkdir("sub"));
    TOpenPictureDialog first;
    first.Filter = kPictureFilter;
    QVERIFY(RunDialog(first, [&](QFileDialog& dialog) {
        TypeFileName(dialog, Path("a.jpg"));
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Open), Qt::LeftButton);
    }));
    // Moves into sub and cancels there. The stored file name still points to the folder above,
    // which is what the next run must go by.
    QVERIFY(!RunDialog(first, [&](QFileDialog& dialog) {
        TypeFileName(dialog, Path("sub"));
        QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    }));

    struct Start {
        QString folder;
        QStringList history;
        // Starts as List, the view the settings file asks for, so a dialog that was never read
        // fails the check for Detail.
        QFileDialog::ViewMode view = QFileDialog::List;
    };
    auto startOf = [](TOpenPictureDialog& openDialog) {
        Start start;
        RunDialog(openDialog, [&](QFileDialog& dialog) {
            start = {dialog.directory().absolutePath(), dialog.history(), dialog.viewMode()};
        });
        return start;
    };
    // The program remembers the file it opened: its folder, not the one left.
    const Start again = startOf(first);
    QCOMPARE(again.folder, QDir(Folder()).absolutePath());
    // A dialog that remembers nothing starts where Qt starts without memory.
    TOpenPictureDialog fresh;
    // FileName is left alone, so the only folder this dialog could remember would be one taken
    // from the settings or from the runs before.
    fresh.Filter = kPictureFilter;
    const Start clean = startOf(fresh);
    QCOMPARE(clean.folder, QDir::currentPath());
    // Neither dialog may show a trace of the settings file or of the folder left by cancelling, in
    // its view or in its history.
    for (const Start& start : {again, clean}) {
        QCOMPARE(start.view, QFileDialog::Detail);
        QVERIFY(!start.history.contains(earlier.path()));
        QVERIFY(!start.history.contains(Folder() + QStringLiteral("/sub")));
    }
}

void TestOpenPictureDialog::previewShowsPictureAndSize()
{
    // 640 by 480 is larger than the preview pane, which is checked further down, so this picture
    // has to be scaled.
    WriteFileBytes(PathBytes(Path("photo.jpg")), MakeJpeg({.width = 640, .height = 480, .colors = JpegColors::RgbQuadrants}));
    SavePicture(Path("small.bmp"), QSize(20, 10), "BMP");
    SavePicture(Path("png.gif"), QSize(30, 30), "PNG");  // read as a GIF, as its name says: nothing
    WriteFile(Path("broken.jpg"), "not a picture");
    // Only the extension says metafile; the content is 64 equal bytes.
    WriteFile(Path("drawing.wmf"), QByteArray(64, '\x01'));
    QVERIFY(QDir(Folder()).mkdir("sub"));

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("small.bmp"));

    struct Seen {
        QString size;
        bool canEnlarge = false;
        QRect drawn;
    };
    // Keyed by name, so for a file looked at several times the last look counts.
    QMap<QString, Seen> seen;
    QRect viewArea;
    bool besideFileList = false;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        // Five files and one folder.
        QVERIFY(WaitForFolder(dialog, Folder(), 6));
        auto* pane = dialog.findChild<QWidget*>(QStringLiteral("PicturePreviewPane"));
        FittedPictureView& view = PreviewView(dialog);
        const QRect list = dialog.findChild<QSplitter*>(QStringLiteral("splitter"))->geometry();
        // Right of the file list and overlapping it in height, so beside it rather than below.
        besideFileList = pane->isVisible() && pane->geometry().left() > list.right() &&
                         pane->geometry().top() < list.bottom() && pane->geometry().bottom() > list.top();
        viewArea = view.contentsRect();
        const auto look = [&](const QString& name) {
            // The members of a braced list are evaluated from left to right, so ShownSizeText()
            // has waited for the preview before the button and the drawing are read. Another order
            // could pick up the state of the previous file.
            seen[name] = {ShownSizeText(dialog),
                          pane->findChild<QPushButton*>(QStringLiteral("LargerPreviewButton"))->isEnabled(),
                          DrawnArea(view)};
        };
        look("(start)");
        // photo.jpg comes before each file that must show nothing, so an empty preview is a real
        // change and not one left over from an empty predecessor.
        for (const char* name : {"photo.jpg", "small.bmp", "broken.jpg", "photo.jpg", "png.gif", "photo.jpg",
                                 "drawing.wmf", "photo.jpg", "sub"}) {
            MakeCurrent(dialog, name);
            look(name);
        }
        // Again a picture first, so that entering the folder has something to clear.
        MakeCurrent(dialog, "photo.jpg");
        TypeFileName(dialog, "sub");
        QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        look("(entered sub)");
    });

    QVERIFY(besideFileList);
    // Without this, the scaling checked below would not have taken place.
    QVERIFY(viewArea.width() < 640 && viewArea.height() < 480);

    // The file filled in at the start is shown at its own size, centred.
    QCOMPARE(seen["(start)"].size, QStringLiteral("20 x 10"));
    QVERIFY(seen["(start)"].canEnlarge);
    QCOMPARE(seen["(start)"].drawn.size(), QSize(20, 10));
    // An odd remainder cannot be split evenly, hence the tolerance of one pixel.
    QVERIFY(qAbs(seen["(start)"].drawn.center().x() - viewArea.center().x()) <= 1);
    QVERIFY(qAbs(seen["(start)"].drawn.center().y() - viewArea.center().y()) <= 1);
    // After other pictures and failures, the small one appears just where it did at the start.
    QCOMPARE(seen["small.bmp"].drawn, seen["(start)"].drawn);

    // A large picture is scaled down to fit, proportions kept.
    QCOMPARE(seen["photo.jpg"].size, QStringLiteral("640 x 480"));
    QVERIFY(seen["photo.jpg"].canEnlarge);
    const QRect photo = seen["photo.jpg"].drawn;
    // The tighter side again: a view of 200 by 200 would give the smaller of 200 and 266, so a
    // picture 200 wide and 150 high.
    QCOMPARE(photo.width(), qMin(viewArea.width(), viewArea.height() * 4 / 3));
    QVERIFY(qAbs(photo.height() - photo.width() * 3 / 4) <= 1);
    QVERIFY(viewArea.contains(photo));

    // Nothing for a failing load, a file whose content does not match its
    // extension, a metafile and a folder.
    for (const char* name : {"broken.jpg", "png.gif", "drawing.wmf", "sub", "(entered sub)"}) {
        // The name goes into the message, as the same check runs for five cases.
        QVERIFY2(seen[name].size.isEmpty(), name);
        QVERIFY2(!seen[name].canEnlarge, name);
        QVERIFY2(seen[name].drawn.isEmpty(), name);
    }
}

void TestOpenPictureDialog::previewDecodesAtTheSmallestScaleThatFills_data()
{
    QTest::addColumn<JpegRecipe>("recipe");

    // The rows cover both JPEG codings, both orientations and one colour channel, as well as a
    // picture that needs no reduction.
    QTest::newRow("baseline") << JpegRecipe{.width = 4000, .height = 3000};
    QTest::newRow("progressive, upright") << JpegRecipe{.width = 1500, .height = 2000, .progressive = true};
    QTest::newRow("grayscale") << JpegRecipe{.width = 2400, .height = 1800, .colors = JpegColors::Grayscale};
    QTest::newRow("smaller than the pane: whole") << JpegRecipe{.width = 100, .height = 75};
}

void TestOpenPictureDialog::previewDecodesAtTheSmallestScaleThatFills()
{
    QFETCH(JpegRecipe, recipe);
    WriteFileBytes(PathBytes(Path("photo.jpg")), MakeJpeg(recipe));
    const QSize size(recipe.width, recipe.height);

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("photo.jpg"));
    QString text;
    QSize box;
    QSize decoded;
    QRect drawn;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        text = ShownSizeText(dialog);
        FittedPictureView& view = PreviewView(dialog);
        // Read inside the dialog, because the pane's size is known only once it has been laid out.
        box = view.contentsRect().size();
        // The picture as decoded, which may be larger than what is drawn; the view scales the rest
        // of the way.
        decoded = view.Picture().size();
        drawn = DrawnArea(view);
    });
    QCOMPARE(text, QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    const QSize shown = FittedSize(size, box);
    // libjpeg scales by eighths. Shown at 200 by 150, a picture of 4000 by 3000 needs 0.4 eighths,
    // so the smallest scale, 1/8, is taken and gives 500 by 375. The expected size comes from the
    // same two functions, applied to the box actually found.
    QCOMPARE(decoded, JpegScaledSize(size, JpegScaleNumerator(size, shown)));
    QCOMPARE(drawn.size(), shown);
}

void TestOpenPictureDialog::previewKeepsToTheMemoryRule()
{
    // Scaled down for the pane, a large baseline picture needs little memory; a
    // progressive one needs libjpeg's buffer for every block of the picture.
    WriteFileBytes(PathBytes(Path("baseline.jpg")), MakeJpeg({.width = 8000, .height = 6000}));
    WriteFileBytes(PathBytes(Path("progressive.jpg")), MakeJpeg({.width = 8000, .height = 6000, .progressive = true}));
    // Leaves 40 MiB above the reserve. At 1/8 the baseline picture is 1000 by 750, about 3 MB at
    // four bytes a pixel. The progressive one needs two bytes for each coefficient, which is 96 MB
    // for a single full-size component.
    OverrideAvailableMemory(kMemoryReserve + (std::uint64_t{40} << 20));

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("baseline.jpg"));
    QString baseline;
    QString progressive;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        // Both files must be listed before the second one can be made current.
        QVERIFY(WaitForFolder(dialog, Folder(), 2));
        baseline = ShownSizeText(dialog);
        MakeCurrent(dialog, "progressive.jpg");
        progressive = ShownSizeText(dialog);
    });
    // Taken back before the comparisons: a failing one returns at once and would leave the limit
    // in force for the tests that follow.
    OverrideAvailableMemory(std::nullopt);
    QCOMPARE(baseline, QStringLiteral("8000 x 6000"));
    // A picture turned down for lack of memory shows no size, just like one that cannot be read.
    QCOMPARE(progressive, QString());
}

void TestOpenPictureDialog::keysMoveWhileALargePicturePreviews()
{
    // Some 50 million pixels, and progressive, so that decoding takes long enough to be overtaken.
    // The names sort as big, c1, c2, which the two key presses below rely on.
    WriteFileBytes(PathBytes(Path("big.jpg")), MakeJpeg({.width = 8688, .height = 5792, .progressive = true}));
    WriteFileBytes(PathBytes(Path("c1.jpg")), MakeJpeg({.width = 100, .height = 75}));
    WriteFileBytes(PathBytes(Path("c2.jpg")), MakeJpeg({.width = 120, .height = 90}));

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("c1.jpg"));
    bool loadingOnceSelected = false;
    QString currentAfterKeys;
    QString shown;
    QList<QSize> sizesShown;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        QVERIFY(WaitForFolder(dialog, Folder(), 3));
        // Waits for the first preview, so the signals recorded from here on belong to the later
        // selections.
        QCOMPARE(ShownSizeText(dialog), QStringLiteral("100 x 75"));
        FittedPictureView& view = PreviewView(dialog);
        QObject::connect(&view, &FittedPictureView::PictureChanged, &view,
                         [&] { sizesShown << view.PictureSize(); });
        auto& files = *dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        // The arrow keys go to the detail tree, the view the dialog opens with.
        files.setFocus();
        MakeCurrent(dialog, "big.jpg");
        QCoreApplication::processEvents();  // the load starts
        // The window's thread has not decoded it: the selection is handled at once.
        loadingOnceSelected = view.IsLoading() && PreviewSizeText(dialog).isEmpty();
        // From big.jpg to c1.jpg, and with the next press to c2.jpg. The request for c1.jpg is
        // overtaken as well, so the last one asked for must win.
        QTest::keyClick(&files, Qt::Key_Down);
        QTest::keyClick(&files, Qt::Key_Down);
        currentAfterKeys = files.currentIndex().data().toString();
        shown = ShownSizeText(dialog);
        // The large picture's work ends without ever showing it.
        QVERIFY(QTest::qWaitFor([] { return BackgroundThreadCount() == 0; }, 30000));
        // Delivers whatever the finished threads may still have queued for the window, so a late
        // result would overwrite the text before it is compared again.
        QCoreApplication::processEvents();
        QCOMPARE(PreviewSizeText(dialog), shown);
    });
    QVERIFY(loadingOnceSelected);
    QCOMPARE(currentAfterKeys, QStringLiteral("c2.jpg"));
    QCOMPARE(shown, QStringLiteral("120 x 90"));
    // Not even for a moment was the abandoned picture shown, which the final text alone could not
    // prove.
    QVERIFY(!sizesShown.contains(QSize(8688, 5792)));
}

void TestOpenPictureDialog::previewFollowsSelectionTypedNameAndFolder()
{
    WriteFileBytes(PathBytes(Path("a.jpg")), MakeJpeg({.width = 40, .height = 30}));
    WriteFileBytes(PathBytes(Path("b.jpg")), MakeJpeg({.width = 50, .height = 40}));
    QVERIFY(QDir(Folder()).mkdir("sub"));
    // Every picture has a size of its own, so the text tells which file is being previewed.
    WriteFileBytes(PathBytes(Path("sub/c.jpg")), MakeJpeg({.width = 60, .height = 45}));

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("a.jpg"));
    // Nine looks in order; an empty text stands for nothing shown.
    QStringList seen;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        QVERIFY(WaitForFolder(dialog, Folder(), 3));
        seen << ShownSizeText(dialog);
        MakeCurrent(dialog, "b.jpg");
        seen << ShownSizeText(dialog);
        // A typed name takes over from the selected b.jpg.
        TypeFileName(dialog, "a.jpg");
        seen << ShownSizeText(dialog);
        // A relative path is followed into a folder that is not the one listed.
        TypeFileName(dialog, "sub/c.jpg");
        seen << ShownSizeText(dialog);
        MakeCurrent(dialog, "b.jpg");
        seen << ShownSizeText(dialog);
        // With no entry selected the preview is cleared.
        FileList(dialog).clearSelection();
        seen << ShownSizeText(dialog);
        MakeCurrent(dialog, "b.jpg");
        seen << ShownSizeText(dialog);
        // Changing the folder clears the preview too, until something in the new folder is chosen.
        dialog.setDirectory(Path("sub"));
        seen << ShownSizeText(dialog);
        QVERIFY(WaitForFolder(dialog, Path("sub"), 1));
        MakeCurrent(dialog, "c.jpg");
        seen << ShownSizeText(dialog);
    });
    QCOMPARE(seen, (QStringList{"40 x 30", "50 x 40", "40 x 30", "60 x 45", "50 x 40", "", "50 x 40", "",
                                "60 x 45"}));
}

void TestOpenPictureDialog::startsInTheFolderOfThePictureShown_data()
{
    QTest::addColumn<QString>("openedBy");
    QTest::newRow("command line, relative path") << "command line";
    QTest::newRow("drop") << "drop";
}

void TestOpenPictureDialog::startsInTheFolderOfThePictureShown()
{
    // Both ways of opening must leave the window with a path from which the dialog can find the
    // folder.
    QFETCH(QString, openedBy);
    QVERIFY(QDir(Folder()).mkdir("pictures"));
    WriteFileBytes(PathBytes(Path("pictures/shown.jpg")), MakeJpeg({.width = 40, .height = 30}));

    TfrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (openedBy == u"command line") {
        const QString working = QDir::currentPath();
        // The relative path holds only while the test folder is the current one. It is changed
        // back right after the call, so the dialog later cannot find the picture through the
        // current folder.
        QVERIFY(QDir::setCurrent(Folder()));
        OpenFromCommandLine(window, {"pictures/shown.jpg"});
        QVERIFY(QDir::setCurrent(working));
    } else {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(Path("pictures/shown.jpg"))});
        QWidget& target = *window.Image1;
        const QPoint point = target.rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // A drop is preceded by the enter event, in which the target says whether it takes the
        // data; the same order is kept here.
        QApplication::sendEvent(&target, &enter);
        QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        // The events only point to the data and do not own it, so it is deleted here after both
        // were sent.
        delete data;
    }
    // Loading may still be going on; the title carries the file's name when the picture is shown.
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("shown.jpg"), 30000);

    QString folder;
    QString name;
    QTimer poll;
    WhenModal(poll, &window, [&](QWidget& modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) {
            folder = dialog->directory().absolutePath();
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        }
        // Closes whatever came up, file dialog or not, since the click below would otherwise never
        // return.
        modal.close();
    });
    // Opens the dialog and blocks until the timer has closed it, so the two strings are filled in
    // when the checks run.
    window.ToolButton1Click();
    QCOMPARE(folder, QDir(Path("pictures")).absolutePath());
    QCOMPARE(name, QStringLiteral("shown.jpg"));
}

void TestOpenPictureDialog::firstSizeShowsNamesSizesAndTypesWhole_data()
{
    QTest::addColumn<int>("pointSize");
    // 0 keeps the application's own font.
    QTest::newRow("usual font") << 0;
    QTest::newRow("larger font") << 10;
}

void TestOpenPictureDialog::firstSizeShowsNamesSizesAndTypesWhole()
{
    QFETCH(int, pointSize);
    // Kept so that the font can be put back for the tests after this one.
    const QFont usual = QApplication::font();
    if (pointSize > 0) {
        QFont larger = usual;
        larger.setPointSize(pointSize);
        QApplication::setFont(larger);
    }
    WriteFile(Path("holiday-2024-08-17-beach.jpg"), QByteArray(231936, 'x'));  // 226.5 KiB
    // Together with the other files this mixes long and short names with sizes of different
    // lengths, so each column has a widest cell of its own.
    WriteFile(Path("a.jpg"), QByteArray(1234567, 'x'));
    WriteFile(Path("scan-0001.bmp"), QByteArray(5000, 'x'));
    QVERIFY(QDir(Folder()).mkdir("sub"));

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("a.jpg"));
    bool whole = false;
    QString cut;
    QRect frame;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        QVERIFY(WaitForFolder(dialog, Folder(), 4));
        auto& files = *dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(files.isVisible());
        // QTreeView makes sizeHintForColumn() protected; through the base class it can be called.
        const QAbstractItemView& cells = files;
        const QHeaderView& header = *files.header();
        // Every name, size and type fits its column, and the columns fit the list.
        whole = QTest::qWaitFor([&] {
            // Emptied on every try, so the message holds only what was wrong the last time.
            cut.clear();
            // Name, size and type; the date in the column after them may be cut off.
            for (int column = 0; column <= 2; ++column)
                if (cells.sizeHintForColumn(column) > files.columnWidth(column))
                    cut += QStringLiteral("column %1 (%2 > %3) ")
                               .arg(column)
                               .arg(cells.sizeHintForColumn(column))
                               .arg(files.columnWidth(column));
            // The left edge of the type column plus its width is the right edge of all three.
            if (header.sectionViewportPosition(2) + header.sectionSize(2) > files.viewport()->width())
                cut += QStringLiteral("beyond the list (%1 > %2)")
                           .arg(header.sectionViewportPosition(2) + header.sectionSize(2))
                           .arg(files.viewport()->width());
            return cut.isEmpty();
        });
        frame = dialog.frameGeometry();
    });
    // Before the checks, as a failing one returns and would leave the larger font in place.
    QApplication::setFont(usual);
    QVERIFY2(whole, qPrintable(cut));
    // The dialog may not gain its room by growing past the usable part of the screen.
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(frame));
}

void TestOpenPictureDialog::largerPreviewOpensWindow()
{
    SavePicture(Path("photo.bmp"), QSize(1600, 1200), "BMP");

    TOpenPictureDialog openDialog;
    openDialog.Filter = kPictureFilter;
    openDialog.FileName = PathBytes(Path("photo.bmp"));
    QString title;
    QSize windowSize;
    QSize paneDrawn;
    QRect largerDrawn;
    bool wasModal = false;
    RunDialog(openDialog, [&](QFileDialog& dialog) {
        auto* pane = dialog.findChild<QWidget*>(QStringLiteral("PicturePreviewPane"));
        QVERIFY(WaitForPreview(PreviewView(dialog)));
        paneDrawn = DrawnArea(PreviewView(dialog)).size();
        // Armed before the click, which blocks while the larger window is open. The dialog owns
        // the timer, so it outlives this call, and passing the dialog as the window beneath makes
        // the wait skip it.
        WhenModal(*new QTimer(&dialog), &dialog, [&](QWidget& window) {
            // Tells the window expected from any other that might come up, such as an error
            // message.
            wasModal = window.objectName() == QStringLiteral("LargerPreview");
            title = window.windowTitle();
            windowSize = window.size();
            if (auto* view = window.findChild<FittedPictureView*>(QStringLiteral("LargerPreviewPicture"))) {
                // The larger view loads its picture separately, so it is waited for before its
                // drawing is measured.
                WaitForPreview(*view);
                largerDrawn = DrawnArea(*view);
            }
            // Lets the click below return; closing only this window leaves the file dialog to
            // RunDialog().
            window.close();
        });
        auto* button = pane->findChild<QPushButton*>(QStringLiteral("LargerPreviewButton"));
        QTest::mouseClick(button, Qt::LeftButton);
    });
    QVERIFY(wasModal);
    QCOMPARE(title, QStringLiteral("photo.bmp"));
    // Larger than the pane, within the window, proportions kept.
    QVERIFY(largerDrawn.width() > paneDrawn.width());
    QVERIFY(largerDrawn.width() <= windowSize.width() && largerDrawn.height() <= windowSize.height());
    // The picture reaches the window's edge in at least one direction, so it is as large as the
    // window allows.
    QVERIFY(largerDrawn.width() == windowSize.width() || largerDrawn.height() == windowSize.height());
    // 1600 by 1200 is 4 to 3; rounding may cost a pixel.
    QVERIFY(qAbs(largerDrawn.height() - largerDrawn.width() * 3 / 4) <= 1);
}

int main(int argc, char** argv)
{
    // A home of the test's own, set before Qt reads any setting: the dialog must
    // neither read nor write anything there.
    QTemporaryDir home;
    // Both variables are set, because Qt looks at XDG_CONFIG_HOME first and falls back to .config
    // under HOME.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QApplication application(argc, argv);
    // Font sizes in points then give the same pixels whatever the screen reports, which the column
    // widths depend on.
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestOpenPictureDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_open_picture_dialog.moc"
