// The slideshow's handlers, and what the slideshow needs of the window.
#include "app/main_window.h"
#include "slideshow/slideshow.h"

void TfrmMain::xpButton1Click()
{
    StartOrStopSlideshow(*this);
}

void TfrmMain::Timer1Timer()
{
    ShowNextSlide(*this);
}

void TfrmMain::SpinEdit1Change()
{
    TakeSlideDelay(*this);
}
