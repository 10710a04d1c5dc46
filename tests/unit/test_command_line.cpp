// The command line: what the parser makes of the arguments, how a path is made
// absolute, and what the real program answers to --help, --version and a wrong
// option (exit code, which stream), with and without Qt's own options.
#include "app/command_line.h"
#include "tests/support/checkout_paths.h"

#include <QProcess>
#include <QTest>

namespace {

using Action = CommandLine::Action;

// Copies each argument byte for byte without decoding it. The list goes to ParseCommandLine with
// no program name in front, so its first entry already counts as an argument.
std::vector<std::string> split(const QByteArrayList& arguments)
{
    std::vector<std::string> out;
    for (const QByteArray& argument : arguments)
        out.push_back(argument.toStdString());
    return out;
}

// What one run of the program left behind. An exitCode of -1 stands for a run that never started,
// hung or crashed; it can match neither the 0 nor the 2 the tests below expect.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built program to its end and collects both streams separately, which is QProcess's
// default channel mode. The tests rely on that to tell which stream a text went to.
Run runProgram(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(OrlavoBinary(), arguments);
    Run run;
    // False after 30 seconds without an end, but also when the program could not be started. The
    // second wait lets the killed process end before QProcess is destroyed; the Run goes back
    // untouched, with -1 and empty streams.
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = program.readAllStandardOutput();
    run.err = program.readAllStandardError();
    return run;
}

// No display at all: what needs none must not try to open one.
QProcessEnvironment withoutDisplay()
{
    // Starts from the inherited environment so that everything else the program needs to start
    // stays. QT_QPA_PLATFORM goes too: an inherited "offscreen" would let a program that opens a
    // GUI pass unnoticed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Lets the program set up its GUI on a machine without a screen. insert() replaces a platform
// inherited from the caller.
QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

}  // namespace

// Makes the enum known to QMetaType, through which addColumn and QFETCH carry the values. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once and then parse() for each row. The values of a row must follow the
    // order and the exact types of the columns, which is why texts are wrapped in QByteArray: a
    // bare literal would be stored as a QString.
    void parse_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArrayList>("paths");
        QTest::addColumn<QByteArray>("complaint");

        QTest::newRow("nothing") << QByteArrayList{} << Action::Run << QByteArrayList{} << QByteArray();
        QTest::newRow("a file") << QByteArrayList{"a.jpg"} << Action::Run << QByteArrayList{"a.jpg"} << QByteArray();
        // 0xFF and 0xFE occur nowhere in valid UTF-8, so a detour through QString would replace
        // them and the path would no longer name the file.
        QTest::newRow("bytes that are no UTF-8")
            << QByteArrayList{"/p/\xff\xfe.jpg"} << Action::Run << QByteArrayList{"/p/\xff\xfe.jpg"} << QByteArray();
        QTest::newRow("a lone dash is a name")
            << QByteArrayList{"-"} << Action::Run << QByteArrayList{"-"} << QByteArray();
        QTest::newRow("-- ends the options")
            << QByteArrayList{"--", "--help"} << Action::Run << QByteArrayList{"--help"} << QByteArray();
        QTest::newRow("-- once only")
            << QByteArrayList{"--", "--"} << Action::Run << QByteArrayList{"--"} << QByteArray();
        // The separator itself vanishes from the paths, while "-b.jpg" behind it is taken as a
        // name despite its dash.
        QTest::newRow("several files, in the order given, duplicates kept")
            << QByteArrayList{"c.jpg", "a.jpg", "--", "-b.jpg", "c.jpg"} << Action::Run
            << QByteArrayList{"c.jpg", "a.jpg", "-b.jpg", "c.jpg"} << QByteArray();
        QTest::newRow("--help") << QByteArrayList{"--help"} << Action::Help << QByteArrayList{} << QByteArray();
        QTest::newRow("-h") << QByteArrayList{"a.jpg", "-h"} << Action::Help << QByteArrayList{} << QByteArray();
        // The parser may not settle on Refuse at the first mistake: --help comes last here and
        // still wins, and neither the paths nor the complaint about --bogus survive.
        QTest::newRow("help wins over mistakes")
            << QByteArrayList{"--bogus", "a", "b", "--help"} << Action::Help << QByteArrayList{} << QByteArray();
        QTest::newRow("--version") << QByteArrayList{"--version", "a.jpg"} << Action::Version << QByteArrayList{}
                                   << QByteArray();
        // A refused line still keeps the files from both sides of the wrong option, so parsing
        // goes on past it.
        QTest::newRow("unknown long option")
            << QByteArrayList{"a.jpg", "--bogus", "b.jpg"} << Action::Refuse << QByteArrayList{"a.jpg", "b.jpg"}
            << QByteArray("unknown option '--bogus'");
        QTest::newRow("unknown short option")
            << QByteArrayList{"-x"} << Action::Refuse << QByteArrayList{} << QByteArray("unknown option '-x'");
    }

    void parse()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(Action, action);
        QFETCH(QByteArrayList, paths);
        QFETCH(QByteArray, complaint);

        // The action is compared first because QCOMPARE leaves the function at the first mismatch,
        // and a wrong action explains the most.
        const CommandLine line = ParseCommandLine(split(arguments));
        QCOMPARE(line.action, action);
        QByteArrayList got;
        for (const std::string& path : line.paths)
            got << QByteArray::fromStdString(path);
        QCOMPARE(got, paths);
        QCOMPARE(QByteArray::fromStdString(line.complaint), complaint);
    }

    // The option may stand anywhere before "--" and never shows up among the paths; behind "--"
    // the same word is a file name and leaves turn false.
    void turnStartsWithTurningOn_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<bool>("turn");
        QTest::addColumn<QByteArrayList>("paths");
        QTest::newRow("none") << QByteArrayList{"a.jpg"} << false << QByteArrayList{"a.jpg"};
        QTest::newRow("before the files") << QByteArrayList{"--turn", "a.jpg"} << true << QByteArrayList{"a.jpg"};
        QTest::newRow("among the files")
            << QByteArrayList{"a.jpg", "--turn", "b.jpg"} << true << QByteArrayList{"a.jpg", "b.jpg"};
        QTest::newRow("alone") << QByteArrayList{"--turn"} << true << QByteArrayList{};
        QTest::newRow("after --, a name") << QByteArrayList{"--", "--turn"} << false << QByteArrayList{"--turn"};
    }

    void turnStartsWithTurningOn()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(bool, turn);
        QFETCH(QByteArrayList, paths);
        const CommandLine line = ParseCommandLine(split(arguments));
        QCOMPARE(line.action, Action::Run);
        QCOMPARE(line.turn, turn);
        QByteArrayList got;
        for (const std::string& path : line.paths)
            got << QByteArray::fromStdString(path);
        QCOMPARE(got, paths);
        // The usage text tells of it.
        QVERIFY(QByteArray::fromStdString(UsageText()).contains("\n  --turn "));
    }

    void noColourProfileStartsWithPlainColours_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<bool>("plain");
        QTest::newRow("none") << QByteArrayList{"a.jpg"} << false;
        QTest::newRow("with the files") << QByteArrayList{"--no-colour-profile", "a.jpg", "--turn"} << true;
        QTest::newRow("after --, a name") << QByteArrayList{"--", "--no-colour-profile"} << false;
    }

    void noColourProfileStartsWithPlainColours()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(bool, plain);
        const CommandLine line = ParseCommandLine(split(arguments));
        QCOMPARE(line.action, Action::Run);
        QCOMPARE(line.plainColours, plain);
        // The newline and two spaces in front pin the option to the start of a usage line. The
        // newline behind it means the option has that line to itself, unlike --turn, which is
        // followed by a space.
        QVERIFY(QByteArray::fromStdString(UsageText()).contains("\n  --no-colour-profile\n"));
    }

    // Zero can stand for "no value" in the zoom and delay columns because the parser accepts
    // neither: zoom factors run from 0.125 to 16, delays from 1 to 300.
    void startOptions_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<double>("zoom");  // 0 for none
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("slideshow");
        QTest::addColumn<int>("delay");  // 0 for none
        QTest::addColumn<QByteArray>("complaint");

        QTest::newRow("none") << QByteArrayList{"a.jpg"} << false << 0.0 << false << false << 0 << QByteArray();
        QTest::newRow("all, with the files")
            << QByteArrayList{"--fit", "a.jpg", "--full-screen", "--slideshow=5", "b.jpg"} << true << 0.0 << true
            << true << 5 << QByteArray();
        // The percentage becomes a factor: 200 / 100 = 2.0.
        QTest::newRow("zoom") << QByteArrayList{"--zoom=200"} << false << 2.0 << false << false << 0 << QByteArray();
        // One trailing percent sign is allowed, and 12.5 is the lowest zoom taken: 12.5 / 100 =
        // 0.125.
        QTest::newRow("zoom with a percent sign and decimals")
            << QByteArrayList{"--zoom=12.5%"} << false << 0.125 << false << false << 0 << QByteArray();
        // The later option also undoes the earlier one: --fit clears the zoom of 0.5, and in the
        // next row --zoom=1600 clears fit and gives the upper limit, 16.0.
        QTest::newRow("the last of fit and zoom counts")
            << QByteArrayList{"--zoom=50", "--fit"} << true << 0.0 << false << false << 0 << QByteArray();
        QTest::newRow("zoom after fit") << QByteArrayList{"--fit", "--zoom=1600"} << false << 16.0 << false << false
                                        << 0 << QByteArray();
        // Without a value the slideshow is on but slideDelay stays empty, which is different from
        // a delay of 0.
        QTest::newRow("slideshow at the box's delay")
            << QByteArrayList{"--slideshow"} << false << 0.0 << false << true << 0 << QByteArray();
        QTest::newRow("longest delay") << QByteArrayList{"--slideshow=300"} << false << 0.0 << false << true << 300
                                       << QByteArray();
        QTest::newRow("after --, names") << QByteArrayList{"--", "--fit", "--zoom=200"} << false << 0.0 << false
                                         << false << 0 << QByteArray();
        // 12 and 1601 lie just outside the range; "inf", "nan" and " 100" are texts that strtod
        // would take as numbers. The value is an argument of addRow, not its format, so "100%%"
        // really holds two percent signs. The complaint quotes the text as given.
        for (const char* zoom : {"", "abc", "12", "1601", "-100", "inf", "nan", "100%%", "1e9", " 100"})
            QTest::addRow("zoom '%s'", zoom)
                << QByteArrayList{"--zoom=" + QByteArray(zoom)} << false << 0.0 << false << false << 0
                << "invalid zoom '" + QByteArray(zoom) + "': give a percentage from 12.5 to 1600";
        // A missing "=" has its own complaint, while "--zoom=" with nothing behind it counts as an
        // invalid value.
        QTest::newRow("zoom without a value") << QByteArrayList{"--zoom"} << false << 0.0 << false << false << 0
                                              << QByteArray("option '--zoom' needs a percentage, as in --zoom=200");
        // 0 and 301 are the neighbours of the range, and 99999999999 overflows a 32-bit int.
        // Unlike a refused zoom, which leaves no trace, a refused delay still leaves slideshow
        // true.
        for (const char* delay : {"", "0", "301", "1.5", "-1", "5s", "99999999999"})
            QTest::addRow("delay '%s'", delay)
                << QByteArrayList{"--slideshow=" + QByteArray(delay)} << false << 0.0 << false << true << 0
                << "invalid slideshow delay '" + QByteArray(delay) + "': give whole seconds from 1 to 300";
        // The whole word is reported as unknown, value included; it is not read as --full-screen
        // with something extra.
        QTest::newRow("full screen takes no value")
            << QByteArrayList{"--full-screen=yes"} << false << 0.0 << false << false << 0
            << QByteArray("unknown option '--full-screen=yes'");
    }

    void startOptions()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(bool, fit);
        QFETCH(double, zoom);
        QFETCH(bool, fullScreen);
        QFETCH(bool, slideshow);
        QFETCH(int, delay);
        QFETCH(QByteArray, complaint);
        const CommandLine line = ParseCommandLine(split(arguments));
        // The rows have no action column: a row with a complaint has to be refused, and one
        // without has to run.
        QCOMPARE(line.action, complaint.isEmpty() ? Action::Run : Action::Refuse);
        QCOMPARE(QByteArray::fromStdString(line.complaint), complaint);
        QCOMPARE(line.fit, fit);
        // An empty optional reads as 0. QCOMPARE allows doubles a relative tolerance, but next to
        // 0 only an exact 0 passes.
        QCOMPARE(line.zoom.value_or(0), zoom);
        QCOMPARE(line.fullScreen, fullScreen);
        QCOMPARE(line.slideshow, slideshow);
        QCOMPARE(line.slideDelay.value_or(0), delay);
        const QByteArray usage = QByteArray::fromStdString(UsageText());
        for (const char* option : {"\n  --fit ", "\n  --zoom=PERCENT\n", "\n  --full-screen\n", "\n  --slideshow[=SECONDS]\n"})
            QVERIFY2(usage.contains(option), option);
    }

    // The folder is passed in, so the results do not depend on where the test runs, and none of
    // these paths has to exist.
    void absolutePath_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("absolute stays") << QByteArray("/p/a.jpg") << QByteArray("/w") << QByteArray("/p/a.jpg");
        QTest::newRow("relative") << QByteArray("a.jpg") << QByteArray("/w") << QByteArray("/w/a.jpg");
        // "." segments and empty ones are dropped on joining: "/w/" and "./p//./a.jpg" give
        // "/w/p/a.jpg".
        QTest::newRow("dot segments and doubled slashes")
            << QByteArray("./p//./a.jpg") << QByteArray("/w/") << QByteArray("/w/p/a.jpg");
        // Folding ".." as text would be wrong where the folder is a symbolic link, since its
        // parent on disk may be another folder than the one the text suggests.
        QTest::newRow("dot-dot kept") << QByteArray("../a.jpg") << QByteArray("/w") << QByteArray("/w/../a.jpg");
        QTest::newRow("from the root") << QByteArray("a.jpg") << QByteArray("/") << QByteArray("/a.jpg");
        // The dot is dropped but the slash before it stays, so a folder given this way ends in a
        // slash, like "p/" in the next row.
        QTest::newRow("the working folder") << QByteArray(".") << QByteArray("/w") << QByteArray("/w/");
        QTest::newRow("folder with slash") << QByteArray("p/") << QByteArray("/w") << QByteArray("/w/p/");
        QTest::newRow("the root") << QByteArray("/") << QByteArray("/w") << QByteArray("/");
        QTest::newRow("bytes") << QByteArray("\xff.jpg") << QByteArray("/w\xfe") << QByteArray("/w\xfe/\xff.jpg");
    }

    void absolutePath()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(AbsolutePath(path.toStdString(), folder.toStdString())), expected);
    }

    // With no display and no platform set, a GUI start would fail or write to standard error; exit
    // code 0 and an empty err show that the answer came without one.
    void helpAndVersionNeedNoDisplay()
    {
        const Run help = runProgram({"--help"}, withoutDisplay());
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(help.out, QByteArray::fromStdString(UsageText()));
        // The comparison above would hold for whatever text UsageText() returns, even an empty
        // one; this pins how it begins.
        QVERIFY(help.out.startsWith("Usage: orlavo "));
        QCOMPARE(help.err, QByteArray());

        const Run version = runProgram({"--version"}, withoutDisplay());
        QCOMPARE(version.exitCode, 0);
        // The version is written out here, so this line has to change together with the program's
        // version number.
        QCOMPARE(version.out, QByteArray("orlavo 1.0.0\n"));
        QCOMPARE(version.err, QByteArray());
    }

    void wrongOptionsGetTheUsageOnStandardError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("complaint");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << QByteArray("orlavo: unknown option '--bogus'\n");
        // Qt takes its own options out first: only what it leaves is ours.
        QTest::newRow("after Qt's options")
            << QStringList{"-platform", "offscreen", "-style", "fusion", "-x"}
            << QByteArray("orlavo: unknown option '-x'\n");
    }

    void wrongOptionsGetTheUsageOnStandardError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, complaint);
        // Offscreen, because Qt removes its own options only while its application object is being
        // set up, and a GUI application needs a platform for that.
        const Run run = runProgram(arguments, offscreen());
        // 2 keeps a wrong option apart from success (0) and from a crash or timeout (-1).
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        // Qt may have warned before (a missing runtime folder, say).
        QVERIFY2(run.err.startsWith(complaint) || run.err.contains("\n" + complaint), run.err.constData());
        // The usage text has to come last, with nothing printed after it.
        QVERIFY(run.err.endsWith(QByteArray::fromStdString(UsageText())));
    }
};

// Guiless, so the test itself runs on a QCoreApplication and needs no display; only the programs
// it starts may want a platform.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
