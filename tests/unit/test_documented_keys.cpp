// The command table against what the user reads: README's key table and the
// manual page's KEYS list name exactly the table's keys, none missing and none
// extra, so neither can drift from what the program binds. And no key stands
// twice where it acts: Qt fires neither of two shortcuts sharing a key.
#include "tests/support/checkout_paths.h"
#include "view/command_table.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <set>

namespace {

// What the key lists hold beside the table's keys: the wheel, the mouse's back
// and forward buttons (app/step_buttons) and the delay box's own Up and Down.
const QStringList kNotTableKeys{"Ctrl+wheel", "mouse back, forward buttons", "Back and forward mouse buttons", "Up",
                                "Down"};

// A key as the docs write it: Qt's portable name with the docs' words for a
// few keys, and "+" for the character whether or not Shift types it.
QString DocumentedName(QKeyCombination key)
{
    if (key.key() == Qt::Key_Plus)
        key = QKeyCombination(key.keyboardModifiers() & ~Qt::ShiftModifier, key.key());
    QString name = QKeySequence(key).toString(QKeySequence::PortableText);
    const std::pair<QString, QString> words[] = {
        {"PgDown", "Page Down"}, {"PgUp", "Page Up"}, {"Esc", "Escape"}, {"Del", "Delete"}};
    for (const auto& [qt, docs] : words)
        if (name == qt || name.endsWith('+' + qt))
            return name.chopped(qt.size()) + docs;
    return name;
}

std::set<QString> TableKeys()
{
    std::set<QString> names;
    for (const CommandEntry& entry : kCommandTable)
        for (const CommandKey& key : entry.keys)
            names.insert(DocumentedName(key.key));
    return names;
}

// The lines of a file of the checkout after its line `heading`; none without it.
QStringList LinesAfter(const QString& relative, const QString& heading)
{
    QFile file(CheckoutPath(relative));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    const qsizetype at = lines.indexOf(heading);
    return at < 0 ? QStringList() : lines.mid(at + 1);
}

// The first column of the table headed "| key | does |", split at its commas;
// "(in full screen)" and the like left aside.
QStringList ReadmeKeys()
{
    static const QRegularExpression remark("\\s*\\(.*\\)$");
    const QStringList rows = LinesAfter("README.md", "| key | does |").mid(1);  // past |---|---|
    QStringList names;
    for (qsizetype i = 0; i < rows.size() && rows[i].startsWith('|'); ++i) {
        QString keys = rows[i].section('|', 1, 1).trimmed();
        keys.remove(remark);
        if (!kNotTableKeys.contains(keys))
            names << keys.split(", ");
    }
    return names;
}

// The tags of the KEYS section's items: `.BR Right ", " Space ", " "Page Down"`.
QStringList ManualKeys()
{
    static const QRegularExpression word("\"([^\"]*)\"|(\\S+)");
    const QStringList lines = LinesAfter("packaging/orlavo.1", ".SH KEYS");
    QStringList names;
    for (qsizetype i = 0; i + 1 < lines.size() && !lines[i].startsWith(".SH"); ++i) {
        if (lines[i] != ".TP")
            continue;
        const QString tag = lines[i + 1].section(' ', 1);  // past .B or .BR
        for (const QRegularExpressionMatch& match : word.globalMatch(tag)) {
            QString name = match.captured(1) + match.captured(2);
            name.replace("\\-", "-");
            if (name.trimmed() != "," && !kNotTableKeys.contains(name))
                names << name;
        }
    }
    return names;
}

QStringList Sorted(std::set<QString> names)
{
    return QStringList(names.begin(), names.end());
}

}  // namespace

class DocumentedKeysTest : public QObject {
    Q_OBJECT

private slots:
    void theDocsListTheTableKeys_data()
    {
        QTest::addColumn<QStringList>("documented");
        QTest::newRow("README.md") << ReadmeKeys();
        QTest::newRow("packaging/orlavo.1") << ManualKeys();
    }

    void theDocsListTheTableKeys()
    {
        QFETCH(QStringList, documented);
        QVERIFY2(!documented.isEmpty(), "no key list found");
        const std::set<QString> table = TableKeys();
        std::set<QString> missing = table;
        std::set<QString> extra;
        for (const QString& name : documented) {
            missing.erase(name);
            if (!table.contains(name))
                extra.insert(name);
        }
        QVERIFY2(missing.empty() && extra.empty(),
                 qPrintable("missing: " + Sorted(missing).join(" ; ") + "; not the table's: " + Sorted(extra).join(" ; ")));
    }

    void noKeyActsTwiceInOnePlace()
    {
        for (Where place : {Where::Window, Where::FullScreen}) {
            std::set<QString> bound;
            for (const CommandEntry& entry : kCommandTable)
                if (ActsIn(entry, place))
                    for (const CommandKey& key : entry.keys)
                        QVERIFY2(bound.insert(QKeySequence(key.key).toString()).second,
                                 qPrintable(QKeySequence(key.key).toString()));
        }
    }
};

QTEST_GUILESS_MAIN(DocumentedKeysTest)
#include "test_documented_keys.moc"
