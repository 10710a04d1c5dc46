/*
 * Reads the spin box's text as a number, steps it and corrects it. Reading is strict, and minValue
 * stands in for text that cannot be read; stepping and the correction on leaving both end in the
 * same clamp. Nothing here keeps state, so the calls may come in any order.
 */
#include "platform/controls/spin_value.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<int> ReadInt32(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Magnitudes are summed in 64 bits and checked at each digit, so no length
    // of text can overflow.
    const int64_t limit = negative ? -int64_t {std::numeric_limits<int>::min()} : std::numeric_limits<int>::max();
    int64_t magnitude = 0;
    for (QChar c : text) {
        if (!IsAsciiDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    // -2147483648 has a magnitude one above the largest int, so the sign is applied in 64 bits
    // before narrowing.
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int HeldTo(int64_t value, int minValue, int maxValue)
{
    if (value < minValue)
        return minValue;
    if (value > maxValue)
        return maxValue;
    return static_cast<int>(value);
}

}  // namespace

int SpinTextValue(QStringView text, int minValue)
{
    return ReadInt32(text).value_or(minValue);
}

int SteppedSpinValue(int value, SpinDirection direction, int increment, int minValue, int maxValue)
{
    const int64_t step = direction == SpinDirection::Up ? int64_t {increment} : -int64_t {increment};
    // The sum is made in 64 bits, so a step up from 2147483647 ends at maxValue instead of
    // overflowing.
    return HeldTo(int64_t {value} + step, minValue, maxValue);
}

QString SpinTextOnLeave(const QString& text, int minValue, int maxValue)
{
    const int value = SpinTextValue(text, minValue);
    const int held = HeldTo(value, minValue, maxValue);
    // Unreadable text was read as minValue, which needs no correction, so it comes back untouched.
    // With bounds 1 to 10, "25" becomes "10" while "007" keeps its zeros.
    return held == value ? text : QString::number(held);
}

bool IsAcceptedSpinTyping(QStringView typed, QStringView decimalSeparator)
{
    if (!decimalSeparator.isEmpty() && typed == decimalSeparator)
        return true;
    // Keys that yield no text, such as the cursor keys, pass because there is nothing to refuse.
    for (QChar c : typed) {
        const bool accepted = IsAsciiDigit(c) || c == u'+' || c == u'-' || c.category() == QChar::Other_Control;
        if (!accepted)
            return false;
    }
    return true;
}
