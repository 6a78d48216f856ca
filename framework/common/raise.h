#pragma once
// The exception-raising convention of the back-office side. Raising inside a
// catch handler keeps the message of the exception being handled and merges
// its "Func:" and "Class:" context lines with the new function and class, so
// the innermost function comes first: a failure raised in LoadStock and
// raised again in SaveAll reads "Func: LoadStock,SaveAll". Lines are joined
// by CR LF. Always raises a plain framework::Exception. Any thread.

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>
#include <QString>

#include "framework/common/exceptions.h"

namespace framework {

// The message RaiseException would raise, without raising it (the exception
// being handled, if any, is read the same way).
QString ContextMessage(const QString& message, const QString& functionName, const QString& className);

[[noreturn]] void RaiseException(const QString& message, const QString& functionName,
                                 const QString& className = QString());

// The class name of an object as the context line shows it: without
// namespaces; empty for no object.
template <typename T>
QString ClassNameOf(const T* object) {
    if (!object) return QString();
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    QString s = QString::fromLatin1(status == 0 && name ? name : typeid(*object).name());
    std::free(name);
    const qsizetype colon = s.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? s.mid(colon + 2) : s;
}

template <typename T>
[[noreturn]] void eRaise(const QString& message, const QString& functionName, const T* object) {
    RaiseException(message, functionName, ClassNameOf(object));
}
template <typename T>
[[noreturn]] void eRaise(const QString& message, const T* object) {
    RaiseException(message, QString(), ClassNameOf(object));
}
[[noreturn]] inline void eRaise(const QString& message, const QString& functionName = QString()) {
    RaiseException(message, functionName, QString());
}

} // namespace framework
