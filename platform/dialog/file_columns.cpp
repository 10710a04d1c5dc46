#include "platform/dialog/file_columns.h"

#include <QAbstractProxyModel>
#include <QDirIterator>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;

// What an item view needs around a text: the style's margin on either side.
int CellWidth(const QTreeView& view, const QString& text)
{
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

int WidestCell(const QTreeView& view, const QStringList& texts)
{
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, CellWidth(view, text));
    return widest;
}

// The model writes sizes as the system's locale does; the widest have four digits
// before the point.
QStringList SizeTexts()
{
    const QLocale locale = QLocale::system();
    QStringList texts{locale.formattedDataSize(1023)};
    for (qint64 unit = 1024; unit <= (qint64(1) << 40); unit *= 1024)
        texts << locale.formattedDataSize(unit * 1024 - 1);
    return texts;
}

QStringList TypeTexts(const std::vector<FilterEntry>& entries)
{
    const QMimeDatabase types;
    QStringList texts{QFileIconProvider().type(QFileInfo(QDir::tempPath()))};  // a folder
    for (const FilterEntry& entry : entries)
        for (const std::string& pattern : entry.patterns) {
            const QString name = QString::fromStdString(pattern).replace(u'*', u'x').replace(u'?', u'x');
            const QMimeType type = types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
            texts << (type.comment().isEmpty() ? type.name() : type.comment());
        }
    return texts;
}

void Widen(QTreeView& view, int column, int width)
{
    QHeaderView& header = *view.header();
    header.resizeSection(column, std::max({header.sectionSize(column), header.sectionSizeHint(column), width}));
}

// The widest cell of the column among the rows the view holds.
int ContentWidth(const QAbstractItemView& view, int column)
{
    return view.sizeHintForColumn(column);
}

// Keeps the columns fitted while the folder model fills them (rows come in
// batches, sizes and types after them): sizes and types whole, never narrower
// than their widest likely texts, and names as far as the room beside them allows.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTreeView& view, QFileSystemModel& model, int sizeWidth, int typeWidth)
        : QObject(&view), view_(view), sizeWidth_(sizeWidth), typeWidth_(typeWidth)
    {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &ColumnFitter::Fit);
        const auto later = [this] { timer_.start(); };
        connect(view.header(), &QHeaderView::sectionCountChanged, this, later);
        connect(&model, &QFileSystemModel::rowsInserted, this, later);
        connect(&model, &QFileSystemModel::dataChanged, this, later);
        connect(&model, &QFileSystemModel::layoutChanged, this, later);
        connect(&model, &QFileSystemModel::directoryLoaded, this, later);
        Fit();
    }

private:
    void Fit()
    {
        Widen(view_, kSizeColumn, std::max(sizeWidth_, ContentWidth(view_, kSizeColumn)));
        Widen(view_, kTypeColumn, std::max(typeWidth_, ContentWidth(view_, kTypeColumn)));
        QHeaderView& header = *view_.header();
        const int room =
            view_.viewport()->width() - header.sectionSize(kSizeColumn) - header.sectionSize(kTypeColumn);
        header.resizeSection(kNameColumn, std::max(header.sectionSizeHint(kNameColumn),
                                                   std::min(ContentWidth(view_, kNameColumn), room)));
    }

    QTreeView& view_;
    const int sizeWidth_;
    const int typeWidth_;
    QTimer timer_;
};

// The width the name column needs for the names in the folder (the first
// thousands of them): a name with its icon.
int NameColumnWidth(const QTreeView& view, const QString& folder)
{
    QStringList names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot);
    for (int count = 0; count < 4000 && entries.hasNext(); ++count)
        names << entries.nextFileInfo().fileName();
    const int icon = view.iconSize().isValid() ? view.iconSize().width()
                                                : view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    // A character's width to spare for the gap between icon and text.
    return WidestCell(view, names) + icon + CellWidth(view, QString()) + view.fontMetrics().averageCharWidth();
}

// Once shown, the dialog grows until the names, sizes and types of its first
// folder fit the list, keeping its centre, within the screen.
class GrowWhenShown : public QObject {
public:
    GrowWhenShown(QFileDialog& dialog, QTreeView& view) : QObject(&dialog), dialog_(dialog), view_(view)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show) {
            dialog_.removeEventFilter(this);
            Grow();
        }
        return false;
    }

private:
    void Grow()
    {
        if (!view_.isVisible())
            return;
        const QHeaderView& header = *view_.header();
        const int needed = NameColumnWidth(view_, dialog_.directory().absolutePath())
            + header.sectionSize(kSizeColumn) + header.sectionSize(kTypeColumn);
        const int missing = needed - view_.viewport()->width();
        if (missing <= 0)
            return;
        const QRect screen = dialog_.screen()->availableGeometry();
        QRect frame = dialog_.geometry();
        const int width = std::min(frame.width() + missing, screen.width());
        frame.setLeft(frame.left() - (width - frame.width()) / 2);
        frame.setWidth(width);
        frame.moveLeft(std::clamp(frame.left(), screen.left(), screen.right() + 1 - width));
        dialog_.setGeometry(frame);
    }

    QFileDialog& dialog_;
    QTreeView& view_;
};

}  // namespace

void ShowFileColumnsWhole(QFileDialog& dialog, const std::vector<FilterEntry>& entries)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QAbstractItemModel* shown = dialog.proxyModel() ? dialog.proxyModel()->sourceModel() : view ? view->model() : nullptr;
    auto* model = qobject_cast<QFileSystemModel*>(shown);
    if (!view || !model)
        return;
    new ColumnFitter(*view, *model, WidestCell(*view, SizeTexts()), WidestCell(*view, TypeTexts(entries)));
    new GrowWhenShown(dialog, *view);
}
