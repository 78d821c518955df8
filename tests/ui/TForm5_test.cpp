/*
 * Opens the dialog for real and checks its fixed look, the result of each way of closing it and
 * what its fields accept. Closing is tested through showAndAct, which queues the user's action and
 * then blocks in the modal loop until that action has closed the dialog. Typing is simulated with
 * key events sent straight to a widget, so no window system input is involved.
 */
#include "ui/TForm5.h"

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
template <class Act> int showAndAct(TForm5 &form, Act act)
{
    // Queued before ShowModal blocks: a zero timer fires only when an event loop runs, here the
    // modal one. act must end by closing the form, or ShowModal does not return.
    QTimer::singleShot(0, &form, [&form, act] { act(form); });
    return form.ShowModal();
}

void typeKey(
    QWidget *widget, Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent delivers at once and leaves ownership here, so the event can live on the stack and
    // its effect can be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
}

TEST(TForm5, IsAFixedDialogWithTheRangeFieldsAndButtons)
{
    TForm5 form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "デバイス番号作成");
    EXPECT_EQ(form.size(), QSize(271, 133));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(
        (QStringList { form.Label1->text(), form.Label2->text(), form.Label3->text(), form.Label4->text() }),
        (QStringList { "開始 1", "終了 1", "開始 2", "終了 2" }));
    const RangeTexts texts = form.rangeTexts();
    EXPECT_EQ((QStringList { texts.start1, texts.end1, texts.start2, texts.end2 }),
        (QStringList { "0", "900", "32000", "32900" }));
    EXPECT_EQ((QStringList { form.Button1->text(), form.Button2->text(), form.Button3->text() }),
        (QStringList { "1 のみ作成", "1、2 を作成", "取り消し" }));
    for (QPushButton *button : { form.Button1, form.Button2, form.Button3 }) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_TRUE(form.Edit1->alignment() & Qt::AlignRight);
    // geometry() is relative to the parent, so the dialog's rectangle is taken at the origin;
    // Edit4 is compared with the group box's own origin instead.
    const QRect client(QPoint(), form.size());
    for (QWidget *control : { static_cast<QWidget *>(form.GroupBox1), static_cast<QWidget *>(form.Button1),
             static_cast<QWidget *>(form.Button3) })
        EXPECT_TRUE(client.contains(control->geometry()));
    EXPECT_TRUE(QRect(QPoint(), form.GroupBox1->size()).contains(form.Edit4->geometry()));
}

TEST(TForm5, EachWayOfClosingGivesItsResult)
{
    // One form serves all five runs, so a result left over from the run before would show up as a
    // wrong one.
    TForm5 form;
    EXPECT_EQ(showAndAct(form, [](TForm5 &f) { f.Button1->click(); }), mrOk);
    EXPECT_EQ(showAndAct(form, [](TForm5 &f) { f.Button2->click(); }), mrYes);
    EXPECT_EQ(showAndAct(form, [](TForm5 &f) { f.Button3->click(); }), mrCancel);
    EXPECT_EQ(showAndAct(form, [](TForm5 &f) { f.close(); }), mrCancel);
    // Escape and Enter are no buttons' keys: the dialog stays open until a button is pressed.
    EXPECT_EQ(showAndAct(form,
                  [](TForm5 &f) {
                      // A plain QDialog would reject on Escape. Had either key closed this one,
                      // the visibility check would fail.
                      typeKey(&f, Qt::Key_Escape, QString());
                      typeKey(f.Edit1, Qt::Key_Return, QStringLiteral("\r"));
                      EXPECT_TRUE(f.isVisible());
                      f.Button2->click();
                  }),
        mrYes);
    EXPECT_FALSE(form.isVisible());
}

TEST(TForm5, FieldsTakeOnlyDigitsFromTheKeyboardAndKeepTheirTexts)
{
    TForm5 form;
    form.Edit2->setText(QStringLiteral("9"));
    // Behind the 9, so an accepted 5 gives "95"; at position 0 it would give "59".
    form.Edit2->setCursorPosition(1);
    typeKey(form.Edit2, Qt::Key_A, QStringLiteral("a"));
    typeKey(form.Edit2, Qt::Key_Minus, QStringLiteral("-"));
    typeKey(form.Edit2, Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(form.Edit2->text(), "95");

    // Even a cancelled run must leave the typed text in place.
    showAndAct(form, [](TForm5 &f) { f.Button3->click(); });
    EXPECT_EQ(form.rangeTexts().end1, "95");
}

} // namespace
} // namespace orvanel
