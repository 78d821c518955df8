/*
 * Gives any exception a class name and message to show, preferring what AppError carries and
 * falling back to runtime type information and what().
 */
#include "core/Errors.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace orvanel {

// Member order matters: utf8_ is converted from message_, already filled, not from the moved-from
// parameter.
AppError::AppError(QString message)
    : message_(std::move(message))
    , utf8_(message_.toUtf8())
{
}

QString exceptionClassName(const std::exception &error)
{
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return appError->className();
    int status = 0;
    const char *mangled = typeid(error).name();
    // The demangler allocates with malloc, hence free; if it fails, the mangled name is returned.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

QString exceptionMessage(const std::exception &error)
{
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return appError->message();
    return QString::fromUtf8(error.what());
}

} // namespace orvanel
