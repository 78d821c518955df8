/*
 * Runs Settings against a real ini file in a temporary folder and a fake window that merely stores
 * what it is given. Reading carries values from the file into the window's lists and text boxes;
 * writing carries the window's state back. The tests compare the fields of the fake and the exact
 * bytes of the file, so line ends, key order and spelling all count.
 */
#include "core/Errors.h"
#include "core/Scales.h"
#include "core/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TempFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using List = SettingsView::List;
using Field = SettingsView::Field;

using test::readBytes;
using test::writeBytes;

// The window as the settings see it right after creation: lists without a selection,
// the scale boxes at "2.0" and "1.0".
struct FakeWindow : SettingsView {
    // The number of ports varies from test to test, while the model list has 8 entries throughout,
    // making 7 its last valid index.
    explicit FakeWindow(int ports = 3)
        : counts { ports, 8 }
    {
    }

    int entryCount(List list) const override { return counts[int(list)]; }
    int selectedEntry(List list) const override { return selected[int(list)]; }
    void selectEntry(List list, int index) override { selected[int(list)] = index; }
    QString text(Field field) const override { return texts[int(field)]; }
    void setText(Field field, const QString &text) override { texts[int(field)] = text; }
    // Fixed values that don't follow setText(), in line with the two boxes' starting texts.
    double currentScale(Field field) const override { return field == Field::WidthScale ? 1.0 : 2.0; }

    // These arrays are indexed by the enum values: ports come first, then models; the texts are
    // comment file, text scale, width scale.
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
    // The expected text comes from scaleText() and not from a literal, and it replaces the "2.0"
    // the box started with.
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
    // The missing selection is stored as -1. Were the key left out, the next start would take the
    // default index 0.
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("COM"), QStringLiteral("PortIndex"), {}), "-1");

    // Two ports are there now, yet the stored -1 still means no selection.
    FakeWindow next(2);
    settings.read(next);
    EXPECT_EQ(next.selected[int(List::Ports)], -1);
}

struct IndexCase {
    const char *portIndex;
    int portCount;
    const char *plcIndex;
    int expectedPort;
    int expectedModel;
};

// SettingsTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StoredIndexes : public SettingsTest, public ::testing::WithParamInterface<IndexCase> { };

TEST_P(StoredIndexes, SelectOnlyWithinTheList)
{
    const IndexCase &c = GetParam();
    writeBytes(
        path(), QByteArray("[COM]\nPortIndex=") + c.portIndex + "\n[ORVANEL]\nPLCIndex=" + c.plcIndex + "\n");
    FakeWindow window(c.portCount);
    // A fresh Settings object reads the file, as at a program start.
    Settings(path()).read(window);
    EXPECT_EQ(window.selected[int(List::Ports)], c.expectedPort);
    EXPECT_EQ(window.selected[int(List::Models)], c.expectedModel);
}

// An index must be below the entry count: with 3 ports "2" is selected, "3" gives -1, and with 8
// models "7" is selected but "8" is not. A number out of range selects nothing, whereas text that
// is no number, such as "one" or "7x", counts as 0. "$7" is read as 7, and blanks around a number
// are ignored. With no ports even index 0 selects nothing.
INSTANTIATE_TEST_SUITE_P(Cases, StoredIndexes,
    ::testing::Values(IndexCase { "2", 3, "7", 2, 7 }, IndexCase { "3", 3, "8", -1, -1 },
        IndexCase { "99", 3, "-1", -1, -1 }, IndexCase { "0", 0, "0", -1, 0 },
        IndexCase { "-5", 3, "$7", -1, 7 }, IndexCase { "one", 3, "7x", 0, 0 },
        IndexCase { "", 3, " 1 ", 0, 1 }));

TEST_F(SettingsTest, WritingKeepsAHandEditedFileLineForLine)
{
    // Section and key names differ in case from those the program writes, there are blanks around
    // one equals sign, the lines end in CRLF, and [Ports] and [PLC] are not among the sections
    // written by Settings.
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
    // The text goes into the box as it stands, even though it is no number, so that writing can
    // put the same text back.
    EXPECT_EQ(window.texts[int(Field::TextScale)], "abc");
    EXPECT_EQ(window.texts[int(Field::WidthScale)], "1.0");
    // Index 5 is beyond the 3 ports.
    EXPECT_EQ(window.selected[int(List::Ports)], -1);

    window.selected[int(List::Ports)] = 1;
    // Only the PortIndex line changes, in place under [com]. Unchanged values keep their line as
    // typed, including "widthscale = 1.0", and the sections not found are appended with the file's
    // own CRLF.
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

// The five keys are written in one rewrite of the file: all of them, or none.
TEST_F(SettingsTest, AFileThatCannotBeWrittenKeepsWhatItHeld)
{
    const QByteArray before = "[COM]\nPortIndex=1\n";
    writeBytes(path(), before);
    Settings settings(path());
    FakeWindow window;
    window.selected[int(List::Ports)] = 2;
    window.selected[int(List::Models)] = 7;
    try {
        // The file holds 18 bytes, so the limit is 38. A changed PortIndex alone would fit, but
        // not all five keys: writing them one by one would leave some of the new values behind.
        const test::FileSizeLimit fullDisk(rlim_t(before.size() + 20));
        settings.write(window);
        ADD_FAILURE() << "the write succeeded";
    } catch (const SettingsWriteError &error) {
        EXPECT_EQ(error.message(), path() + QStringLiteral(" に書き込めません: File too large"));
    }
    EXPECT_EQ(readBytes(path()), before);
}

} // namespace
} // namespace orvanel
