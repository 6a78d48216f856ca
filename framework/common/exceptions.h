#pragma once
// The exceptions of the framework. Everything the back-office side raises is
// a framework::Exception carrying one message text (lines joined by CR LF
// when a handler adds its context, see TCommon::RaiseException). The two
// subclasses stand in for the platform's conversion and arithmetic errors so
// a caller can tell them apart; each is still a plain Exception.

#include <stdexcept>
#include <QString>

namespace framework {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

// A text that does not spell the number asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Division by zero, an empty operand list, a whole number that does not fit.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

} // namespace framework
