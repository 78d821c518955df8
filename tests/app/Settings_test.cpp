/*
 * Checks how settings travel between an ini file and a window. Settings.read() fills a
 * SettingsView from the file, and Settings.write() puts the view's state back key by key.
 * FakeWindow serves as the view where the rules of the file are at stake, SettingsControls is
 * checked on real widgets, and the last tests run a whole TForm4, which reads the file when it is
 * created and writes it when it is destroyed. Successive windows of one test share the ini file in
 * the fixture's temporary folder.
 */
#include "app/Errors.h"
#include "app/Scales.h"
#include "app/Settings.h"
#include "app/SettingsControls.h"
#include "app/TForm4.h"
#include "plc/SimulatedPlc.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace orvanel {
namespace {

using List = SettingsView::List;
using Field = SettingsView::Field;

using test::readBytes;
using test::writeBytes;

// The window as the settings see it right after creation: lists without a selection,
// the scale boxes at "2.0" and "1.0".
struct FakeWindow : SettingsView {
    explicit FakeWindow(int ports = 3)
        : counts { ports, 8 }
    {
    }

    int entryCount(List list) const override { return counts[int(list)]; }
    int selectedEntry(List list) const override { return selected[int(list)]; }
    void selectEntry(List list, int index) override { selected[int(list)] = index; }
    QString text(Field field) const override { return texts[int(field)]; }
    void setText(Field field, const QString &text) override { texts[int(field)] = text; }
    double currentScale(Field field) const override { return field == Field::WidthScale ? 1.0 : 2.0; }

    // The arrays are indexed with the enumerators' values and so depend on their order: Ports
    // before Models, and CommentFile, TextScale, WidthScale.
    int counts[2];
    int selected[2] = { -1, -1 };
    QString texts[3] = { QString(), QStringLiteral("2.0"), QStringLiteral("1.0") };
};

class SettingsTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("orvanel.ini")); }

    QTemporaryDir dir_;
};

TEST_F(SettingsTest, FirstStartTakesTheDefaultsAndCreatesTheFileWithAllFiveKeys)
{
    Settings settings(path());
    FakeWindow window;
    settings.read(window);
    EXPECT_EQ(window.selected[int(List::Ports)], 0);
    EXPECT_EQ(window.selected[int(List::Models)], 0);
    EXPECT_EQ(window.texts[int(Field::CommentFile)], QString());
    EXPECT_EQ(window.texts[int(Field::TextScale)], scaleText(2.0));
    EXPECT_EQ(window.texts[int(Field::WidthScale)], scaleText(1.0));

    settings.write(window);
    EXPECT_EQ(readBytes(path()),
        "[COM]\nPortIndex=0\n[ORVANEL]\nPLCIndex=0\n[Comment]\nFileName=\n"
        "[Grid]\nTextScale="
            + scaleText(2.0).toUtf8() + "\nWidthScale=" + scaleText(1.0).toUtf8() + "\n");
}

TEST_F(SettingsTest, WithoutPortsNothingIsSelectedAndMinusOneIsKept)
{
    Settings settings(path());
    FakeWindow first(0);
    settings.read(first);
    EXPECT_EQ(first.selected[int(List::Ports)], -1);
    settings.write(first);
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("COM"), QStringLiteral("PortIndex"), {}), "-1");

    // A stored -1 differs from a missing key: the missing key would select entry 0, while -1 keeps
    // the list without a selection even though there are two ports now.
    FakeWindow next(2);
    settings.read(next);
    EXPECT_EQ(next.selected[int(List::Ports)], -1);
}

// Index texts as they stand in the file, the number of ports, and the entries selected afterwards,
// -1 for none. The model list has eight entries throughout.
struct IndexCase {
    const char *portIndex;
    int portCount;
    const char *plcIndex;
    int expectedPort;
    int expectedModel;
};

class StoredIndexes : public SettingsTest, public ::testing::WithParamInterface<IndexCase> { };

TEST_P(StoredIndexes, SelectOnlyWithinTheList)
{
    const IndexCase &c = GetParam();
    writeBytes(
        path(), QByteArray("[COM]\nPortIndex=") + c.portIndex + "\n[ORVANEL]\nPLCIndex=" + c.plcIndex + "\n");
    FakeWindow window(c.portCount);
    Settings(path()).read(window);
    EXPECT_EQ(window.selected[int(List::Ports)], c.expectedPort);
    EXPECT_EQ(window.selected[int(List::Models)], c.expectedModel);
}

// With three ports the indexes run from 0 to 2 and with eight models from 0 to 7, so 3 and 8 lie
// just outside. A text that is no number, such as "one", "7x" or an empty one, counts as 0, but
// without ports even 0 selects nothing. "$7" is read as hexadecimal 7, and blanks around a number
// are ignored.
INSTANTIATE_TEST_SUITE_P(Cases, StoredIndexes,
    ::testing::Values(IndexCase { "2", 3, "7", 2, 7 }, IndexCase { "3", 3, "8", -1, -1 },
        IndexCase { "99", 3, "-1", -1, -1 }, IndexCase { "0", 0, "0", -1, 0 },
        IndexCase { "-5", 3, "$7", -1, 7 }, IndexCase { "one", 3, "7x", 0, 0 },
        IndexCase { "", 3, " 1 ", 0, 1 }));

// Section and key names match regardless of case, so [grid] and widthscale are found and not added
// again. A line whose value stays the same is left alone: "widthscale = 1.0" keeps its blanks.
// Missing keys go to the end in new sections, with the CR LF line ends of the rest.
TEST_F(SettingsTest, WritingKeepsAHandEditedFileLineForLine)
{
    const QByteArray edited = "; written by hand\r\n"
                              "[Ports]\r\n"
                              "COM1=/nonexistent\r\n"
                              "\r\n"
                              "[grid]\r\n"
                              "widthscale = 1.0\r\n"
                              "; text scale below\r\n"
                              "TextScale=abc\r\n"
                              "\r\n"
                              "[com]\r\n"
                              "PortIndex=5\r\n"
                              "[PLC]\r\n"
                              "Link=simulator\r\n";
    writeBytes(path(), edited);
    Settings settings(path());
    FakeWindow window;
    settings.read(window);
    EXPECT_EQ(window.texts[int(Field::TextScale)], "abc");
    EXPECT_EQ(window.texts[int(Field::WidthScale)], "1.0");
    EXPECT_EQ(window.selected[int(List::Ports)], -1);

    // The stored 5 lay beyond the three ports and selected nothing. With entry 1 chosen, the port
    // line is the one existing line that changes.
    window.selected[int(List::Ports)] = 1;
    settings.write(window);
    EXPECT_EQ(readBytes(path()),
        "; written by hand\r\n"
        "[Ports]\r\n"
        "COM1=/nonexistent\r\n"
        "\r\n"
        "[grid]\r\n"
        "widthscale = 1.0\r\n"
        "; text scale below\r\n"
        "TextScale=abc\r\n"
        "\r\n"
        "[com]\r\n"
        "PortIndex=1\r\n"
        "[PLC]\r\n"
        "Link=simulator\r\n"
        "[ORVANEL]\r\n"
        "PLCIndex=0\r\n"
        "[Comment]\r\n"
        "FileName=\r\n");
}

TEST_F(SettingsTest, AKeyThatCannotBeWrittenStopsTheKeysAfterIt)
{
    Settings settings(path());
    FakeWindow window;
    window.selected[int(List::Ports)] = 2;
    window.selected[int(List::Models)] = 7;
    // The size limit is exactly the length of these two keys. The third one, the comment file
    // name, would make the file longer, so its write fails and the scales after it are not
    // reached.
    const QByteArray firstTwoKeys = "[COM]\nPortIndex=2\n[ORVANEL]\nPLCIndex=7\n";
    try {
        const test::FileSizeLimit fullDisk(rlim_t(firstTwoKeys.size()));
        settings.write(window);
        ADD_FAILURE() << "the write succeeded";
    } catch (const SettingsWriteError &error) {
        EXPECT_EQ(error.message(), path() + QStringLiteral(" に書き込めません"));
    }
    EXPECT_EQ(readBytes(path()), firstTwoKeys);
}

TEST(SettingsControls, WriteOnlyTextsThatChangeAndSelectByIndex)
{
    QComboBox ports;
    QComboBox models;
    ports.addItems({ QStringLiteral("COM1."), QStringLiteral("COM3.") });
    QLineEdit commentFile;
    QLineEdit textScale(QStringLiteral("2.0"));
    QLineEdit widthScale(QStringLiteral("1.0"));
    const double textScaleValue = 2.0;
    // Differs from the "1.0" in the box, which shows that currentScale() returns this number and
    // does not read the text.
    const double widthScaleValue = 1.5;
    SettingsControls controls(
        { &ports, &models, &commentFile, &textScale, &widthScale, textScaleValue, widthScaleValue });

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
    EXPECT_EQ(controls.selectedEntry(List::Models), -1);
    controls.selectEntry(List::Ports, 1);
    EXPECT_EQ(ports.currentText(), "COM3.");
    controls.selectEntry(List::Ports, -1);
    EXPECT_EQ(controls.selectedEntry(List::Ports), -1);
}

// Two ends of a pseudo-terminal pair made by socat, as serial devices.
class PtyPair {
public:
    // Starts socat and waits until both links appear, at most 250 times 20 ms, about five seconds.
    // If socat cannot be started the wait runs out and ready() returns false, so ready() has to be
    // checked before the devices are used.
    explicit PtyPair(const QString &folder)
        : first(folder + QStringLiteral("/ttyA"))
        , second(folder + QStringLiteral("/ttyB"))
    {
        socat_.start(QStringLiteral("socat"),
            { QStringLiteral("pty,raw,echo=0,link=") + first,
                QStringLiteral("pty,raw,echo=0,link=") + second });
        for (int i = 0; i < 250 && !(QFileInfo::exists(first) && QFileInfo::exists(second)); ++i)
            QThread::msleep(20);
    }
    ~PtyPair()
    {
        // Waited for, so that the process has ended before its QProcess is destroyed.
        socat_.kill();
        socat_.waitForFinished();
    }
    bool ready() const { return QFileInfo::exists(first) && QFileInfo::exists(second); }

    const QString first;
    const QString second;

private:
    QProcess socat_;
};

class SettingsOfTheWindow : public SettingsTest {
protected:
    std::unique_ptr<TForm4> createWindow() { return std::make_unique<TForm4>(plc_, dialogs_, path()); }

    // Members of the fixture, so both outlive the windows a test creates. A window still reports
    // errors to the dialogs while it is being destroyed.
    SimulatedPlc plc_;
    test::RecordingDialogs dialogs_;
};

TEST_F(SettingsOfTheWindow, ChoicesOfOneRunComeBackInTheNext)
{
    const PtyPair ptys(dir_.path());
    ASSERT_TRUE(ptys.ready());
    // COM4 names a device that does not exist and is left out of the list, which makes COM3 entry
    // 1.
    const QByteArray ports
        = "[Ports]\nCOM1=" + ptys.first.toUtf8() + "\nCOM3=" + ptys.second.toUtf8() + "\nCOM4=/nonexistent\n";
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
    // Destroying the window writes the settings, so this has to come before the file is read and
    // the second window is created.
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
    // 250 at scale 1.0 times 1.5 is 375: the stored scale is applied to the column, not just shown
    // in the box.
    EXPECT_EQ(second->StringGrid2->horizontalHeader()->sectionSize(1), 375);
    second.reset();
    EXPECT_TRUE(dialogs_.nothingShown()) << dialogs_.errors.join(u'\n').toStdString();
}

// The text "abc" is shown and written back as it stands, while the scale in force stays 2.0. Both
// indexes lie outside their lists, 5 with no ports and 8 with models up to 7, so -1 is selected,
// and at the end -1 replaces the stored numbers.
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
        // The file may not grow beyond its present size, so the write during the window's
        // destruction fails at its first key. The error ends in a dialog instead of leaving the
        // destructor as an exception.
        const test::FileSizeLimit fullDisk(rlim_t(ports.size()));
        window.reset();
    }
    EXPECT_EQ(dialogs_.errors, QStringList { path() + QStringLiteral(" に書き込めません.") });
    EXPECT_EQ(readBytes(path()), ports);
}

} // namespace
} // namespace orvanel
