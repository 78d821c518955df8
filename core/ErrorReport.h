#pragma once

#include "core/Dialogs.h"
#include "core/Errors.h"

#include <QString>
#include <exception>
#include <new>

namespace orvanel {

// The message of the general error report: a "." is added when the last character's
// code lies above that of ".".
QString generalErrorText(const QString &message);

// The text of the "情報" box: class name, CR LF, message.
QString informationText(const std::exception &error);

// The one guard between the event loop and the program's handlers: an exception that
// no handler caught ends the handler and becomes the general error report.
template <class Handler> void runGuarded(Dialogs &dialogs, Handler &&handler) noexcept
{
    try {
        try {
            handler();
        } catch (const std::exception &error) {
            dialogs.showError(generalErrorText(exceptionMessage(error)));
        } catch (...) {
            dialogs.showError(generalErrorText(QStringLiteral("不明なエラーが発生しました")));
        }
    } catch (...) {
        // Reporting itself failed (out of memory): nothing more can be shown.
    }
}

// The guard of the handlers that expect the PLC to fail: any exception becomes the
// "情報" box with its class name and message.
template <class Handler> void runInformationGuarded(Dialogs &dialogs, Handler &&handler) noexcept
{
    runGuarded(dialogs, [&] {
        try {
            handler();
        } catch (const std::exception &error) {
            dialogs.showInformation(informationText(error));
        }
    });
}

} // namespace orvanel
