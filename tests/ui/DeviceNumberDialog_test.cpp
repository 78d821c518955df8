/*
 * Opens the real dialog and checks its texts and fixed size, the result of each way of closing it,
 * and what its fields accept from the keyboard. chooseRanges() returns only once the dialog has
 * closed, so the user's part is queued first and runs inside that call; the value returned is then
 * compared. Keys go straight to a widget as events, so the tests need no keyboard focus.
 */
#include "ui/DeviceNumberDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Shows the dialog modally and lets act() play the user once it is open.
template <class Act> RangeChoice showAndAct(DeviceNumberDialog &form, Act act)
{
    // Must be queued before chooseRanges(), which blocks: the zero timer fires when events are
    // next processed, and that is inside the call. An act that leaves the dialog open would hang
    // the test.
    QTimer::singleShot(0, &form, [&form, act] { act(form); });
    return form.chooseRanges();
}

void typeKey(
    QWidget *widget, Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A line edit inserts the event's text, not its key code, so a character key needs both.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
}

TEST(DeviceNumberDialog, IsAFixedDialogWithTheRangeFieldsAndButtons)
{
    DeviceNumberDialog form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "デバイス番号作成");
    EXPECT_EQ(form.size(), QSize(271, 133));
    // Equal minimum and maximum sizes are what keep the user from resizing it.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ((QStringList { form.start1Label->text(), form.end1Label->text(), form.start2Label->text(),
                  form.end2Label->text() }),
        (QStringList { "開始 1", "終了 1", "開始 2", "終了 2" }));
    const RangeTexts texts = form.rangeTexts();
    EXPECT_EQ((QStringList { texts.start1, texts.end1, texts.start2, texts.end2 }),
        (QStringList { "0", "900", "32000", "32900" }));
    EXPECT_EQ((QStringList {
                  form.firstRangeButton->text(), form.bothRangesButton->text(), form.cancelButton->text() }),
        (QStringList { "1 のみ作成", "1、2 を作成", "取り消し" }));
    // A default or auto-default button is clicked by Enter, which would close the dialog from
    // within a field.
    for (QPushButton *button : { form.firstRangeButton, form.bothRangesButton, form.cancelButton }) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_TRUE(form.start1Edit->alignment() & Qt::AlignRight);
    // A child's geometry is relative to its parent, so each is compared with a rectangle that
    // starts at (0, 0).
    const QRect client(QPoint(), form.size());
    for (QWidget *control : { static_cast<QWidget *>(form.rangeBox),
             static_cast<QWidget *>(form.firstRangeButton), static_cast<QWidget *>(form.cancelButton) })
        EXPECT_TRUE(client.contains(control->geometry()));
    EXPECT_TRUE(QRect(QPoint(), form.rangeBox->size()).contains(form.end2Edit->geometry()));
}

TEST(DeviceNumberDialog, EachWayOfClosingGivesItsResult)
{
    DeviceNumberDialog form;
    EXPECT_EQ(showAndAct(form, [](DeviceNumberDialog &f) { f.firstRangeButton->click(); }),
        RangeChoice::FirstRange);
    EXPECT_EQ(showAndAct(form, [](DeviceNumberDialog &f) { f.bothRangesButton->click(); }),
        RangeChoice::BothRanges);
    EXPECT_EQ(showAndAct(form, [](DeviceNumberDialog &f) { f.cancelButton->click(); }), RangeChoice::Cancel);
    EXPECT_EQ(showAndAct(form, [](DeviceNumberDialog &f) { f.close(); }), RangeChoice::Cancel);
    // Escape and Enter are no buttons' keys: the dialog stays open until a button is pressed.
    EXPECT_EQ(showAndAct(form,
                  [](DeviceNumberDialog &f) {
                      typeKey(&f, Qt::Key_Escape, QString());
                      typeKey(f.start1Edit, Qt::Key_Return, QStringLiteral("\r"));
                      EXPECT_TRUE(f.isVisible());
                      // This click ends chooseRanges(); the keys before it must not.
                      f.bothRangesButton->click();
                  }),
        RangeChoice::BothRanges);
    EXPECT_FALSE(form.isVisible());
}

TEST(DeviceNumberDialog, FieldsTakeOnlyDigitsFromTheKeyboardAndKeepTheirTexts)
{
    DeviceNumberDialog form;
    form.end1Edit->setText(QStringLiteral("9"));
    // With the cursor behind the 9, the refused letter and minus leave "9", and the 5 lands after
    // it: "95".
    form.end1Edit->setCursorPosition(1);
    typeKey(form.end1Edit, Qt::Key_A, QStringLiteral("a"));
    typeKey(form.end1Edit, Qt::Key_Minus, QStringLiteral("-"));
    typeKey(form.end1Edit, Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(form.end1Edit->text(), "95");

    showAndAct(form, [](DeviceNumberDialog &f) { f.cancelButton->click(); });
    EXPECT_EQ(form.rangeTexts().end1, "95");
}

} // namespace
} // namespace orvanel
