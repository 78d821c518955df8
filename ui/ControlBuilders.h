#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace orvanel {

// A label for a layout. Every label shows its text as it is, never as markup: much of what
// labels show comes from outside (file names, comments, a PLC's replies).
QLabel *plainLabel(const QString &text = {});

// Controls at the fixed places the window designs give them.

// A label sizes itself to its text.
QLabel *makeLabel(QWidget *parent, QPoint place, const QString &text);
QPushButton *makeButton(QWidget *parent, QRect place, const QString &caption);
QLineEdit *makeEdit(QWidget *parent, QRect place, const QString &text);
// A read-only box of bold centred text, reached by mouse only.
QLineEdit *makeReadOnlyBox(QWidget *parent, QRect place, const QString &text, int pixelSize);
// A display: a read-only box in black with text of the given colour.
QLineEdit *makeDisplay(
    QWidget *parent, QRect place, const QString &text, int pixelSize, const QColor &textColour);
// A step button that takes no focus, its caption in the given colour.
QToolButton *makeStepButton(QWidget *parent, QRect place, const QString &caption, const QColor &colour);
// A drop-down list in the lists' font.
QComboBox *makeList(QWidget *parent, QRect place);

// Keeps the widget at its place on its parent and sizes it to reach within the margin of
// the parent's right and bottom edges, now and whenever the parent is resized.
void fillToBottomRight(QWidget *widget, QPoint place, int margin);

} // namespace orvanel
