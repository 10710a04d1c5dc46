/*
 * Builds the messages of failures that carry a number, and ends a message for the error report.
 */
#include "platform/failures.h"

EJPEG::EJPEG(int libjpegCode) : Exception("JPEG error #" + std::to_string(libjpegCode)) {}

EStringListError::EStringListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

std::string ErrorReportText(const std::string& message)
{
    // The cast puts bytes from 0x80 up after "." even where char is signed. A message ending in
    // ")" sorts before it and stays as it is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}
