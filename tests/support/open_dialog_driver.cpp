#include "tests/support/open_dialog_driver.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

OpenDialogDriver::OpenDialogDriver(std::string path) : path_(std::move(path))
{
    handle = [this](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (path_.empty()) {
                dialog->reject();
                return;
            }
            // As a user types a name into the name box: what was selected in the
            // file list before no longer counts.
            if (auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")))
                list->clearSelection();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(QFile::decodeName(QByteArray::fromStdString(path_)));
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QDialog*>(modal)) {
            box->accept();
        } else {
            modal->close();
        }
    };
}
