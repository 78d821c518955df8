#pragma once

#include <QString>
#include <cstdint>

namespace orvanel {

// An INI file read and written in place. Section and key names match without regard to
// case. Every read reads the file afresh; every write rewrites the whole file (through a
// temporary file in the same folder, then a rename) and keeps every other line as it was.
// A missing file, section or key reads as the default.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return path_; }

    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // A value that is not an integer reads as 0.
    std::int32_t readInteger(const QString &section, const QString &key, std::int32_t fallback) const;

    // Replaces the key's value in place, or adds the key at the end of its section, or the
    // section at the end of the file, or creates the file. Throws SettingsWriteError with
    // "<path> に書き込めません" when the file cannot be written; the old file then stays.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, std::int32_t value);

private:
    QString path_;
};

} // namespace orvanel
