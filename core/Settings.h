#pragma once

#include "core/IniFile.h"

#include <QString>
#include <cstdint>

namespace orvanel {

// The five choices the settings file keeps, as the window holds them.
//
// Threads: the window's.
class SettingsView {
public:
    enum class List { Ports, Models };
    enum class Field { CommentFile, TextScale, WidthScale };

    virtual ~SettingsView() = default;
    virtual int entryCount(List list) const = 0;
    // -1 when no entry is selected; selecting -1 leaves the list without a selection.
    virtual int selectedEntry(List list) const = 0;
    virtual void selectEntry(List list, int index) = 0;
    virtual QString text(Field field) const = 0;
    // Writing the text a field already holds does nothing, so no change handler runs.
    virtual void setText(Field field, const QString &text) = 0;
    // The scale a scale field applies now.
    virtual double currentScale(Field field) const = 0;
};

// The settings file of the program: section "COM" key "PortIndex", "ORVANEL" "PLCIndex",
// "Comment" "FileName", "Grid" "TextScale" and "Grid" "WidthScale". The two indexes are
// positions in the port and model lists; the scales are kept as the texts the user typed.
class Settings {
public:
    explicit Settings(QString path)
        : file_(std::move(path))
    {
    }

    // Cannot fail: a missing file, section or key gives its default (index 0, no file
    // name, the current scales as text), and an index outside its list selects nothing.
    void read(SettingsView &view) const;
    // Writes the five keys in the order above, then the keys given besides (the window's
    // size), in one rewrite of the file; -1 for a list without a selection. When the file
    // cannot be written, throws SettingsWriteError and writes none.
    void write(const SettingsView &view, const std::vector<IniFile::Entry> &besides = {});

private:
    IniFile file_;
};

// The entry a stored list index selects: the index when it lies within the list, -1
// (nothing) otherwise.
int storedSelection(std::int32_t stored, int entryCount);

} // namespace orvanel
