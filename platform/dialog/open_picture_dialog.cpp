#include "platform/dialog/open_picture_dialog.h"

#include "platform/dialog/file_type_list.h"
#include "platform/dialog/filter_text.h"
#include "platform/dialog/picture_preview_pane.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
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

    FileTypeList* fileTypes = nullptr;
    if (std::vector<FilterEntry> entries = ParseFilter(Filter); !entries.empty()) {
        fileTypes = new FileTypeList(dialog, std::move(entries));
        fileTypes->Select(FilterIndex - 1);
    }

    auto* pane = new PicturePreviewPane(LoadPreview, &dialog);
    PlaceBesideFileList(dialog, pane);
    connect(&dialog, &QFileDialog::currentChanged, pane, &PicturePreviewPane::ShowFile);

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
