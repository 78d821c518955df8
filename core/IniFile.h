#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace orvanel {

// An INI file read and written in place. Section and key names match without regard to
// case. Every read reads the file afresh; every write rewrites the whole file (replaceFile:
// a new file in the same folder, synced, then renamed) and keeps every other line as it was.
// A missing file, section or key reads as the default.
//
// Lines: a section begins with a line "[name]" (a missing "]" ends the name at the end of
// the line); a key line is "key=value", blanks around both trimmed; lines starting with
// ";" or "#", lines without "=" and lines before the first section are kept but never
// read. Of duplicate keys, and of sections of the same name, the first in the file counts.
//
// Encoding: lines are written in UTF-8 without a byte-order mark. Each line is read as
// UTF-8 when it is valid UTF-8 and as code page 932 otherwise, so files of earlier
// versions (code page 932) read as they were written. Line ends follow the file's first
// line (CR LF or LF); a new file gets LF.
//
// Size: a settings file holds a few hundred bytes. Lookups see only the complete lines
// within the first kLookupLimit bytes, so a huge or binary file cannot stall the program;
// a write edits that part and copies the rest of the file unchanged behind it (a section
// the file lacks then goes at the end of the part that lookups see).
class IniFile {
public:
    static constexpr qint64 kLookupLimit = qint64 { 1024 } * 1024;

    explicit IniFile(QString path);

    const QString &path() const { return path_; }

    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // A value that is not an integer reads as 0; an empty value reads as the fallback.
    std::int32_t readInteger(const QString &section, const QString &key, std::int32_t fallback) const;

    // Replaces the key's value in place (the line up to the value stays as it was), or adds
    // the key after the last key line of its section, or the section at the end of the
    // file, or creates the file and its folder. Line breaks in the value become blanks, so
    // a value can never add lines of its own; its leading blanks, which no lookup would
    // see, are left out. Throws SettingsWriteError with "<path> に書き込めません: <reason>",
    // the system's reason, when the file cannot be written; the old file then stays.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, std::int32_t value);

    // One key's value to write.
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // Writes every entry, in their order, as writeString would one after the other, in one
    // rewrite of the file: all of them or, when it fails, none.
    void write(const std::vector<Entry> &entries);

private:
    QString path_;
};

} // namespace orvanel
