#include "tests/support/open_dialog_driver.h"

#include <QFile>
#include <QFileDialog>

OpenDialogDriver::OpenDialogDriver(std::string path) : path_(std::move(path))
{
    handle = [this](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (path_.empty()) {
                dialog->reject();
            } else {
                dialog->selectFile(QFile::decodeName(QByteArray::fromStdString(path_)));
                static_cast<QDialog*>(dialog)->accept();
            }
        } else if (auto* box = qobject_cast<QDialog*>(modal)) {
            box->accept();
        } else {
            modal->close();
        }
    };
}
