/*
 * Presses the invert button on a whole form and checks both the calls its PLC recorded and the
 * colour of the selected relay's digits. A press reads the relay, writes the opposite value and
 * reads it back; the colour tells what that second read found. The link is up before each test
 * starts, and the one test that needs it down disconnects it itself.
 */
#include "support/FormUnderTest.h"
#include "ui/Colours.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using test::FormUnderTest;

TEST(InversionColour, YellowRedLime)
{
    EXPECT_EQ(inversionColour(InversionOutcome::Unchanged), QColor(255, 255, 0));
    EXPECT_EQ(inversionColour(InversionOutcome::NowOn), QColor(255, 0, 0));
    EXPECT_EQ(inversionColour(InversionOutcome::NowOff), QColor(0, 255, 0));
}

class InvertButton : public ::testing::Test {
protected:
    void SetUp() override { under.plc.connect(); }
    test::TestWindow &form() { return *under.form; }
    QColor digitColour() { return form().ui.selectedRelayEdit->palette().color(QPalette::Text); }
    void press()
    {
        // Drops the calls of earlier presses, so the list holds what this press alone sent.
        under.plc.calls.clear();
        form().ui.invertButton->click();
    }

    FormUnderTest under;
};

TEST_F(InvertButton, TurnsTheDigitsRedThenLimeAndNamesTheRelayWithoutLeadingZeros)
{
    ASSERT_EQ(form().ui.selectedRelayEdit->text(), "0500");
    press();
    // The relay was 0, so 1 is written. The text "0500" goes out as the number 500.
    EXPECT_EQ(under.plc.calls, QStringList({ "read 0 500", "write 0 500 1", "read 0 500" }));
    EXPECT_EQ(under.plc.relay(500), 1);
    EXPECT_EQ(digitColour(), QColor(255, 0, 0));

    press();
    EXPECT_EQ(under.plc.relay(500), 0);
    EXPECT_EQ(digitColour(), QColor(0, 255, 0));
    EXPECT_TRUE(under.dialogs.nothingShown());
}

TEST_F(InvertButton, ARelayThePlcHoldsTurnsYellow)
{
    // A forced relay stays 0 whatever is written, so the read back equals the first read and the
    // outcome is unchanged.
    under.plc.force(500, 0);
    press();
    EXPECT_EQ(digitColour(), QColor(255, 255, 0));
}

TEST_F(InvertButton, SelectionThatIsNoNumberInvertsRelayZero)
{
    form().ui.selectedRelayEdit->setText(QString());
    press();
    EXPECT_EQ(under.plc.calls.value(0), "read 0 0");
    EXPECT_EQ(under.plc.relay(0), 1);
}

TEST_F(InvertButton, DoesNothingVisibleWithoutLink)
{
    under.plc.disconnect();
    press();
    EXPECT_TRUE(under.plc.calls.isEmpty());
    EXPECT_EQ(digitColour(), QColor(Qt::white));
    EXPECT_TRUE(under.dialogs.nothingShown());
}

TEST_F(InvertButton, FailingReadBackShowsTheInformationBoxAndKeepsTheColour)
{
    // The second read of a press is the read back, so the first read and the write still succeed.
    under.plc.failReadNumber(2);
    press();
    ASSERT_EQ(under.dialogs.information.size(), 1);
    EXPECT_TRUE(under.dialogs.information[0].startsWith(QStringLiteral("PlcError\r\n")));
    EXPECT_EQ(digitColour(), QColor(Qt::white));
    // The write went through before the failure and stays.
    EXPECT_EQ(under.plc.relay(500), 1);
}

} // namespace
} // namespace orvanel
