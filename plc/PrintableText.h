#pragma once

#include <QString>
#include <string_view>

namespace orvanel {

// A text from outside (a reply, a host name, a relay text) made fit for a message box and
// the log: control characters spelled out as \r, \n or \xNN, the length bounded.
QString printable(std::string_view bytes);
QString printable(const QString &text);

} // namespace orvanel
