#include "app/picture_copy.h"

#include "app/error_report.h"
#include "app/main_window.h"
#include "platform/controls/t_image.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"
#include "view/view_modes.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

PictureCopy::PictureCopy(TfrmMain& window) : QObject(&window), window_(window) {}

PictureCopy::~PictureCopy() = default;

void PictureCopy::CopyPicture()
{
    const TJPEGImage* shown = window_.Image1->Picture().Jpeg();
    if (!shown || shown->Width() == 0 || shown->Height() == 0)
        return;
    orientation_ = window_.Views->ShownOrientation();
    if (shown->IsDecoded() && shown->DecodeScale() == 8) {
        fullSize_.reset();
        QGuiApplication::clipboard()->setImage(Oriented(shown->Bitmap(), orientation_));
        emit PictureCopied();
        return;
    }
    // Shown smaller, or still decoding: a decoding of its own at full size, off
    // the window's thread. A copy asked for again replaces it.
    auto picture = std::make_unique<TJPEGImage>();
    picture->LoadFromBytes(shown->FileData());
    fullSize_ = std::move(picture);
    GraphicEvents events;
    events.changed = [](const QRect&) {};
    events.failed = [](const std::string&) {};
    // Taken from the event loop: the decoding's news must not destroy its sender.
    events.ended = [this] { QTimer::singleShot(0, this, Guarded([this] { fullSizeDecoded(); })); };
    fullSize_->StartDecoding(std::move(events));
}

void PictureCopy::fullSizeDecoded()
{
    if (!fullSize_ || !fullSize_->IsDecoded())
        return;
    const std::unique_ptr<TJPEGImage> decoded = std::move(fullSize_);
    QGuiApplication::clipboard()->setImage(Oriented(decoded->Bitmap(), orientation_));
    emit PictureCopied();
}

void PictureCopy::CopyPath()
{
    const std::string& path = window_.Image1->Picture().Path();
    if (!path.empty())
        QGuiApplication::clipboard()->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}
