/*
 * Lays out a size label and a button above a picture view, and lets the view drive both. A path
 * given to ShowFile goes straight to the view; when the view emits PictureChanged, the label and
 * the button are set from the size it then reports. The button opens a modal window holding a
 * second view, which is given the same path.
 */
#include "platform/dialog/picture_preview_pane.h"

#include "platform/dialog/fitted_picture_view.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

PicturePreviewPane::PicturePreviewPane(QWidget* parent)
    : QWidget(parent),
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
    // Taken from the font's height, so the least size grows with the text.
    const int side = 10 * fontMetrics().height();  // about 160 pixels at the usual font
    view_->setMinimumSize(side, side);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* top = new QHBoxLayout;
    top->addWidget(size_, 1);
    top->addWidget(largerButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(view_, 1);

    connect(view_, &FittedPictureView::PictureChanged, this, &PicturePreviewPane::ShowPictureSize);
    connect(largerButton_, &QPushButton::clicked, this, &PicturePreviewPane::OpenLargerPreview);
}

void PicturePreviewPane::ShowFile(const QString& path)
{
    view_->ShowFile(path);
}

void PicturePreviewPane::ShowPictureSize()
{
    // isEmpty holds for an invalid QSize and for one with a zero side, so either clears the label
    // and disables the button.
    const QSize size = view_->PictureSize();
    size_->setText(size.isEmpty() ? QString() : QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    largerButton_->setEnabled(!size.isEmpty());
}

void PicturePreviewPane::OpenLargerPreview()
{
    // On the stack: exec returns once the window is closed, and the view and layout, its children,
    // are destroyed with it.
    QDialog window(this);
    window.setObjectName(QStringLiteral("LargerPreview"));
    window.setWindowTitle(QFileInfo(view_->File()).fileName());
    auto* view = new FittedPictureView(&window);
    view->setObjectName(QStringLiteral("LargerPreviewPicture"));
    view->ShowFile(view_->File());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    const QSize screen = this->screen()->availableGeometry().size();
    // Multiplied before dividing, as these are integers: 1920 x 1080 gives 1440 x 810.
    window.resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    window.exec();
}
