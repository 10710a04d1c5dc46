#pragma once
// The display of a step to the next or the previous picture. While a held key
// repeats, steps come faster than pictures can be shown: such a step moves the
// position and the counter only, and the picture of the last position is shown
// once the steps queued so far are through. Every other step shows its picture at
// once, as it always did.
#include "browse/picture_preparer.h"

#include <QObject>

class BrowseWindow;

class StepDisplay : public QObject {
public:
    explicit StepDisplay(BrowseWindow& window);
    ~StepDisplay() override;

    // PictureIndex has moved onward: shows its entry, now or after the queued steps.
    void Show(StepDirection onward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLast();

    BrowseWindow& window_;
    bool repeating_ = false;  // the key being handled is a held key's repeat
    bool pending_ = false;    // a display of the last position is on its way
    StepDirection onward_ = StepDirection::Forward;
};
