#include "app/picture_drop.h"

#include "app/error_report.h"
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/open_picture_file.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

class PictureDropFilter : public QObject {
public:
    explicit PictureDropFilter(TfrmMain& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<std::string> picture = DroppedPicture(*drop->mimeData());
        if (!picture) {
            // The text boxes keep their own text drops; the window refuses the rest.
            if (watched != &window_)
                return false;
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (type == QEvent::Drop) {
            // Opened after the drop returns: the program the drag came from is not
            // kept waiting behind an error report.
            QTimer::singleShot(0, &window_, [this, path = *picture] {
                RunGuarded([&] { OpenPictureFile(window_, path); });
            });
        }
        return true;
    }

private:
    TfrmMain& window_;
};

}  // namespace

std::optional<std::string> DroppedPicture(const QMimeData& data)
{
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1)
        return std::nullopt;
    const QUrl& url = urls.first();
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return std::nullopt;
    // The name's bytes from the address itself: decoding it to text first would
    // lose the bytes of a name that is no UTF-8.
    const std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    if (!IsJpegExtension(PictureExtension(path)))
        return std::nullopt;
    return path;
}

void AcceptPictureDrops(TfrmMain& window)
{
    auto* filter = new PictureDropFilter(window);
    window.setAcceptDrops(true);
    window.installEventFilter(filter);
    // Text boxes take drops of their own; a picture dropped on them opens too.
    window.SpinEdit1->installEventFilter(filter);
    window.Edit2->installEventFilter(filter);
}
