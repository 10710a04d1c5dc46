#include "platform/dialog/open_picture_dialog.h"

#include "platform/controls/shown_over.h"
#include "platform/dialog/file_columns.h"
#include "platform/dialog/file_type_list.h"
#include "platform/dialog/filter_text.h"
#include "platform/dialog/picture_preview_pane.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>

namespace {

// Puts the pane in a column of its own to the right of the folder list.
void PlaceBesideFileList(QFileDialog& dialog, QWidget* pane)
{
    auto* grid = static_cast<QGridLayout*>(dialog.layout());
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(grid->indexOf(dialog.findChild<QSplitter*>(QStringLiteral("splitter"))), &row,
                          &column, &rowSpan, &columnSpan);
    grid->addWidget(pane, row, column + columnSpan, rowSpan, 1);
}

// Qt's file dialog keeps a memory of its own (history, last folder, view) in the
// user's "QtProject" settings: read when a dialog is made, written when it is
// destroyed. This program keeps nothing from one run to the next, so those
// settings are pointed at /dev/null, under which no file can exist or be made:
// Qt reads nothing there and its writes fail quietly.
void KeepQtDialogMemoryOutOfUserSettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

// The file the user points at: the one selected in the file list, none when
// nothing is.
QString SelectedFile(const QAbstractItemView& list)
{
    const QModelIndexList rows = list.selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().data(QFileSystemModel::FilePathRole).toString() : QString();
}

// The pane shows what the user points at: the file selected in the list, or the
// name being typed, seen from the folder shown.
void FollowWithPreview(QFileDialog& dialog, PicturePreviewPane& pane)
{
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto showSelected = [list, &pane] { pane.ShowFile(SelectedFile(*list)); };
    // The selection model is the proxy's, set up by the file-type list.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, &pane, showSelected);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &pane, showSelected);
    QObject::connect(name, &QLineEdit::textEdited, &pane, [&dialog, &pane](const QString& typed) {
        pane.ShowFile(typed.isEmpty() ? QString() : dialog.directory().absoluteFilePath(typed));
    });
}

}  // namespace

TOpenPictureDialog::TOpenPictureDialog(QObject* parent) : QObject(parent) {}

bool TOpenPictureDialog::Execute(QWidget* parent)
{
    KeepQtDialogMemoryOutOfUserSettings();
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    if (parent)
        ShowOver(dialog, *parent);

    const std::vector<FilterEntry> entries = ParseFilter(Filter);
    FileTypeList* fileTypes = nullptr;
    if (!entries.empty()) {
        fileTypes = new FileTypeList(dialog, entries);
        fileTypes->Select(FilterIndex - 1);
    }
    // After the file-type list, whose model resets the columns.
    ShowFileColumnsWhole(dialog, entries);

    auto* pane = new PicturePreviewPane(&dialog);
    PlaceBesideFileList(dialog, pane);
    FollowWithPreview(dialog, *pane);

    if (!FileName.empty()) {
        const QString fileName = QFile::decodeName(QByteArray::fromStdString(FileName));
        dialog.setDirectory(QFileInfo(fileName).absolutePath());
        dialog.selectFile(fileName);
        pane->ShowFile(fileName);
    } else {
        // Not the folder an earlier dialog of this run was left in (Qt remembers it).
        dialog.setDirectory(QDir::currentPath());
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen =
        QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();  // ".." resolved
    FileName = QFile::encodeName(chosen).toStdString();
    if (fileTypes)
        FilterIndex = fileTypes->Selected() + 1;
    return true;
}
