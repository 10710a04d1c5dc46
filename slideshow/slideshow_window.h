#pragma once
// What the slideshow needs of the window it runs in: its browsing, and the
// slideshow's own controls. The main window implements it; slideshow/ knows
// nothing else of it.
#include "browse/browse_window.h"

class QWidget;
class TTimer;
class TxpButton;
class TSpinEdit;

class SlideshowWindow : public BrowseWindow {
public:
    // The window itself, over which reports show.
    virtual QWidget& ReportOwner() = 0;
    // The slideshow's timer (Timer1), its button (xpButton1) and its delay box (SpinEdit1).
    virtual TTimer& SlideTimer() = 0;
    virtual TxpButton& SlideshowButton() = 0;
    virtual TSpinEdit& DelayBox() = 0;

protected:
    ~SlideshowWindow() = default;
};
