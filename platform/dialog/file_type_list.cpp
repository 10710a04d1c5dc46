#include "platform/dialog/file_type_list.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include <algorithm>

class FilePatternProxy : public QSortFilterProxyModel {
public:
    void SetPatterns(const std::vector<std::string>& patterns)
    {
        expressions_.clear();
        for (const std::string& pattern : patterns)
            expressions_.push_back(
                QRegularExpression::fromWildcard(QFile::decodeName(pattern.c_str()), Qt::CaseInsensitive));
        invalidateFilter();
    }

    // The file system model sorts folders before files; sorting here would mix them.
    void sort(int column, Qt::SortOrder order) override { sourceModel()->sort(column, order); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index))
            return true;
        const QString name = files->fileName(index);
        return std::any_of(
            expressions_.begin(), expressions_.end(),
            [&name](const QRegularExpression& expression) { return expression.match(name).hasMatch(); });
    }

private:
    std::vector<QRegularExpression> expressions_;
};

FileTypeList::FileTypeList(QFileDialog& dialog, std::vector<FilterEntry> entries)
    : QObject(&dialog),
      entries_(std::move(entries)),
      combo_(dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))),
      proxy_(new FilePatternProxy)
{
    dialog.setProxyModel(proxy_);
    model_ = static_cast<QFileSystemModel*>(proxy_->sourceModel());

    QStringList texts;
    for (const FilterEntry& entry : entries_)
        texts << QString::fromStdString(entry.text);
    dialog.setNameFilters(texts);
    // Qt tidies the blanks of name filters; ours are shown as given.
    for (int i = 0; i < texts.size(); ++i)
        combo_->setItemText(i, texts[i]);

    // Connected after the dialog's own handler, so ours has the last word.
    connect(combo_, &QComboBox::activated, this, &FileTypeList::Apply);
}

void FileTypeList::Select(int index)
{
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        index = 0;
    combo_->setCurrentIndex(index);
    Apply(index);
}

int FileTypeList::Selected() const
{
    return combo_->currentIndex();
}

void FileTypeList::Apply(int index)
{
    // The dialog has just handed the entry's text to the model as patterns:
    // take them back, the proxy does the matching.
    model_->setNameFilters({});
    proxy_->SetPatterns(entries_[static_cast<std::size_t>(index)].patterns);
}
