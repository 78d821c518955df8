/*
 * Translates the list and field names of the settings code into the window's combo boxes and edit
 * boxes. No value is copied: texts and selections come from the widgets, and the two scales are
 * references to the window's own variables, which must outlive this view.
 */
#include "ui/SettingsControls.h"

#include "ui/TextControls.h"

#include <QComboBox>

namespace orvanel {

int SettingsControls::entryCount(List list) const
{
    return listOf(list)->count();
}

int SettingsControls::selectedEntry(List list) const
{
    return listOf(list)->currentIndex();
}

void SettingsControls::selectEntry(List list, int index)
{
    // An index of -1 leaves the list with nothing selected, which selectedEntry reports as -1 too.
    listOf(list)->setCurrentIndex(index);
}

QString SettingsControls::text(Field field) const
{
    return editOf(field)->text();
}

void SettingsControls::setText(Field field, const QString &text)
{
    setTextIfChanged(editOf(field), text);
}

double SettingsControls::currentScale(Field field) const
{
    // Any field but WidthScale gets the text scale, CommentFile included.
    return field == Field::WidthScale ? controls_.currentWidthScale : controls_.currentTextScale;
}

QComboBox *SettingsControls::listOf(List list) const
{
    return list == List::Ports ? controls_.portList : controls_.modelList;
}

QLineEdit *SettingsControls::editOf(Field field) const
{
    switch (field) {
    case Field::CommentFile:
        return controls_.commentFile;
    case Field::TextScale:
        return controls_.textScale;
    case Field::WidthScale:
        return controls_.widthScale;
    }
    // Reached only by a value outside the three cases.
    return controls_.commentFile;
}

} // namespace orvanel
