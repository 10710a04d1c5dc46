#pragma once
// The file-type list of a widget-based QFileDialog, run from our filter entries.
// Qt reads a name filter's patterns from the text in parentheses, split at
// blanks, so "All (*.jpg;*.gif)" would match nothing; here each entry shows its
// text exactly as given, and the file list shows every folder plus the files
// that match one of the selected entry's patterns, letter case ignored as the
// system dialogs on Windows do.
#include "platform/dialog/filter_text.h"

#include <QObject>

#include <vector>

class QComboBox;
class QFileDialog;
class QFileSystemModel;
class FilePatternProxy;

class FileTypeList : public QObject {
public:
    // Takes over the dialog's name filters and the model of its file list;
    // entries must not be empty. Owned by the dialog.
    FileTypeList(QFileDialog& dialog, std::vector<FilterEntry> entries);

    // 0-based; an index out of range selects the first entry.
    void Select(int index);
    int Selected() const;

private:
    void Apply(int index);

    std::vector<FilterEntry> entries_;
    QComboBox* combo_;
    FilePatternProxy* proxy_;
    QFileSystemModel* model_;
};
