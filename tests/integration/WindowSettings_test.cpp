/*
 * Runs the main window repeatedly over one settings file in a temporary folder and checks what one
 * run leaves for the next. Creating a window reads the file, and destroying it writes the settings
 * back. A test therefore resets a window before it creates the next one or looks at the file.
 */
#include "core/Scales.h"
#include "plc/SimulatedPlc.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingDialogs.h"
#include "support/SocatPty.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace orvanel {
namespace {

using test::readBytes;
using test::writeBytes;

// The settings as the main window keeps them from one run to the next.
class SettingsOfTheWindow : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("orvanel.ini")); }
    std::unique_ptr<test::TestWindow> createWindow()
    {
        return std::make_unique<test::TestWindow>(plc_, dialogs_, path());
    }

    // The windows are locals of the test bodies, so they are gone before these members, which they
    // still use while they write their settings.
    QTemporaryDir dir_;
    SimulatedPlc plc_;
    test::RecordingDialogs dialogs_;
};

TEST_F(SettingsOfTheWindow, ChoicesOfOneRunComeBackInTheNext)
{
    const test::SocatPty ptys;
    ASSERT_TRUE(ptys.started());
    // COM4 names a device that does not exist and is left out of the list. Only the two ends of
    // the pseudo-terminal pair remain, so index 1 is COM3.
    const QByteArray ports = "[Ports]\nCOM1=" + ptys.programEnd().toUtf8()
        + "\nCOM3=" + ptys.remoteEnd().toUtf8() + "\nCOM4=/nonexistent\n";
    writeBytes(path(), ports);
    // The subfolder is never created: the path only has to come back as text, Japanese characters
    // included.
    const QString commentFile = dir_.filePath(QStringLiteral("コメント/表示ソフト.csv"));

    auto first = createWindow();
    ASSERT_EQ(first->ui.portList->count(), 2);
    EXPECT_EQ(first->ui.portList->currentIndex(), 0);
    EXPECT_EQ(first->ui.modelList->currentIndex(), 0);
    EXPECT_EQ(first->ui.textScaleEdit->text(), scaleText(2.0));
    EXPECT_EQ(first->ui.widthScaleEdit->text(), scaleText(1.0));
    EXPECT_EQ(first->ui.commentGrid->horizontalHeader()->sectionSize(1), 250);
    first->ui.portList->setCurrentIndex(1);
    first->ui.modelList->setCurrentIndex(7);
    first->ui.commentFileEdit->setText(commentFile);
    first->ui.textScaleEdit->setText(scaleText(3.0));
    first->ui.widthScaleEdit->setText(scaleText(1.5));
    first.reset();
    // The window's own sections follow the ports section, whose bytes stay as they were.
    EXPECT_TRUE(readBytes(path()).startsWith(ports));

    auto second = createWindow();
    EXPECT_EQ(second->ui.portList->currentText(), "COM3.");
    EXPECT_EQ(second->ui.modelList->currentIndex(), 7);
    EXPECT_EQ(second->ui.commentFileEdit->text(), commentFile);
    EXPECT_EQ(second->ui.textScaleEdit->text(), scaleText(3.0));
    EXPECT_EQ(second->textScale(), 3.0);
    EXPECT_EQ(second->ui.widthScaleEdit->text(), scaleText(1.5));
    EXPECT_EQ(second->widthScale(), 1.5);
    // The column width follows the stored scale: 250 * 1.5 = 375.
    EXPECT_EQ(second->ui.commentGrid->horizontalHeader()->sectionSize(1), 375);
    // Ends the second run before the dialogs are checked, so that an error while writing would be
    // seen too.
    second.reset();
    EXPECT_TRUE(dialogs_.nothingShown()) << dialogs_.errors.join(u'\n').toStdString();
}

TEST_F(SettingsOfTheWindow, StoredTextsPassUncheckedAndAnIndexBeyondTheListSelectsNothing)
{
    // No port exists, so index 5 has nothing to select; model index 8 is just past the last entry,
    // 7.
    writeBytes(path(),
        "[Ports]\nCOM1=/nonexistent\n[COM]\nPortIndex=5\n[ORVANEL]\nPLCIndex=8\n"
        "[Grid]\nTextScale=abc\nWidthScale=1.0\n");
    auto window = createWindow();
    EXPECT_EQ(window->ui.portList->count(), 0);
    EXPECT_EQ(window->ui.portList->currentIndex(), -1);
    EXPECT_EQ(window->ui.modelList->currentIndex(), -1);
    EXPECT_EQ(window->ui.textScaleEdit->text(), "abc");
    // "abc" is no number: the text stays in the field while the scale in use is the default 2.0.
    EXPECT_EQ(window->textScale(), 2.0);
    EXPECT_EQ(window->ui.widthScaleEdit->text(), "1.0");
    window.reset();
    // The indexes are written as selected now, -1, not as they were read. Sections the file lacked
    // are added with their defaults.
    EXPECT_EQ(readBytes(path()),
        "[Ports]\nCOM1=/nonexistent\n[COM]\nPortIndex=-1\n[ORVANEL]\nPLCIndex=-1\n"
        "[Grid]\nTextScale=abc\nWidthScale=1.0\n[Comment]\nFileName=\n"
        "[Window]\nWidth=828\nHeight=728\nMaximized=0\n");
}

// The window opens at its own size the first time, then as the user left it: its size, or
// maximised with the size it comes back to.
TEST_F(SettingsOfTheWindow, TheWindowsSizeAndMaximisedStateComeBack)
{
    auto first = createWindow();
    EXPECT_EQ(first->size(), QSize(828, 728));
    first->show();
    first->resize(700, 500);
    first.reset();

    auto second = createWindow();
    EXPECT_EQ(second->size(), QSize(700, 500));
    EXPECT_FALSE(second->isMaximized());
    second->show();
    second->showMaximized();
    EXPECT_TRUE(second->isMaximized());
    second.reset();
    // A maximised window stores the size it returns to, 700 x 500, not the size it fills.
    EXPECT_TRUE(readBytes(path()).endsWith("[Window]\nWidth=700\nHeight=500\nMaximized=1\n"));

    auto third = createWindow();
    third->show();
    EXPECT_TRUE(third->isMaximized());
    third->showNormal();
    EXPECT_EQ(third->size(), QSize(700, 500));
}

TEST_F(SettingsOfTheWindow, AFileThatCannotBeWrittenIsReportedAtTheEnd)
{
    const QByteArray ports = "[Ports]\nCOM1=/nonexistent\n";
    writeBytes(path(), ports);
    auto window = createWindow();
    {
        // The limit equals the present file size, so the longer settings cannot fit. The block
        // lifts it again once the window is gone.
        const test::FileSizeLimit fullDisk(rlim_t(ports.size()));
        window.reset();
    }
    EXPECT_EQ(dialogs_.errors, QStringList { path() + QStringLiteral(" に書き込めません: File too large.") });
    // The failed write leaves the old contents whole, not cut short.
    EXPECT_EQ(readBytes(path()), ports);
}

} // namespace
} // namespace orvanel
