#include "platform/dialog/open_picture_dialog.h"

#include "platform/dialog/file_type_list.h"
#include "platform/dialog/filter_text.h"
#include "platform/dialog/picture_preview_pane.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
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

}  // namespace

TOpenPictureDialog::TOpenPictureDialog(QObject* parent) : QObject(parent) {}

bool TOpenPictureDialog::Execute(QWidget* parent)
{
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
