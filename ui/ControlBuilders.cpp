/*
 * Creates the windows' controls at fixed places with their common settings. The builders stack: a
 * display is a read-only box in display colours, and that box is an edit with its own font and
 * focus rule. Controls given a parent are owned by it. fillToBottomRight is the exception to fixed
 * places, as it keeps following the parent's size.
 */
#include "ui/ControlBuilders.h"

#include "ui/Colours.h"
#include "ui/TextControls.h"
#include "ui/UiFonts.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace orvanel {

namespace {

// Keeps the widget stretched from place to the parent's bottom right corner, less the margin. The
// widget must already have its parent, whose resizes are watched; the filter itself belongs to the
// widget and goes with it.
class BottomRightFiller : public QObject {
public:
    BottomRightFiller(QWidget *widget, QPoint place, int margin)
        : QObject(widget)
        , widget_(widget)
        , place_(place)
        , margin_(margin)
    {
        widget->parentWidget()->installEventFilter(this);
        fill();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The parent already has its new size when this event arrives. Returning false lets it
        // handle the event too.
        if (event->type() == QEvent::Resize)
            fill();
        return false;
    }

private:
    void fill()
    {
        // With place (10, 20) and margin 5, a parent of 200 x 100 gives 185 x 75. A parent too
        // small for both gives 0, not a negative size.
        const QSize parent = widget_->parentWidget()->size();
        widget_->setGeometry(place_.x(), place_.y(), std::max(parent.width() - place_.x() - margin_, 0),
            std::max(parent.height() - place_.y() - margin_, 0));
    }

    QWidget *widget_;
    QPoint place_;
    int margin_;
};

} // namespace

QLabel *plainLabel(const QString &text)
{
    // Has no parent yet: the caller must place it in a layout or parent that takes ownership.
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *makeLabel(QWidget *parent, QPoint place, const QString &text)
{
    auto *label = new QLabel(text, parent);
    // Without this, Qt guesses the format, and text that looks like markup would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    label->move(place);
    // Sizes the label for its present text and font; a later change of either needs another call.
    label->adjustSize();
    return label;
}

QPushButton *makeButton(QWidget *parent, QRect place, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    return button;
}

QLineEdit *makeEdit(QWidget *parent, QRect place, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setGeometry(place);
    return edit;
}

QLineEdit *makeReadOnlyBox(QWidget *parent, QRect place, const QString &text, int pixelSize)
{
    auto *edit = makeEdit(parent, place, text);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    // Tab skips the box, but a click still allows its text to be selected and copied.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFont(uiFont(pixelSize, true));
    return edit;
}

QLineEdit *makeDisplay(
    QWidget *parent, QRect place, const QString &text, int pixelSize, const QColor &textColour)
{
    QLineEdit *edit = makeReadOnlyBox(parent, place, text, pixelSize);
    // Starts from the box's own palette so that only the background changes.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, kBlack);
    edit->setPalette(palette);
    setTextColour(edit, textColour);
    return edit;
}

QToolButton *makeStepButton(QWidget *parent, QRect place, const QString &caption, const QColor &colour)
{
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setGeometry(place);
    // A click leaves the focus in the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    setTextColour(button, colour);
    return button;
}

QComboBox *makeList(QWidget *parent, QRect place)
{
    auto *list = new QComboBox(parent);
    list->setGeometry(place);
    list->setFont(uiFont(13));
    return list;
}

void fillToBottomRight(QWidget *widget, QPoint place, int margin)
{
    new BottomRightFiller(widget, place, margin);
}

} // namespace orvanel
