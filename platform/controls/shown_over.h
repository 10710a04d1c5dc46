#pragma once
// Dialogs that appear over the window they belong to, centred on it and kept on
// its screen, whatever the window system would choose.
class QWidget;

// From the dialog's next showing on; `owner` must outlive the dialog's showings.
void ShowOver(QWidget& dialog, const QWidget& owner);
