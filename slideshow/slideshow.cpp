/*
 * Runs the slideshow through the window's timer, whose enabled state tells whether it is running.
 * The button flips that state and the caption together, a tick steps PictureIndex and shows that
 * entry, and the delay box sets the interval.
 */
#include "slideshow/slideshow.h"

#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"
#include "platform/controls/message_dialog.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_xp_button.h"
#include "slideshow/slide_delay.h"
#include "slideshow/slideshow_window.h"

void StartOrStopSlideshow(SlideshowWindow& window)
{
    // The counter's exact text decides whether a picture is loaded, so a change to its "0/0" form
    // must be made here too.
    if (window.CounterBox().text() == QLatin1String("0/0")) {
        ShowErrorMessageDialog(&window.ReportOwner(), QStringLiteral("You must load an image first"));
        return;
    }
    TTimer& timer = window.SlideTimer();
    if (timer.Enabled()) {
        timer.SetEnabled(false);
        window.SlideshowButton().SetCaption(QStringLiteral("Start Slideshow"));
    } else {
        timer.SetEnabled(true);
        window.SlideshowButton().SetCaption(QStringLiteral("Stop Slideshow"));
    }
    // Reached after starting and after stopping, once the timer holds its new state.
    PrepareAgain(window);
}

void ShowNextSlide(SlideshowWindow& window)
{
    const int count = PictureFiles->Count();
    if (count == 0)
        return;  // nothing to show while the list is empty
    PictureIndex = NextSlideIndex(PictureIndex, count);
    ShowCurrentPicture(window);
}

void TakeSlideDelay(SlideshowWindow& window)
{
    TSpinEdit& delay = window.DelayBox();
    if (delay.text().isEmpty())
        return;
    window.SlideTimer().SetInterval(SlideDelayMilliseconds(delay.Value()));
}
