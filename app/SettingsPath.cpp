/*
 * Derives the settings path from the executable; only the last suffix goes, so "a.b.exe" gives
 * "a.b.ini".
 */
#include "app/SettingsPath.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace orvanel {

QString settingsFilePath()
{
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    return executable.absolutePath() + u'/' + executable.completeBaseName() + QStringLiteral(".ini");
}

} // namespace orvanel
