#pragma once

#include <QString>

namespace orvanel {

// The settings file: the executable's own path with ".ini" in place of its extension.
QString settingsFilePath();

} // namespace orvanel
