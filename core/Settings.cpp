/*
 * Moves the view's choices to and from the INI file, driven by two tables that tie a section and
 * key to a list or a text field. Reading and writing walk the same tables, lists first, so a new
 * row takes part in both. Reading hands each value to the view at once, while writing gathers them
 * all for a single rewrite.
 */
#include "core/Settings.h"

#include "core/Scales.h"

namespace orvanel {

namespace {

using List = SettingsView::List;
using Field = SettingsView::Field;

struct ListKey {
    const char16_t *section;
    const char16_t *key;
    List list;
};

struct TextKey {
    const char16_t *section;
    const char16_t *key;
    Field field;
};

// In the order of reading and writing.
constexpr ListKey kListKeys[] = {
    { u"COM", u"PortIndex", List::Ports },
    { u"ORVANEL", u"PLCIndex", List::Models },
};
constexpr TextKey kTextKeys[] = {
    { u"Comment", u"FileName", Field::CommentFile },
    { u"Grid", u"TextScale", Field::TextScale },
    { u"Grid", u"WidthScale", Field::WidthScale },
};

QString text(const char16_t *name)
{
    return QString::fromUtf16(name);
}

// The view is asked for its scale at the time of reading, so a missing key shows the scale already
// in force.
QString defaultText(const SettingsView &view, Field field)
{
    return field == Field::CommentFile ? QString() : scaleText(view.currentScale(field));
}

} // namespace

int storedSelection(std::int32_t stored, int entryCount)
{
    return stored >= 0 && stored < entryCount ? stored : -1;
}

void Settings::read(SettingsView &view) const
{
    for (const ListKey &entry : kListKeys) {
        const std::int32_t stored = file_.readInteger(text(entry.section), text(entry.key), 0);
        view.selectEntry(entry.list, storedSelection(stored, view.entryCount(entry.list)));
    }
    for (const TextKey &entry : kTextKeys)
        view.setText(entry.field,
            file_.readString(text(entry.section), text(entry.key), defaultText(view, entry.field)));
}

void Settings::write(const SettingsView &view, const std::vector<IniFile::Entry> &besides)
{
    std::vector<IniFile::Entry> entries;
    for (const ListKey &entry : kListKeys)
        entries.push_back(
            { text(entry.section), text(entry.key), QString::number(view.selectedEntry(entry.list)) });
    for (const TextKey &entry : kTextKeys)
        entries.push_back({ text(entry.section), text(entry.key), view.text(entry.field) });
    // Entries are applied in order, so one given here with a section and key from the tables would
    // replace the view's value.
    entries.insert(entries.end(), besides.begin(), besides.end());
    file_.write(entries);
}

} // namespace orvanel
