#pragma once
// The program's failures. Handlers throw them; one guard per event hands them to
// the application's error report, so nothing ever unwinds through a Qt frame.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class EJPEG : public Exception {
public:
    explicit EJPEG(int libjpegCode);  // "JPEG error #<code>"
    using Exception::Exception;
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class GIFException : public Exception {
public:
    using Exception::Exception;
};

class EStringListError : public Exception {
public:
    explicit EStringListError(int index);  // "List index out of bounds (<index>)"
};

class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// The error report's text: the message, with a full stop added when it is not
// empty and its last byte sorts after ".".
std::string ErrorReportText(const std::string& message);

// The trash could not take a file, or give it back.
class EFileTrash : public Exception {
public:
    using Exception::Exception;
};
