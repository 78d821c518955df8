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

    QTemporaryDir dir_;
    SimulatedPlc plc_;
    test::RecordingDialogs dialogs_;
};

TEST_F(SettingsOfTheWindow, ChoicesOfOneRunComeBackInTheNext)
{
    const test::SocatPty ptys;
    ASSERT_TRUE(ptys.started());
    const QByteArray ports = "[Ports]\nCOM1=" + ptys.programEnd().toUtf8()
        + "\nCOM3=" + ptys.remoteEnd().toUtf8() + "\nCOM4=/nonexistent\n";
    writeBytes(path(), ports);
    const QString commentFile = dir_.filePath(QStringLiteral("コメント/表示ソフト.csv"));

    auto first = createWindow();
    ASSERT_EQ(first->ComboBox2->count(), 2);
    EXPECT_EQ(first->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(first->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(first->Edit7->text(), scaleText(2.0));
    EXPECT_EQ(first->Edit8->text(), scaleText(1.0));
    EXPECT_EQ(first->StringGrid2->horizontalHeader()->sectionSize(1), 250);
    first->ComboBox2->setCurrentIndex(1);
    first->ComboBox1->setCurrentIndex(7);
    first->Edit5->setText(commentFile);
    first->Edit7->setText(scaleText(3.0));
    first->Edit8->setText(scaleText(1.5));
    first.reset();
    EXPECT_TRUE(readBytes(path()).startsWith(ports));

    auto second = createWindow();
    EXPECT_EQ(second->ComboBox2->currentText(), "COM3.");
    EXPECT_EQ(second->ComboBox1->currentIndex(), 7);
    EXPECT_EQ(second->Edit5->text(), commentFile);
    EXPECT_EQ(second->Edit7->text(), scaleText(3.0));
    EXPECT_EQ(second->GB_SgTextScale, 3.0);
    EXPECT_EQ(second->Edit8->text(), scaleText(1.5));
    EXPECT_EQ(second->GB_SgWidthScale, 1.5);
    EXPECT_EQ(second->StringGrid2->horizontalHeader()->sectionSize(1), 375);
    second.reset();
    EXPECT_TRUE(dialogs_.nothingShown()) << dialogs_.errors.join(u'\n').toStdString();
}

TEST_F(SettingsOfTheWindow, StoredTextsPassUncheckedAndAnIndexBeyondTheListSelectsNothing)
{
    writeBytes(path(),
        "[Ports]\nCOM1=/nonexistent\n[COM]\nPortIndex=5\n[ORVANEL]\nPLCIndex=8\n"
        "[Grid]\nTextScale=abc\nWidthScale=1.0\n");
    auto window = createWindow();
    EXPECT_EQ(window->ComboBox2->count(), 0);
    EXPECT_EQ(window->ComboBox2->currentIndex(), -1);
    EXPECT_EQ(window->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(window->Edit7->text(), "abc");
    EXPECT_EQ(window->GB_SgTextScale, 2.0);
    EXPECT_EQ(window->Edit8->text(), "1.0");
    window.reset();
    EXPECT_EQ(readBytes(path()),
        "[Ports]\nCOM1=/nonexistent\n[COM]\nPortIndex=-1\n[ORVANEL]\nPLCIndex=-1\n"
        "[Grid]\nTextScale=abc\nWidthScale=1.0\n[Comment]\nFileName=\n");
}

TEST_F(SettingsOfTheWindow, AFileThatCannotBeWrittenIsReportedAtTheEnd)
{
    const QByteArray ports = "[Ports]\nCOM1=/nonexistent\n";
    writeBytes(path(), ports);
    auto window = createWindow();
    {
        const test::FileSizeLimit fullDisk(rlim_t(ports.size()));
        window.reset();
    }
    EXPECT_EQ(dialogs_.errors, QStringList { path() + QStringLiteral(" に書き込めません: File too large.") });
    EXPECT_EQ(readBytes(path()), ports);
}

} // namespace
} // namespace orvanel
