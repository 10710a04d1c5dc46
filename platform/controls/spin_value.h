#pragma once
// The delay spin box's rules on its text, free of any widget.
#include <QString>
#include <QStringView>

// The text read as a whole as a signed 32-bit decimal number: an optional sign
// and ASCII digits, with blanks around it (pasted text may carry them).
// Anything else reads as minValue.
int SpinTextValue(QStringView text, int minValue);

enum class SpinDirection { Up, Down };

// value plus or minus increment, held to minValue..maxValue.
int SteppedSpinValue(int value, SpinDirection direction, int increment, int minValue, int maxValue);

// The text once the focus has left the box: a value outside the bounds becomes
// the nearer bound; anything else, empty text and text that is no number
// included, stays as it is.
QString SpinTextOnLeave(const QString& text, int minValue, int maxValue);

// Whether typed text may go into the box: digits, signs, the decimal separator
// and control characters (editing and clipboard keys).
bool IsAcceptedSpinTyping(QStringView typed, QStringView decimalSeparator);
