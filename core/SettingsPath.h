#pragma once

#include <QString>
#include <functional>

namespace orvanel {

// Where the settings file lives: the executable's path with ".ini" in place of its
// extension (same folder, same base name) while the executable's folder can be written;
// otherwise the same file name in the folder "orvanel" of the user's configuration
// folder, since the file is rewritten through a temporary file beside it.
QString settingsFilePath(const QString &executablePath, const QString &userConfigFolder,
    const std::function<bool(const QString &folder)> &canWriteFolder);

// The rule above for this program, formed afresh from the executable's full path.
QString settingsFilePath();

// The program's folder for its data (the record, the checks, the phone's pairings):
// $XDG_DATA_HOME/orvanel, or ~/.local/share/orvanel without it. Only the program's start
// asks; it hands the folder to whoever keeps files there.
QString dataFolderPath();

// Where the window finds its settings file, asked anew at every read and write: by the
// rule above for the program, or a fixed path (tests, tools).
class SettingsLocation {
public:
    SettingsLocation(QString fixedPath) // NOLINT: a path is a location
        : locate_([path = std::move(fixedPath)] { return path; })
    {
    }
    explicit SettingsLocation(std::function<QString()> locate)
        : locate_(std::move(locate))
    {
    }

    QString path() const { return locate_(); }

private:
    std::function<QString()> locate_;
};

} // namespace orvanel
