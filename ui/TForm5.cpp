/*
 * A modal dialog collects four number fields as plain text and reports by a result code which of
 * three buttons ended it. The caller runs ShowModal, then reads rangeTexts, which hands the texts
 * over unparsed. Button clicks and closing by the frame both end in done, and its code becomes the
 * return value of exec.
 */
#include "ui/TForm5.h"

#include "ui/ControlBuilders.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvanel {

namespace {

// The layout keeps 8 pixels at the edges: 8 + 255 + 8 = 271 across the group box, 98 + 27 + 8 =
// 133 below the buttons.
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
        // Shortcuts such as Ctrl+V pass untouched, so a paste can bring in text that is not
        // digits.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const QString text = key->text();
        // Returning true swallows the key before the field sees it. Backspace carries an
        // unprintable character and arrow keys carry no text, so both still work; a letter, a
        // minus sign or a space is stopped.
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
    // Push buttons in a QDialog are auto-default from the start, so without this Enter would press
    // one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

TForm5::TForm5(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("デバイス番号作成"));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    auto *digitsOnly = new DigitsOnly(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 4, 255, 86);
    Label1 = makeLabel(GroupBox1, { 10, 20 }, QStringLiteral("開始 1"));
    Edit1 = makeField(GroupBox1, { 52, 16, 68, 22 }, QStringLiteral("0"), digitsOnly);
    Label2 = makeLabel(GroupBox1, { 10, 54 }, QStringLiteral("終了 1"));
    Edit2 = makeField(GroupBox1, { 52, 50, 68, 22 }, QStringLiteral("900"), digitsOnly);
    Label3 = makeLabel(GroupBox1, { 134, 20 }, QStringLiteral("開始 2"));
    Edit3 = makeField(GroupBox1, { 176, 16, 68, 22 }, QStringLiteral("32000"), digitsOnly);
    Label4 = makeLabel(GroupBox1, { 134, 54 }, QStringLiteral("終了 2"));
    Edit4 = makeField(GroupBox1, { 176, 50, 68, 22 }, QStringLiteral("32900"), digitsOnly);

    Button1 = makeChoiceButton(this, { 8, 98, 81, 27 }, QStringLiteral("1 のみ作成"));
    Button2 = makeChoiceButton(this, { 95, 98, 81, 27 }, QStringLiteral("1、2 を作成"));
    Button3 = makeChoiceButton(this, { 182, 98, 81, 27 }, QStringLiteral("取り消し"));
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int TForm5::ShowModal()
{
    return exec();
}

RangeTexts TForm5::rangeTexts() const
{
    return { Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text() };
}

// Closing the dialog by its frame cancels.
void TForm5::reject()
{
    // The base class would finish with QDialog's own rejected code; this one matches Button3.
    done(mrCancel);
}

// No button is the cancel button, so Escape does not close the dialog.
void TForm5::keyPressEvent(QKeyEvent *event)
{
    // QDialog would turn Escape into reject, so the key is dropped before it gets there.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace orvanel
