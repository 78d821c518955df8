#pragma once

#include <QLoggingCategory>
#include <QStringList>

// What a user or a maintainer needs to see when the field goes wrong. Every category is
// off by default on standard error; --log or QT_LOGGING_RULES (for example
// "orvanel.plc=true") turns them on there. The program keeps every line of them in memory
// all the same (core/LogBook), for its log window. Messages are written with qCInfo, so
// that Qt's own warnings keep their usual place.
Q_DECLARE_LOGGING_CATEGORY(lcPlc) // orvanel.plc: host-link requests and replies, links
Q_DECLARE_LOGGING_CATEGORY(lcRemote) // orvanel.remote: the serial port and its lines
Q_DECLARE_LOGGING_CATEGORY(lcSpeech) // orvanel.speech: the voice and its readings
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // orvanel.settings: the settings file
Q_DECLARE_LOGGING_CATEGORY(lcDialogs) // orvanel.dialogs: every box and question shown, and its answer
Q_DECLARE_LOGGING_CATEGORY(lcServe) // orvanel.serve: the phone view's requests and browsers

namespace orvanel {

// Turns every category of the program on (the --log switch); QT_LOGGING_RULES still
// has the last word.
void enableLogging();

// The names of the program's categories: "orvanel.plc" and the others above.
QStringList logCategoryNames();

} // namespace orvanel
