/*
 * Puts the settings adapter over real line edits and combo boxes, writes and selects through it,
 * and reads the widgets back. It covers an unchanged text, an empty list and the index -1 for no
 * selection.
 */
#include "ui/SettingsControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using List = SettingsView::List;
using Field = SettingsView::Field;

TEST(SettingsControls, WriteOnlyTextsThatChangeAndSelectByIndex)
{
    QComboBox ports;
    QComboBox models;
    ports.addItems({ QStringLiteral("COM1."), QStringLiteral("COM3.") });
    QLineEdit commentFile;
    QLineEdit textScale(QStringLiteral("2.0"));
    QLineEdit widthScale(QStringLiteral("1.0"));
    const double textScaleValue = 2.0;
    const double widthScaleValue = 1.5;
    // The adapter gets pointers to the widgets; they are declared before it, so they outlive it.
    SettingsControls controls(
        { &ports, &models, &commentFile, &textScale, &widthScale, textScaleValue, widthScaleValue });

    // Counts the signals of the edit: setting the text it already has must give none, a new text
    // exactly one.
    int widthChanges = 0;
    QObject::connect(&widthScale, &QLineEdit::textChanged, [&] { ++widthChanges; });
    controls.setText(Field::WidthScale, QStringLiteral("1.0"));
    EXPECT_EQ(widthChanges, 0);
    controls.setText(Field::WidthScale, QStringLiteral("1.5"));
    EXPECT_EQ(widthChanges, 1);
    controls.setText(Field::CommentFile, QStringLiteral("/a.csv"));
    EXPECT_EQ(commentFile.text(), "/a.csv");
    EXPECT_EQ(controls.text(Field::TextScale), "2.0");
    EXPECT_EQ(controls.currentScale(Field::WidthScale), 1.5);
    EXPECT_EQ(controls.currentScale(Field::TextScale), 2.0);

    EXPECT_EQ(controls.entryCount(List::Ports), 2);
    // A list without entries has no selection, which reads as -1.
    EXPECT_EQ(controls.selectedEntry(List::Models), -1);
    controls.selectEntry(List::Ports, 1);
    EXPECT_EQ(ports.currentText(), "COM3.");
    // In the other direction, -1 takes the selection away.
    controls.selectEntry(List::Ports, -1);
    EXPECT_EQ(controls.selectedEntry(List::Ports), -1);
}

} // namespace
} // namespace orvanel
