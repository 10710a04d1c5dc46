#pragma once
// The standard error message dialog: modal, titled "Error", with the error icon,
// the text wrapped at half the screen's width and a single "OK" button that
// answers both Enter and Escape; centred on the screen. Returns once closed.
#include <QString>

class QWidget;

void ShowErrorMessageDialog(QWidget* parent, const QString& text);
