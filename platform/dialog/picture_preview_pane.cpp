#include "platform/dialog/picture_preview_pane.h"

#include "platform/dialog/fitted_picture_view.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

PicturePreviewPane::PicturePreviewPane(JpegLoader loadJpeg, QWidget* parent)
    : QWidget(parent),
      loadJpeg_(std::move(loadJpeg)),
      size_(new QLabel(this)),
      largerButton_(new QPushButton(tr("Larger View"), this)),
      view_(new FittedPictureView(this))
{
    setObjectName(QStringLiteral("PicturePreviewPane"));
    size_->setObjectName(QStringLiteral("PreviewSize"));
    largerButton_->setObjectName(QStringLiteral("LargerPreviewButton"));
    largerButton_->setEnabled(false);
    view_->setObjectName(QStringLiteral("PreviewPicture"));
    view_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    view_->setMinimumSize(160, 160);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* top = new QHBoxLayout;
    top->addWidget(size_, 1);
    top->addWidget(largerButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(view_, 1);

    connect(largerButton_, &QPushButton::clicked, this, &PicturePreviewPane::OpenLargerPreview);
}

void PicturePreviewPane::ShowFile(const QString& path)
{
    path_ = path;
    const QImage picture = Load(path);
    view_->SetPicture(picture);
    size_->setText(picture.isNull() ? QString()
                                    : QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
    largerButton_->setEnabled(!picture.isNull());
}

QImage PicturePreviewPane::Load(const QString& path) const
{
    const QFileInfo file(path);
    // Folders and missing files have nothing to show, and reading anything but
    // a regular file (a FIFO) could block the dialog.
    if (!file.isFile())
        return {};
    const QString extension = file.suffix().toLower();
    if (extension == u"jpg" || extension == u"jpeg")
        return LoadJpeg(path);
    if (extension == u"gif" || extension == u"bmp" || extension == u"ico") {
        // The extension chooses the loader, as it does when a file is opened.
        QImageReader reader(path, extension.toLatin1());
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }
    return {};  // metafiles have no reader here
}

QImage PicturePreviewPane::LoadJpeg(const QString& path) const
{
    if (!loadJpeg_)
        return {};
    // Called from the dialog's event loop: nothing may unwind into Qt, and a
    // picture that fails to load simply shows nothing.
    try {
        return loadJpeg_(QFile::encodeName(path).toStdString());
    } catch (...) {
        return {};
    }
}

void PicturePreviewPane::OpenLargerPreview()
{
    QDialog window(this);
    window.setObjectName(QStringLiteral("LargerPreview"));
    window.setWindowTitle(QFileInfo(path_).fileName());
    auto* view = new FittedPictureView(&window);
    view->setObjectName(QStringLiteral("LargerPreviewPicture"));
    view->SetPicture(view_->Picture());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    const QSize screen = this->screen()->availableGeometry().size();
    window.resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    window.exec();
}
