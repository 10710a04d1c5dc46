// Files nobody here made, shown the way a user shows them: every file of the
// broken-JPEG collection and of libjpeg-turbo's reference pictures, copied under a
// .jpg name, goes through ShowPicture and is painted, for a true-colour screen and
// for an 8-bit one. Each must end in a shown picture or in exactly one report,
// within seconds, and always in the outcome recorded for it below (the same for
// both screens), so a change of behaviour shows.
#include "app/main_window.h"
#include "browse/show_picture.h"
#include "platform/failures.h"
#include "platform/files/available_memory.h"
#include "platform/picture/jpeg_image.h"
#include "platform/decoding/pixel_format.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "tests/hostile/watchdog.h"
#include "tests/support/checkout_paths.h"
#include "tests/support/jpeg_fixtures.h"

#include <QDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The test settles the outcome in two steps: an exception out of ShowPicture makes it Refused, and
// a report that arrives during the painting turns Shown into ShownPartly. A file that gives
// neither stays Shown.
enum class Outcome {
    Shown,        // decoded without a report (warnings are silent)
    ShownPartly,  // the header passed; the decoding at the first paint reported
    Refused,      // ShowPicture failed: the picture area is as it was
};

// Outcome and message are both compared exactly, so a file that still fails but with another error
// number counts as a change too.
struct Expectation {
    Outcome outcome;
    // For Refused this is the text of the exception ShowPicture threw; for ShownPartly it is what
    // OnDrawFailure was given after the paint.
    const char* message;  // the one report; empty for Shown
};

// Determined by running every file once; kept so a regression shows.
const std::map<QString, Expectation>& Expectations()
{
    // Keys are spelled as CorpusFiles() spells them: folder, slash, name. The map sorts them, so
    // rows may be added anywhere, and tableMatchesTheCorpus relies on that order. A key entered
    // twice would keep only one of its rows without complaint.
    static const std::map<QString, Expectation> table{
        {"broken-jpeg/138d3b9e0d9fbf641b8135981e597c3a.jpg", {Outcome::ShownPartly, "JPEG error #28"}},
        {"broken-jpeg/194531363df5b73f59c4c0517422f917.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/1cbb1bb37d62c44f67374cd451643dc4.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/2183d39878e734cf79b62428b02fafb5.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/21a84b8472f6d18f5bb5c0026e97cfaa.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/21ad703b38e2c350215bb92a849486f3.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/255015e07b6f9137b53b0f97d67a8aef.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/28968137f4fc75fbf56f16d7a7a8551a.jpg", {Outcome::Refused, "JPEG error #32"}},
        {"broken-jpeg/28c74d9284d9836017fd519f6932efd8.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/2c9e7a1805f8b47630bbb83d21bf8222.jpg", {Outcome::ShownPartly, "JPEG error #58"}},
        {"broken-jpeg/316be81dfdeeb942e904feb3a77f4f83.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/32d08f4a5eb10332506ebedbb9bc7257.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/3976a754ef0aca80e84e2c403d714579.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/39f43f280b31152f1d27df3f9d189317.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/3ba6af611cc5467cfdbd5566561b8478.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/3cc4a7fc6481ea3681138da4643f3d16.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/3ea649db8e81a46ca4f92fb3238f78ff.jpg", {Outcome::ShownPartly, "JPEG error #11"}},
        {"broken-jpeg/3ef05501315073d9d4e1c6b654d99ac0.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/4085c929e00c446d3fee18b5b20a27f9.jpg", {Outcome::ShownPartly, "JPEG error #16"}},
        {"broken-jpeg/40bb78b1ac031125a6d8466b374962a8.jpg", {Outcome::ShownPartly, "JPEG error #68"}},
        {"broken-jpeg/46e5ac4a62d7a445a7c1fb704fafe05c.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/46f5d9c1b0fe352353688f736e5617b6.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/4838ece0d3900220d33528ee027289bc.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/5315c35bbcc28d8eee419028ac9f38e0.jpg", {Outcome::ShownPartly, "JPEG error #11"}},
        {"broken-jpeg/5482a54657765056f1a94116a8dbffe7.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/551c2656a4f6f9f5ea7e9945b9081202.jpg", {Outcome::ShownPartly, "JPEG error #8"}},
        {"broken-jpeg/5633ed9d0eb700d0093bf85d86a95ebf.jpg", {Outcome::Refused, "JPEG error #62"}},
        {"broken-jpeg/56d4a1bb53241f7c5ed6ab531320a542.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/59d3b529c78ac722127c41ba75b3355b.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/5a43fa2cf9c1e47f0331ef71b928ee55.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/5baad44ca4702949724234e35c5bb341.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/5bc61724b33e34a6188a817f9f2f8138.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/5c67195f6993c9f8d0d32d4ffe0d8e62.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/5dc71b1d868ef137394d3cc23abea65a.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/627c0779eb46b98f751187c5c9f43aa3.jpg", {Outcome::Refused, "JPEG error #62"}},
        {"broken-jpeg/6903d4538fd33c8fd0ded32cb30d618e.jpg", {Outcome::Refused, "Out of memory"}},
        {"broken-jpeg/6de166ee2a3a60df9017650e2a808408.jpg", {Outcome::Refused, "JPEG error #11"}},
        {"broken-jpeg/72d091e08c93c9e590360130fa35221b.jpg", {Outcome::ShownPartly, "JPEG error #11"}},
        {"broken-jpeg/754664a12e36abff7950e796c906ae39.jpg", {Outcome::Refused, "JPEG error #59"}},
        {"broken-jpeg/75e4bd7544a85af6438497980b62fba5.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/786b67badc535fc95a4a76c29a0e0146.jpg", {Outcome::ShownPartly, "JPEG error #8"}},
        {"broken-jpeg/7997b6b229f25315d33f5c7085e37500.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/79f5fc6bca756e1f067c6fc83e18b32e.jpg", {Outcome::ShownPartly, "JPEG error #60"}},
        {"broken-jpeg/7acc832f70b2ca62e58a953f3b90fd82.jpg", {Outcome::ShownPartly, "JPEG error #29"}},
        {"broken-jpeg/7dbf474f80e466e9e25ee46b84166420.jpg", {Outcome::ShownPartly, "JPEG error #31"}},
        {"broken-jpeg/7e7cdf7f4ee50b308531313bbf43e0c3.jpg", {Outcome::Refused, "JPEG error #11"}},
        {"broken-jpeg/8417a305e3b43d5b1bda4ff06a660c54.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/8546907dbe574744d7fea6ca9de1de6b.jpg", {Outcome::ShownPartly, "JPEG error #60"}},
        {"broken-jpeg/865db3dd2d380626f16b6f9dc6d62dba.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/897b8b6d8feb466aa6cad5f512c3fce2.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/8a9cc8eeed66aeb423a91c44111d9450.jpg", {Outcome::ShownPartly, "JPEG error #58"}},
        {"broken-jpeg/8e330afbd99ba01b66570ed62fcdc6ab.jpg", {Outcome::Refused, "JPEG error #8"}},
        {"broken-jpeg/8e5e74dbf9b68a322fbb9512db837329.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/90e46387f562ca8fa106b51dfcda1dc6.jpg", {Outcome::Refused, "JPEG error #15"}},
        {"broken-jpeg/96b3e939852157613fa2e48d58fe35fe.jpg", {Outcome::ShownPartly, "JPEG error #61"}},
        {"broken-jpeg/9efd60f04cd971daa83d3131e6d6f389.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/a17806f32b45d63eea5230e7893e1f15.jpg", {Outcome::ShownPartly, "JPEG error #31"}},
        {"broken-jpeg/a54f8c866cbef6e6cda858c85d72dfc8.jpg", {Outcome::ShownPartly, "JPEG error #8"}},
        {"broken-jpeg/a7326ba8f3f4559991126474dd30083d.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/acb1fac4e618f636d415f62496e8b70e.jpg", {Outcome::ShownPartly, "JPEG error #29"}},
        {"broken-jpeg/acce3629083f0e348e94fb58f952d3de.jpg", {Outcome::Refused, "JPEG error #51"}},
        {"broken-jpeg/adcb34b94f4c839bdd29037419a0ee53.jpg", {Outcome::Refused, "JPEG error #28"}},
        {"broken-jpeg/b0b8914cc5f7a6eff409f16d8cc236c5.jpg", {Outcome::ShownPartly, "JPEG error #16"}},
        {"broken-jpeg/b4103df93880fc5677c2a081e4bfc712.jpg", {Outcome::ShownPartly, "JPEG error #58"}},
        {"broken-jpeg/b5369bcbddca7135a5708c5237ad64e4.jpg", {Outcome::ShownPartly, "JPEG error #29"}},
        {"broken-jpeg/b55977028a3a574336966b6536640fc9.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/ba60305ac83fe3d8ef01da1d9a0ecc79.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/bd8cf05698aee36b82b4caf58edea442.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/c1ca5583e4bfadc73e7fe9418b6e6bf4.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/c3018ebe53d0046eecb58858ca869a99.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/c4ced510f44a9bfe85c696c05a7f791d.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/c52ffdd6a0346c4d09271f8ccbdfd5a3.jpg", {Outcome::ShownPartly, "JPEG error #8"}},
        {"broken-jpeg/c8bc97335529d069a753c67475b8c82c.jpg", {Outcome::Refused, "JPEG error #11"}},
        {"broken-jpeg/c8c1a5675f82021d92b928a10c597bad.jpg", {Outcome::ShownPartly, "JPEG error #11"}},
        {"broken-jpeg/cc23dd79637b606cf5ba234a037e17ba.jpg", {Outcome::Refused, "JPEG error #28"}},
        {"broken-jpeg/cc4ee796d16c9fe68978166c7cd1ae1b.jpg", {Outcome::ShownPartly, "JPEG error #30"}},
        {"broken-jpeg/ce380515a534e8226209daae00e7b4e8.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/d085a42245996e5750a30ccb48791bcf.jpg", {Outcome::ShownPartly, "JPEG error #50"}},
        {"broken-jpeg/d15b71b8cebe35a57cc6e996cc09218b.jpg", {Outcome::ShownPartly, "JPEG error #68"}},
        {"broken-jpeg/d22db5be7594c17a18a047ca9264ea0a.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/d3b044a94486cae0224c002800ddd642.jpg", {Outcome::Refused, "JPEG error #5"}},
        {"broken-jpeg/de4ae285a275bcfe2ac87c0126742552.jpg", {Outcome::Refused, "JPEG error #28"}},
        {"broken-jpeg/de5884cec093257d239f3b8be3e2f2e5.jpg", {Outcome::ShownPartly, "JPEG error #8"}},
        {"broken-jpeg/e18bb52107598f65b81b02be2c6c5124.jpg", {Outcome::Refused, "JPEG error #31"}},
        {"broken-jpeg/e6d9eca2c7405e13cfb850b7d0ef7476.jpg", {Outcome::ShownPartly, "JPEG error #29"}},
        {"broken-jpeg/eddea4ef9629be031f750a8ff0b7497c.jpg", {Outcome::Refused, "JPEG error #26"}},
        {"broken-jpeg/eecb78b937a7c5f04aae2f5b0f5b5acc.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/ef1f8a057bb6056674fad92f6b8c0acd.jpg", {Outcome::ShownPartly, "JPEG error #28"}},
        {"broken-jpeg/ef724193653930f52acffa90e6426fd2.jpg", {Outcome::Refused, "JPEG error #18"}},
        {"broken-jpeg/f006e96f3b27fdfaa075322d759ea2e8.jpg", {Outcome::ShownPartly, "JPEG error #8"}},
        {"broken-jpeg/f012a4321f00f12af6b1eee7580ffb9c.jpg", {Outcome::Refused, "JPEG error #53"}},
        {"broken-jpeg/f1fad47f213bb64c99f714652f30e49e.jpg", {Outcome::ShownPartly, "JPEG error #16"}},
        {"broken-jpeg/f6419b06a39ff09604343848658b1a41.jpg", {Outcome::ShownPartly, "JPEG error #68"}},
        {"broken-jpeg/f6b4389c3cf0f5997b2e5a4b905aea8d.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/f6d3f522dcb693d9e731d5a0fb4e1393.jpg", {Outcome::ShownPartly, "JPEG error #16"}},
        {"broken-jpeg/f8e19feecd246156b5d7e79efc455e99.jpg", {Outcome::ShownPartly, "JPEG error #11"}},
        {"broken-jpeg/fd44dc63fa7bdd12ee34fc602231ef02.jpg", {Outcome::Shown, ""}},
        {"broken-jpeg/fddcfc778ada60229380c2493fc4c243.jpg", {Outcome::Refused, "JPEG error #59"}},
        {"libjpeg-turbo/LICENSE.txt", {Outcome::Refused, "JPEG error #53"}},
        {"libjpeg-turbo/monkey12.jpg", {Outcome::Refused, "JPEG error #15"}},
        {"libjpeg-turbo/testimgari.jpg", {Outcome::Shown, ""}},
        {"libjpeg-turbo/testimgint.jpg", {Outcome::Shown, ""}},
        {"libjpeg-turbo/testorig.jpg", {Outcome::Shown, ""}},
        {"libjpeg-turbo/testorig.ppm", {Outcome::Refused, "JPEG error #53"}},
    };
    return table;
}

// Spells each outcome as the enumerator is written, because the failure message of the file test
// prints it after "Outcome::" to form a row for the table. A new enumerator needs its case here.
const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Shown:
        return "Shown";
    case Outcome::ShownPartly:
        return "ShownPartly";
    case Outcome::Refused:
        return "Refused";
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so a
    // compiler can warn when a case is left out.
    return "?";
}

// Reads the names from the disk at each call. A folder that does not exist gives no names instead
// of an error; tableMatchesTheCorpus then fails, since the recorded files of that folder are not
// found.
QStringList CorpusFiles()
{
    QStringList files;
    // The folders stand in alphabetical order and each one's names are sorted, so the whole list
    // comes out in the order of the map's keys. Another folder has to be put at its place in the
    // alphabet, or the comparison with the table fails on order alone.
    for (const char* folder : {"broken-jpeg", "libjpeg-turbo"}) {
        const QDir dir(CorpusPath(QLatin1String(folder)));
        // Only plain files are taken, with no descent into subfolders; a file deeper down would be
        // neither tested nor missed.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files << QLatin1String(folder) + '/' + name;
    }
    return files;
}

// The part of the picture area the designed window shows.
constexpr QRect kWindowView(0, 0, 533, 341);

}  // namespace

// QTest keeps the values of a data column by their meta type, so addColumn and QFETCH need Outcome
// declared as one. The macro specialises a Qt template and therefore stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Outcome)

class RealCorpusTest : public QObject {
    Q_OBJECT

private:
    // One window serves the whole run, made in initTestCase and released in cleanupTestCase;
    // init() brings it back to a known picture before each test and each data row.
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TempDir> folder;
    // Filled only through OnDrawFailure, so it holds failures of drawing. A refusal by ShowPicture
    // is caught in the test and never lands here.
    QStringList reports;

    // Paints what the window would show of the picture area, waits for the
    // decoding to end, then lets the report of a failed decoding arrive.
    void PaintAndSettle()
    {
        // Cuts the designed view down to what the image control really covers: a small picture is
        // grabbed whole, a large one only in its first 533 x 341 pixels. An empty overlap has
        // nothing to paint.
        const QRect visible = kWindowView & window->Image1->rect();
        if (!visible.isEmpty())
            window->Image1->grab(visible);
        // Null when the graphic on show is not a JPEG, or there is none; there is then no decoding
        // to wait for.
        const auto* shown = window->Image1->Picture().Jpeg();
        // Events are run while waiting, in slices of at most 5 ms, because work done on other
        // threads hands its results to the window's thread through them; sleeping here would hold
        // them up. The loop leaves only on IsDecoded(), so a decoding that fails must come to
        // count as ended as well.
        while (shown && !shown->IsDecoded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The image control queues its report instead of calling OnDrawFailure from the paint, so
        // it is delivered in a later turn of events. Several turns leave room for a chain, such as
        // a repaint that fails and only then queues its report.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

private slots:
    // Runs once before all tests. A skip or a failed check in here keeps the others from running,
    // so they may count on the window, the folder and the handler being there.
    void initTestCase()
    {
        if (!QDir(QString::fromStdString(CorpusDir())).exists())
            QSKIP("The shared corpus is not beside this repository.");
        // The same outcomes on every machine: pictures are held to what fits 2 GiB.
        OverrideAvailableMemory(std::uint64_t{2} << 30);
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        // Replaces any handler set before, so a failure is noted in the list and the run goes on
        // without anybody having to answer a report.
        window->Image1->OnDrawFailure = [this](const std::string& message) {
            reports << QString::fromStdString(message);
        };
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window goes first, while the folder its pictures were loaded from still exists. The
    // memory override is global to the process and is taken back last.
    void cleanupTestCase()
    {
        window.reset();
        folder.reset();
        OverrideAvailableMemory(std::nullopt);
    }

    // Runs after each data row, even when a failed check left the test early, so an 8-bit row
    // cannot pass its setting on to the picture init() shows next.
    void cleanup() { SetJpegOutputIs8Bit(false); }

    // Runs before each test and each data row. A good 50 x 40 picture is put on show, so that a
    // refused file has something to leave untouched.
    void init()
    {
        ShowPicture(*window, folder->Write("before.jpg", MakeJpeg({.width = 50, .height = 40})));
        PaintAndSettle();
        // Cleared only after the settling, so that a report still on its way from the row before
        // is not counted against the next file.
        reports.clear();
    }

    // Every file has its recorded outcome, and every recorded file is there.
    void tableMatchesTheCorpus()
    {
        QStringList recorded;
        for (const auto& [file, expectation] : Expectations())
            recorded << file;
        // Compares element by element, so it fails both for a file on disk without a row and for a
        // row without its file. Both sides are sorted; the order carries no meaning of its own.
        QCOMPARE(CorpusFiles(), recorded);
    }

    // QTest calls this to make the rows for the test of the same name without "_data". The column
    // names must match the names QFETCH uses there.
    void everyFileEndsInAPictureOrOneReport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("eightBit");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        // Both screens take their expectation from the same table row, which is how the outcome is
        // held to be the same for either.
        for (const bool eightBit : {false, true})
            for (const QString& file : CorpusFiles()) {
                const auto found = Expectations().find(file);
                // A file without a row still runs, but expects a report text that no outcome
                // gives: Shown leaves the report empty, which differs from "(not recorded)". The
                // row fails and prints what was observed.
                const Expectation expectation =
                    found == Expectations().end() ? Expectation{Outcome::Shown, "(not recorded)"} : found->second;
                // The suffix keeps the two rows of one file apart, so each can be picked out and
                // run by its name.
                QTest::newRow(qPrintable(file + (eightBit ? " (8-bit screen)" : "")))
                    << file << eightBit << expectation.outcome << QString(expectation.message);
            }
    }

    void everyFileEndsInAPictureOrOneReport()
    {
        QFETCH(QString, file);
        QFETCH(bool, eightBit);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        // Copied under a .jpg name, so the JPEG loader takes every one of them.
        const QString name = file.section('/', -1);
        // Only the part after the last slash is kept, and .jpg is added where it is not the ending
        // already: "libjpeg-turbo/testorig.ppm" is written as "testorig.ppm.jpg", which also keeps
        // it apart from "testorig.jpg".
        const std::string path = folder->Write((name.endsWith(".jpg") ? name : name + ".jpg").toStdString(),
                                               ReadFileBytes(CorpusDir() + "/" + file.toStdString()));
        // Set before the file is loaded, so that its loading and its decoding both see the same
        // screen depth.
        SetJpegOutputIs8Bit(eightBit);
        // Taken after init() has shown its picture: this object and the box size below are what a
        // refused file has to leave in place.
        TGraphic* before = window->Image1->Picture().Graphic();
        const QSize boxBefore = window->ScrollBox1->size();

        Outcome observed = Outcome::Shown;
        QString report;
        {
            // Covers the showing and both paintings, 10 seconds for all of them together; the
            // block ends before the checks, so these are not timed.
            const Watchdog watchdog(file.toStdString(), 10s);
            try {
                ShowPicture(*window, path);
            } catch (const Exception& failure) {
                // The picture area is still painted twice after a refusal, which shows that the
                // picture left there goes on drawing without a report.
                observed = Outcome::Refused;
                report = QString::fromStdString(failure.message());
            }
            // Painted twice: a failed decoding reports once, never again.
            PaintAndSettle();
            PaintAndSettle();
        }

        // A refusal must change nothing: the same graphic object, the same box size, and no second
        // report by way of the drawing.
        if (observed == Outcome::Refused) {
            QCOMPARE(window->Image1->Picture().Graphic(), before);
            QCOMPARE(window->ScrollBox1->size(), boxBefore);
            QCOMPARE(reports, QStringList());
        } else {
            TGraphic* shown = window->Image1->Picture().Graphic();
            QVERIFY(shown != before);
            // The picture's size is the outer size of the box, so the sunken edge lies within it
            // and is not added to it.
            QCOMPARE(window->ScrollBox1->size(), QSize(shown->Width(), shown->Height()));
            QVERIFY2(reports.size() <= 1, qPrintable(reports.join(" | ")));
            // ShowPicture got through, so a report can only have come from the drawing; the file
            // is then shown in part and its report is the text to compare.
            if (!reports.isEmpty()) {
                observed = Outcome::ShownPartly;
                report = reports.first();
            }
        }
        // A report never set equals the empty text recorded for Shown, as QString compares null
        // and empty alike. On failure the message has the form of a table row, so an intended
        // change can be copied into Expectations().
        QVERIFY2(observed == outcome && report == message,
                 qPrintable(QStringLiteral("observed {\"%1\", {Outcome::%2, \"%3\"}}")
                                .arg(file, OutcomeName(observed), report)));
    }
};

// Makes the application object that the widgets need before it runs the tests. The moc output is
// included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(RealCorpusTest)
#include "test_real_corpus.moc"
