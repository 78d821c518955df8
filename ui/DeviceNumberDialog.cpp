/*
 * Builds a fixed-size modal dialog with two start and end pairs and reports which of its three
 * buttons ended it. The constructor lays out the controls, puts one shared key filter on the four
 * fields and lets each button end the dialog with its own RangeChoice as the result code.
 * chooseRanges() runs the modal loop and turns that code back into the enum; rangeTexts() then
 * reads the fields as plain text, unchecked.
 */
#include "ui/DeviceNumberDialog.h"

#include "ui/ControlBuilders.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvanel {

namespace {

constexpr int kClientWidth = 271;
constexpr int kClientHeight = 133;

// Lets only digits be typed; pasting stays possible, as the generator checks the text.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const QString text = key->text();
        // True swallows the key press. Keys without printable text, such as the arrows, Backspace
        // and Enter, go on to the field: "7" passes, "a" and "-" are stopped.
        return !text.isEmpty() && text.front().isPrint() && !text.front().isDigit();
    }
};

QLineEdit *makeField(QWidget *parent, QRect place, const QString &text, QObject *filter)
{
    auto *field = new QLineEdit(text, parent);
    field->setGeometry(place);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->installEventFilter(filter);
    return field;
}

// None of the buttons answers Enter: the user picks one.
QPushButton *makeChoiceButton(QWidget *parent, QRect place, const QString &caption)
{
    QPushButton *button = makeButton(parent, place, caption);
    // A push button in a QDialog is auto-default from the start, so Enter in a field would click
    // one of them.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

DeviceNumberDialog::DeviceNumberDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("デバイス番号作成"));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    auto *digitsOnly = new DigitsOnly(this);

    rangeBox = new QGroupBox(this);
    rangeBox->setGeometry(8, 4, 255, 86);
    start1Label = makeLabel(rangeBox, { 10, 20 }, QStringLiteral("開始 1"));
    start1Edit = makeField(rangeBox, { 52, 16, 68, 22 }, QStringLiteral("0"), digitsOnly);
    end1Label = makeLabel(rangeBox, { 10, 54 }, QStringLiteral("終了 1"));
    end1Edit = makeField(rangeBox, { 52, 50, 68, 22 }, QStringLiteral("900"), digitsOnly);
    start2Label = makeLabel(rangeBox, { 134, 20 }, QStringLiteral("開始 2"));
    start2Edit = makeField(rangeBox, { 176, 16, 68, 22 }, QStringLiteral("32000"), digitsOnly);
    end2Label = makeLabel(rangeBox, { 134, 54 }, QStringLiteral("終了 2"));
    end2Edit = makeField(rangeBox, { 176, 50, 68, 22 }, QStringLiteral("32900"), digitsOnly);

    firstRangeButton = makeChoiceButton(this, { 8, 98, 81, 27 }, QStringLiteral("1 のみ作成"));
    bothRangesButton = makeChoiceButton(this, { 95, 98, 81, 27 }, QStringLiteral("1、2 を作成"));
    cancelButton = makeChoiceButton(this, { 182, 98, 81, 27 }, QStringLiteral("取り消し"));
    connect(firstRangeButton, &QPushButton::clicked, this, [this] { done(int(RangeChoice::FirstRange)); });
    connect(bothRangesButton, &QPushButton::clicked, this, [this] { done(int(RangeChoice::BothRanges)); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(int(RangeChoice::Cancel)); });
}

RangeChoice DeviceNumberDialog::chooseRanges()
{
    // The buttons and reject() both end through done() with a RangeChoice, so the int converts
    // straight back.
    return RangeChoice(exec());
}

RangeTexts DeviceNumberDialog::rangeTexts() const
{
    return { start1Edit->text(), end1Edit->text(), start2Edit->text(), end2Edit->text() };
}

// Closing the dialog by its frame cancels.
void DeviceNumberDialog::reject()
{
    // QDialog's own reject() would end with its Rejected code, which is no RangeChoice.
    done(int(RangeChoice::Cancel));
}

// No button is the cancel button, so Escape does not close the dialog.
void DeviceNumberDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    // The base class would answer a plain Escape with reject(), which is why it is held back
    // above. Other keys keep their usual handling.
    QDialog::keyPressEvent(event);
}

} // namespace orvanel
