// The picture's document: each way a picture comes, decodes, fails or goes
// announces exactly its sequence of states, each change once.
#include "platform/decoding/background_work.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/picture.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/posted_events.h"

#include <QtTest>

#include <new>

namespace {

using State = PictureDocument::State;

// The names end up in the list compared with the expected states, so they must match the strings
// in the data rows. The switch has no default; a value outside the enum falls through to the final
// return.
QString NameOf(State state)
{
    switch (state) {
    case State::Empty:
        return QStringLiteral("empty");
    case State::Loading:
        return QStringLiteral("loading");
    case State::Decoding:
        return QStringLiteral("decoding");
    case State::Complete:
        return QStringLiteral("complete");
    case State::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

// A picture with nothing to decode.
class PlainGraphic : public TGraphic {
public:
    // Drops the bytes, so the three bytes the "not a JPEG" row writes need not form a picture.
    void LoadFromBytes(std::shared_ptr<const FileBytes>) override {}
    int Width() const override { return 1; }
    int Height() const override { return 1; }
    void Draw(QPainter&, const QRect&) override {}
};

// A picture whose decoding cannot start for want of memory.
class UnstartableGraphic : public PlainGraphic {
public:
    // Thrown before any decoding begins, which is why this row expects "loading" then "failed"
    // with no "decoding" between.
    void StartDecoding(GraphicEvents) override { throw std::bad_alloc(); }
};

// Picks the class from the end of the path alone. Every other name gives a JPEG picture, including
// the empty file's "empty.jpg".
std::unique_ptr<TGraphic> ChooseClass(const std::string& path)
{
    if (path.ends_with(".plain"))
        return std::make_unique<PlainGraphic>();
    if (path.ends_with(".unstartable"))
        return std::make_unique<UnstartableGraphic>();
    return std::make_unique<TJPEGImage>();
}

enum class Path { Background, AtOnce, Failing, ReplacedMidway, ReplacedComplete, Cleared, DecodedAgain, Plain,
                  Unstartable, EmptyFile };

}  // namespace

// QTest::addColumn and QFETCH need Path as a metatype, and the macro has to stand at global scope,
// outside the namespace above.
Q_DECLARE_METATYPE(Path)

class PictureDocumentTest : public QObject {
    Q_OBJECT

private slots:
    // Must run before the first load, or the ".plain" and ".unstartable" files would not reach
    // their classes.
    void initTestCase() { TPicture::UseClasses(&ChooseClass); }
    // Runs after each data row, even one that failed early, so a thread left over from one row is
    // not counted in the next.
    void cleanup() { QTRY_COMPARE(BackgroundThreadCount(), 0); }
    void announcesEachStateOnce_data();
    void announcesEachStateOnce();

private:
    // Runs the events until the document is settled (neither loading nor decoding).
    static bool Settle(const TPicture& picture)
    {
        // Gives false after 30 seconds. Empty counts as settled too, so the cleared picture passes
        // at once.
        return QTest::qWaitFor([&] {
            return picture.CurrentState() != State::Loading && picture.CurrentState() != State::Decoding;
        }, 30000);
    }

    TempDir dir_;
};

void PictureDocumentTest::announcesEachStateOnce_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QStringList>("states");
    const QStringList decoded{"loading", "decoding", "complete"};
    QTest::newRow("decoded in the background") << Path::Background << decoded;
    QTest::newRow("decoded at once") << Path::AtOnce << decoded;
    QTest::newRow("failing") << Path::Failing << QStringList{"loading", "decoding", "failed"};
    QTest::newRow("replaced while decoding") << Path::ReplacedMidway
                                             << QStringList{"loading", "decoding", "loading", "decoding", "complete"};
    // Six states: the second load starts again from "loading", with no "empty" between.
    QTest::newRow("replaced once complete") << Path::ReplacedComplete << decoded + decoded;
    QTest::newRow("cleared while decoding") << Path::Cleared << QStringList{"loading", "decoding", "empty"};
    // Only "decoding" and "complete" are added, since a change of scale loads nothing.
    QTest::newRow("decoded again at another scale") << Path::DecodedAgain
                                                    << decoded + QStringList{"decoding", "complete"};
    QTest::newRow("not a JPEG") << Path::Plain << QStringList{"loading", "complete"};
    QTest::newRow("cannot start") << Path::Unstartable << QStringList{"loading", "failed"};
    QTest::newRow("empty file") << Path::EmptyFile << QStringList{"loading", "complete"};
}

void PictureDocumentTest::announcesEachStateOnce()
{
    QFETCH(Path, path);
    QFETCH(QStringList, states);
    // Over 2 MP: decoded on a thread of its own; a small one decodes on this thread.
    const std::string large = dir_.Write("large.jpg", MakeJpeg({2100, 1000}));
    const std::string small = dir_.Write("small.jpg", MakeJpeg({64, 48}));
    TPicture picture;
    picture.DecodeInBackground();
    QStringList announced;
    bool followed = true;  // each change starts where the last one ended
    State last = State::Empty;
    // Observed before the first load so that its "loading" is caught. The subscription is declared
    // after the locals its callback refers to, so it is destroyed before them.
    const PictureDocument::Subscription observed = picture.Observe({[&](State from, State to) {
        // A failure text must be present exactly when the new state is Failed. Once false, the
        // flag stays false; a QVERIFY here would only leave the lambda, so the result is checked
        // at the end.
        followed = followed && from == last && to == picture.CurrentState()
                && (to == State::Failed) == !picture.Failure().empty();
        last = to;
        announced << NameOf(to);
    }});

    switch (path) {
    case Path::Background:
        picture.LoadFromFile(large);
        // Background and AtOnce expect the same states, so only this check tells that the large
        // picture took the other route.
        QVERIFY(!picture.Jpeg()->DecodesWithinAFrame());
        break;
    case Path::AtOnce:
        picture.LoadFromFile(small);
        QVERIFY(picture.Jpeg()->DecodesWithinAFrame());
        break;
    case Path::Failing:
        picture.LoadFromFile(dir_.Write("damaged.jpg", WithMarkerInScanData(MakeJpeg({64, 256}), 0.5, 0xD8)));
        break;
    case Path::ReplacedMidway:
        // No events run between the two loads, so the first decoding is replaced before its end
        // can be announced.
        picture.LoadFromFile(large);
        picture.LoadFromFile(small);
        break;
    case Path::ReplacedComplete:
        picture.LoadFromFile(small);
        // Without this wait the row would repeat ReplacedMidway.
        QVERIFY(Settle(picture));
        picture.LoadFromFile(large);
        break;
    case Path::Cleared:
        picture.LoadFromFile(large);
        picture.Clear();
        break;
    case Path::DecodedAgain:
        picture.SetLoadScale(4);
        picture.LoadFromFile(large);
        QVERIFY(Settle(picture));
        // Differs from the scale of 4 used for the load, and comes after the first decoding has
        // completed, so a second one has to start.
        picture.Jpeg()->SetDecodeScale(8);
        break;
    case Path::Plain:
        picture.LoadFromFile(dir_.Write("picture.plain", Bytes{1, 2, 3}));
        break;
    case Path::Unstartable:
        picture.LoadFromFile(dir_.Write("picture.unstartable", Bytes{1, 2, 3}));
        // Read before any events run: the failure is already set when LoadFromFile returns.
        QCOMPARE(QString::fromStdString(picture.Failure()), QStringLiteral("Out of memory"));
        break;
    case Path::EmptyFile:
        picture.LoadFromFile(dir_.Write("empty.jpg", Bytes{}));
        break;
    }
    QVERIFY(Settle(picture));
    // Nothing more comes: not the news of a decoding let go, nor a second end.
    QTRY_COMPARE(BackgroundThreadCount(), 0);
    // Comes after the threads are gone, so whatever they posted last is delivered before the list
    // is compared.
    QVERIFY(HandlePostedEvents());
    QCOMPARE(announced, states);
    QVERIFY(followed);
}

QTEST_MAIN(PictureDocumentTest)
#include "test_picture_document.moc"
