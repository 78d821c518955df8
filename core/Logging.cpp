/*
 * Defines the program's logging categories with a warning threshold, so info messages stay off
 * until a rule or filter enables them. The name list reads the category objects themselves; a new
 * category must be added there by hand.
 */
#include "core/Logging.h"

Q_LOGGING_CATEGORY(lcPlc, "orvanel.plc", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRemote, "orvanel.remote", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSpeech, "orvanel.speech", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "orvanel.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDialogs, "orvanel.dialogs", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServe, "orvanel.serve", QtWarningMsg)

namespace orvanel {

void enableLogging()
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.*=true"));
}

QStringList logCategoryNames()
{
    QStringList names;
    for (const QLoggingCategory *category :
        { &lcPlc(), &lcRemote(), &lcSpeech(), &lcSettings(), &lcDialogs(), &lcServe() })
        names << QString::fromLatin1(category->categoryName());
    return names;
}

} // namespace orvanel
