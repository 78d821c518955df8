/*
 * Shapes error messages for the message boxes.
 */
#include "core/ErrorReport.h"

namespace orvanel {

QString generalErrorText(const QString &message)
{
    // The emptiness test comes first because back() needs a character. A final "!" lies below "."
    // and gains nothing.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString informationText(const std::exception &error)
{
    return exceptionClassName(error) + QStringLiteral("\r\n") + exceptionMessage(error);
}

} // namespace orvanel
