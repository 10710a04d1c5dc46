#pragma once
// The slideshow: start and stop, the tick, and the delay.
class SlideshowWindow;

// The button: starts the slideshow, or stops it while it runs; with no picture
// loaded it says so instead.
void StartOrStopSlideshow(SlideshowWindow& window);
// The timer's tick: the next entry of the list, round to the first after the last.
void ShowNextSlide(SlideshowWindow& window);
// The delay box changed: the timer takes its seconds (an empty box changes nothing).
void TakeSlideDelay(SlideshowWindow& window);
