/*
 * Chooses the settings file's place: beside the executable if that folder passes the write test,
 * otherwise in an orvanel folder under the user's configuration folder. The longer overload
 * decides from its arguments; the shorter one supplies those of the running program.
 */
#include "core/SettingsPath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvanel {

QString settingsFilePath(const QString &executablePath, const QString &userConfigFolder,
    const std::function<bool(const QString &folder)> &canWriteFolder)
{
    const QFileInfo executable(executablePath);
    // Only the last suffix is dropped: "panel.v2.exe" gives "panel.v2.ini".
    const QString fileName = executable.completeBaseName() + QStringLiteral(".ini");
    const QString folder = executable.absolutePath();
    if (canWriteFolder(folder))
        return folder + u'/' + fileName;
    return userConfigFolder + QStringLiteral("/orvanel/") + fileName;
}

QString settingsFilePath()
{
    return settingsFilePath(QCoreApplication::applicationFilePath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), [](const QString &folder) {
            const QFileInfo info(folder);
            return info.isDir() && info.isWritable();
        });
}

QString dataFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/orvanel");
}

} // namespace orvanel
