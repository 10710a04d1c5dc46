#include "app/slide_pacing.h"

#include "app/main_window.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_timer.h"
#include "view/full_screen_view.h"
#include "view/view_modes.h"

bool ShownPictureComplete(const TfrmMain& form)
{
    // The picture area also answers for a failure's report.
    if (!form.Image1->ShowsPictureComplete())
        return false;
    return !form.Views->IsFullScreen() || form.Views->FullScreenView()->ShowsPictureComplete();
}

void PaceSlideshowByPictures(TfrmMain& form)
{
    TTimer* timer = form.Timer1;
    timer->TickMustWait = [&form] { return !ShownPictureComplete(form); };
    // Queued: completeness is found inside paints, and a tick must not run there.
    const auto retry = [timer] { timer->RetryWaitingTick(); };
    QObject::connect(form.Image1, &TImage::PictureComplete, timer, retry, Qt::QueuedConnection);
    QObject::connect(form.Views->FullScreenView(), &TFullScreenView::PictureComplete, timer, retry,
                     Qt::QueuedConnection);
    QObject::connect(form.Views, &ViewModes::Changed, timer, retry, Qt::QueuedConnection);
}
