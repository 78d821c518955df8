/*
 * Checks how command line arguments become run options, an exit status and printed text, and how
 * the built program acts on them. Parsing is tested in this process through read(), which catches
 * both output streams as strings. Behaviour that depends on the environment or the exit code is
 * tested by starting the program at ORVANEL_PATH with an adjusted environment. The last test
 * carries parsed options on into a PLC link and a window, to see what reaches the settings file.
 * Files are made in temporary folders that vanish with each test.
 */
#include "app/CommandLine.h"
#include "core/IniFile.h"
#include "history/CheckJournal.h"
#include "plc/SimulatedPlc.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using ::testing::HasSubstr;

// One parse with everything it printed, so that a test can check the outcome and both streams
// together.
struct ReadLine {
    CommandLine result;
    QString out;
    QString err;
};

// Parses the arguments as a started program would get them: the program's name goes in front,
// because the first element is not an option. The streams write into the strings of the returned
// value, so nothing reaches the test's own output.
ReadLine read(const QStringList &arguments)
{
    ReadLine line;
    QTextStream out(&line.out);
    QTextStream err(&line.err);
    line.result = readCommandLine(QStringList { QStringLiteral("orvanel") } + arguments, out, err);
    return line;
}

// Options that are present mean that the run goes on. An absent log, PLC link or settings file is
// the state that leaves the choice to the stored settings, so none of them may get a default here.
TEST(CommandLine, WithoutArgumentsTheWindowRunsQuietlyOnTheSettingsChoices)
{
    const ReadLine line = read({});
    ASSERT_TRUE(line.result.options);
    EXPECT_FALSE(line.result.options->log);
    EXPECT_FALSE(line.result.options->plc);
    EXPECT_TRUE(line.result.options->settingsFile.isEmpty());
    EXPECT_TRUE(line.out.isEmpty());
    EXPECT_TRUE(line.err.isEmpty());
}

TEST(CommandLine, LogTurnsLoggingOn)
{
    const ReadLine line = read({ QStringLiteral("--log") });
    ASSERT_TRUE(line.result.options);
    EXPECT_TRUE(line.result.options->log);
}

TEST(CommandLine, HelpAndVersionPrintAndEndTheRunWithZero)
{
    // Help leaves the options empty just as an error does; only the status, 0 against 2, tells the
    // two apart.
    const ReadLine help = read({ QStringLiteral("--help") });
    EXPECT_FALSE(help.result.options);
    EXPECT_EQ(help.result.exitStatus, 0);
    for (const char *option : { "--log", "--plc", "--plc-serial", "--settings" })
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;

    const ReadLine version = read({ QStringLiteral("--version") });
    EXPECT_FALSE(version.result.options);
    EXPECT_EQ(version.result.exitStatus, 0);
    EXPECT_FALSE(version.out.isEmpty());
}

// The text is an optional value: its absence means a window, while its presence, even as an empty
// string, means speech.
TEST(CommandLine, SayTakesTheTextAndWavTheFile)
{
    const ReadLine window = read({});
    ASSERT_TRUE(window.result.options);
    EXPECT_FALSE(window.result.options->say) << "without --say the window opens";

    const ReadLine say = read({ QStringLiteral("--say"), QStringLiteral("搬送ＣＶ起動") });
    ASSERT_TRUE(say.result.options);
    EXPECT_EQ(say.result.options->say, QStringLiteral("搬送ＣＶ起動"));
    EXPECT_TRUE(say.result.options->wavFile.isEmpty());

    // An empty text still counts as given, since an optional without a value would not compare
    // equal to QString(). The case also covers the form with "=" and the file named before the
    // text.
    const ReadLine wav = read({ QStringLiteral("--wav=out.wav"), QStringLiteral("--say"), QString() });
    ASSERT_TRUE(wav.result.options);
    EXPECT_EQ(wav.result.options->say, QString());
    EXPECT_EQ(wav.result.options->wavFile, QStringLiteral("out.wav"));

    const ReadLine help = read({ QStringLiteral("--help") });
    EXPECT_TRUE(help.out.contains(QStringLiteral("--say <text>"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--wav <file>"))) << help.out.toStdString();
}

// A sound file has no meaning without a text to speak, so the combination is refused instead of
// opening the window and ignoring the file.
TEST(CommandLine, WavWithoutSayEndsWithTwoAndAReason)
{
    const ReadLine line = read({ QStringLiteral("--wav"), QStringLiteral("out.wav") });
    EXPECT_FALSE(line.result.options);
    EXPECT_EQ(line.result.exitStatus, 2);
    EXPECT_TRUE(line.err.startsWith(QStringLiteral("--wav needs --say."))) << line.err.toStdString();
}

TEST(CommandLine, VersionNamesTheLicence)
{
    const ReadLine version = read({ QStringLiteral("--version") });
    EXPECT_TRUE(version.out.contains(QStringLiteral("License GPL-3.0-or-later")))
        << version.out.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("NO WARRANTY")));
}

// A row of the table below. Kind decides how the last two fields are read: host and port for
// Ethernet, device and baud rate for Serial, and neither for the simulator.
struct PlcCase {
    QStringList arguments;
    PlcLinkChoice::Kind kind;
    QString hostOrDevice;
    int portOrBaud;
};

TEST(CommandLine, PlcOptionsChooseTheLinkForTheRun)
{
    using Kind = PlcLinkChoice::Kind;
    // A device path with colons of its own. What follows the last one, "1.0-port0", is no number,
    // so the whole text has to stay the device and the baud rate falls back to 9600.
    const QString byPath = QStringLiteral("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
    // A port or baud rate is split off only where it is clear. "[fd00::10]:8502" gives host
    // fd00::10 and port 8502, while the bare "fd00::10" is all address and gets the default port
    // 8501. A serial device without a rate gets 9600.
    for (const PlcCase &c : {
             PlcCase { { "--plc", "simulator" }, Kind::Simulator, {}, 0 },
             PlcCase { { "--plc", "192.168.0.10" }, Kind::Ethernet, "192.168.0.10", 8501 },
             PlcCase { { "--plc", "plc-1.local:9000" }, Kind::Ethernet, "plc-1.local", 9000 },
             PlcCase { { "--plc", "[fd00::10]:8502" }, Kind::Ethernet, "fd00::10", 8502 },
             PlcCase { { "--plc", "fd00::10" }, Kind::Ethernet, "fd00::10", 8501 },
             PlcCase { { "--plc-serial", "/dev/ttyUSB0" }, Kind::Serial, "/dev/ttyUSB0", 9600 },
             PlcCase { { "--plc-serial", "/dev/ttyUSB0:115200" }, Kind::Serial, "/dev/ttyUSB0", 115200 },
             PlcCase { { "--plc-serial", "COM3:19200" }, Kind::Serial, "COM3", 19200 },
             PlcCase { { "--plc-serial", byPath }, Kind::Serial, byPath, 9600 },
         }) {
        const ReadLine line = read(c.arguments);
        ASSERT_TRUE(line.result.options) << line.err.toStdString();
        // Asserted because the next line dereferences it; a missing link ends the test with the
        // arguments in the message.
        ASSERT_TRUE(line.result.options->plc) << c.arguments.join(' ').toStdString();
        const PlcLinkChoice &choice = *line.result.options->plc;
        EXPECT_EQ(choice.kind, c.kind) << c.arguments.join(' ').toStdString();
        if (c.kind == Kind::Ethernet) {
            EXPECT_EQ(choice.host, c.hostOrDevice);
            EXPECT_EQ(choice.port, c.portOrBaud);
        } else if (c.kind == Kind::Serial) {
            EXPECT_EQ(choice.serial.device, c.hostOrDevice);
            EXPECT_EQ(choice.serial.baud, c.portOrBaud);
            // The arguments carry no parity, so every serial row must come out with even parity.
            EXPECT_EQ(choice.serial.parity, SerialLine::Parity::Even);
        }
    }
}

// Reconnecting has to be asked for: without the option the flag stays false.
TEST(CommandLine, ReconnectTriesAFailedLinkAgainForTheRun)
{
    EXPECT_FALSE(read({}).result.options->reconnect);
    const ReadLine line = read({ QStringLiteral("--reconnect") });
    ASSERT_TRUE(line.result.options);
    EXPECT_TRUE(line.result.options->reconnect);
    EXPECT_THAT(read({ QStringLiteral("--help") }).out.toStdString(), HasSubstr("--reconnect"));
}

TEST(CommandLine, SettingsNamesTheFileForEveryReadAndWrite)
{
    QTemporaryDir dir;
    // The file does not exist yet, only its folder does, and that must be enough for the option to
    // be accepted.
    const ReadLine line = read({ QStringLiteral("--settings"), dir.filePath(QStringLiteral("site-a.ini")) });
    ASSERT_TRUE(line.result.options) << line.err.toStdString();
    EXPECT_EQ(line.result.options->settingsFile, dir.filePath(QStringLiteral("site-a.ini")));
    // The parsed name must also arrive in the location that the settings are read from and written
    // to, not just in the options.
    EXPECT_EQ(settingsLocation(*line.result.options).path(), dir.filePath(QStringLiteral("site-a.ini")));
}

TEST(CommandLine, WhatTheProgramDoesNotKnowOrCannotUseEndsWithTwoAndAReason)
{
    QTemporaryDir dir;
    // Each row pairs arguments with a piece of the expected message, which quotes the offending
    // value where there is one. The ports 0 and 70000 lie outside 1 to 65535, and "plc1:" has a
    // colon with no port behind it. The two link options exclude each other, and a settings path
    // must be a file in an existing folder.
    const QList<std::pair<QStringList, const char *>> cases {
        { { "--bogus" }, "bogus" },
        { { "file.csv" }, "file.csv" },
        { { "--plc", "plc1:0" }, "--plc: port \"0\"" },
        { { "--plc", "plc1:70000" }, "--plc: port \"70000\"" },
        { { "--plc", "plc1:" }, "--plc: port \"\"" },
        { { "--plc", "" }, "--plc" },
        { { "--plc", "plc 1" }, "--plc: \"plc 1\"" },
        { { "--plc", "[fd00::10]x" }, "--plc: \"[fd00::10]x\"" },
        { { "--plc-serial", "/dev/ttyUSB0:4800" }, "--plc-serial: baud rate 4800" },
        { { "--plc-serial", "ttyUSB0" }, "--plc-serial: \"ttyUSB0\"" },
        { { "--plc-serial", "" }, "--plc-serial" },
        { { "--plc", "simulator", "--plc-serial", "COM1" }, "--plc and --plc-serial" },
        { { "--settings", dir.path() }, "--settings" },
        { { "--settings", "/nonexistent-folder/orvanel.ini" }, "--settings: the folder /nonexistent-folder" },
    };
    for (const auto &[arguments, reason] : cases) {
        const ReadLine line = read(arguments);
        EXPECT_FALSE(line.result.options) << arguments.join(' ').toStdString();
        EXPECT_EQ(line.result.exitStatus, 2) << arguments.join(' ').toStdString();
        EXPECT_THAT(line.err.toStdString(), HasSubstr(reason));
        // The reason goes to the error stream alone, so a caller that captures standard output
        // gets nothing from a failed run.
        EXPECT_TRUE(line.out.isEmpty());
    }
}

// A port alone listens on every address; an address in front narrows that to one interface. Port 0
// is accepted here, unlike for --plc, because a listening socket takes it as a request for any
// free port.
TEST(CommandLine, ServeTakesAPortAndAnOptionalAddress)
{
    EXPECT_FALSE(read({}).result.options->serve);
    const ReadLine port = read({ QStringLiteral("--serve"), QStringLiteral("8080") });
    ASSERT_TRUE(port.result.options);
    // The parentheses around the braces are needed: without them the macro would take the comma
    // between address and port as one between its own arguments.
    EXPECT_EQ(port.result.options->serve, (ServeAddress { QHostAddress(QHostAddress::Any), 8080 }));
    const ReadLine address = read({ QStringLiteral("--serve=127.0.0.1:0") });
    ASSERT_TRUE(address.result.options);
    EXPECT_EQ(address.result.options->serve, (ServeAddress { QHostAddress(QHostAddress::LocalHost), 0 }));
}

TEST(CommandLine, AServeAddressThatIsNoneEndsWithTwoAndAReason)
{
    // "http" is no port number, and "plant-pc:80" has a valid port but a host name where a numeric
    // address is expected.
    for (const QString &value : { QStringLiteral("http"), QStringLiteral("plant-pc:80") }) {
        const ReadLine line = read({ QStringLiteral("--serve"), value });
        EXPECT_FALSE(line.result.options);
        EXPECT_EQ(line.result.exitStatus, 2);
        EXPECT_TRUE(line.err.contains(value)) << line.err.toStdString();
    }
    EXPECT_EQ(read({ QStringLiteral("--serve") }).result.exitStatus, 2) << "the value is missing";
}

// The columns a line takes in a terminal: two for a wide character.
int columnsOf(const QString &line)
{
    // Counts UTF-16 units, with two columns for each one from U+1100 up: "PLCの" takes 3 + 2 = 5.
    int columns = 0;
    for (const QChar c : line)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return columns;
}

// Starts the real program for its help text, because the language is taken from the environment of
// a process. LANGUAGE, LC_ALL and LC_MESSAGES all take precedence over LANG, so they are removed
// first; otherwise the settings of the machine running the tests would decide the result.
QString helpUnder(const QString &language)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : { "LANGUAGE", "LC_ALL", "LC_MESSAGES" })
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("LANG"), language);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ORVANEL_PATH), { QStringLiteral("--help") });
    // An EXPECT, since the ASSERT macros return without a value and so cannot stand in a function
    // that returns a string.
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    return QString::fromUtf8(program.readAllStandardOutput());
}

// --help speaks the environment's language: Japanese under a Japanese locale, whole
// sentences within 80 columns; English otherwise.
TEST(CommandLine, HelpFollowsTheLanguageOfTheEnvironment)
{
    const QString japanese = helpUnder(QStringLiteral("ja_JP.UTF-8"));
    for (const char *text : { "このヘルプを表示します。", "標準エラー出力に記録します。",
             "開始で取っておいたチェックなど)。", "KV シリーズ PLC のリレー 160 点を監視し" }) {
        EXPECT_TRUE(japanese.contains(QString::fromUtf8(text))) << text;
    }
    // The English wording must be gone as well, which catches help that is only partly translated.
    EXPECT_FALSE(japanese.contains(u"Log PLC"));
    for (const QString &line : japanese.split(u'\n'))
        EXPECT_LE(columnsOf(line), 80) << line.toStdString();

    // "C" stands for an environment without a language, which must fall back to English just as an
    // English locale gives it.
    for (const QString &language : { QStringLiteral("C"), QStringLiteral("en_US.UTF-8") }) {
        const QString english = helpUnder(language);
        EXPECT_TRUE(english.contains(u"Log PLC, serial-line, speech")) << language.toStdString();
        EXPECT_FALSE(english.contains(u"このヘルプ")) << language.toStdString();
    }
}

// The program itself: a bad value ends it before any window is made, even without a display.
TEST(CommandLine, TheProgramEndsABadValueWithTwoAndNoWindow)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With the xcb platform demanded and no display to connect to, creating the GUI application
    // would abort the process. A clean exit therefore shows that the value was refused before that
    // point.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(
        QStringLiteral(ORVANEL_PATH), { QStringLiteral("--plc-serial"), QStringLiteral("/dev/ttyS0:1234") });
    ASSERT_TRUE(program.waitForFinished(10000));
    // Checked along with the code, because an exit code says nothing after a crash.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_THAT(program.readAllStandardError().toStdString(), HasSubstr("--plc-serial: baud rate 1234"));
}

TEST(CommandLine, CheckSheetNeedsCommentsAWritablePlaceAndAKnownExtension)
{
    QTemporaryDir dir;
    const QString comments = dir.filePath(QStringLiteral("io.csv"));
    test::writeBytes(comments, "0500,motor\r\n");
    // The extension in capitals must count as .pdf. The sheet itself need not exist yet, only its
    // folder, whereas the comments file must be there.
    const ReadLine good = read({ "--check-sheet", dir.filePath("sheet.PDF"), "--comments", comments });
    ASSERT_TRUE(good.result.options);
    EXPECT_EQ(good.result.options->checkSheet, dir.filePath("sheet.PDF"));
    EXPECT_EQ(good.result.options->comments, comments);

    // The first three rows break the rule that a sheet has exactly one source: none, a source
    // without a sheet, and both at once. The others have a valid combination but an unsupported
    // extension, a missing folder or a missing comments file.
    const struct {
        QStringList arguments;
        const char *reason;
    } bad[] {
        { { "--check-sheet", dir.filePath("sheet.xlsx") }, "goes with either --comments or --check" },
        { { "--comments", comments }, "goes with either --comments or --check" },
        { { "--check-sheet", dir.filePath("sheet.xlsx"), "--comments", comments, "--check", comments },
            "goes with either --comments or --check" },
        { { "--check-sheet", dir.filePath("sheet.ods"), "--comments", comments },
            "neither in .xlsx nor in .pdf" },
        { { "--check-sheet", dir.filePath("no/sheet.pdf"), "--comments", comments }, "does not exist" },
        { { "--check-sheet", dir.filePath("sheet.pdf"), "--comments", dir.filePath("none.csv") },
            "--comments:" },
    };
    for (const auto &[arguments, reason] : bad) {
        const ReadLine line = read(arguments);
        EXPECT_FALSE(line.result.options);
        EXPECT_EQ(line.result.exitStatus, 2) << arguments.join(' ').toStdString();
        EXPECT_THAT(line.err.toStdString(), HasSubstr(reason));
    }
}

TEST(CommandLine, ImportNamesAListForTheWindowToImport)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("io.xlsx"));
    // Two bytes are no readable workbook, yet the options are accepted: parsing the command line
    // does not look into the list, which is left to the import in the window.
    test::writeBytes(list, "PK");
    const ReadLine good = read({ "--import", list });
    ASSERT_TRUE(good.result.options);
    EXPECT_EQ(good.result.options->importList, list);
    EXPECT_TRUE(read({}).result.options->importList.isEmpty());
    // A list that does not exist is refused, and so is an import together with --say, which opens
    // no window to import into.
    for (const QStringList &arguments : { QStringList { "--import", dir.filePath("none.xlsx") },
             QStringList { "--import", list, "--say", "搬送" } }) {
        const ReadLine line = read(arguments);
        EXPECT_EQ(line.result.exitStatus, 2) << arguments.join(' ').toStdString();
        EXPECT_THAT(line.err.toStdString(), HasSubstr("--import"));
    }
}

// The program itself writes the sheet with no display at all, and ends a bad path with 2.
TEST(CommandLine, TheProgramWritesTheCheckSheetWithoutADisplay)
{
    QTemporaryDir dir;
    const QString comments = dir.filePath(QStringLiteral("io.csv"));
    test::writeBytes(comments, "0500,\x94\xf1\x8f\xed\x92\xe2\x8e\x7e\r\n"); // 非常停止 in code page 932
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Points the program's data folder into the temporary one, so the run neither finds nor
    // changes the data of the user running the tests.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    // Runs the program once for a sheet and returns its exit code and error text. Without a source
    // of its own, the run uses the comments file written above.
    const auto run = [&](const QString &sheet, const QStringList &source = {}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORVANEL_PATH),
            QStringList { "--check-sheet", sheet }
                + (source.isEmpty() ? QStringList { "--comments", comments } : source));
        EXPECT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        return std::pair { program.exitCode(), program.readAllStandardError() };
    };
    for (const char *name : { "sheet.xlsx", "sheet.pdf" }) {
        EXPECT_EQ(run(dir.filePath(name)).first, 0) << name;
        // The exit code alone would not show that a sheet was written; the size rules out a
        // missing or nearly empty file.
        EXPECT_GT(QFileInfo(dir.filePath(name)).size(), 1000) << name;
    }
    const auto [status, error] = run(dir.filePath("sheet.txt"));
    EXPECT_EQ(status, 2);
    EXPECT_THAT(error.toStdString(), HasSubstr("neither in .xlsx nor in .pdf"));
    // A missing folder is a fault of the command line, so it gives 2 and not the 1 of a failed
    // run.
    EXPECT_EQ(run(QStringLiteral("/nonexistent/sheet.pdf")).first, 2);

    // A check set aside is read from its own file.
    CheckState old;
    old.started = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).toMSecsSinceEpoch();
    old.setList(std::vector<ListedDevice> { { 500, QStringLiteral("旧リスト") } }, old.started);
    const QString checkFile = dir.filePath(QStringLiteral("old.check"));
    // A check file is its fixed start followed by records; a single state record is enough to make
    // a sheet from.
    test::writeBytes(checkFile, checkFileStart() + stateRecord(old));
    EXPECT_EQ(run(dir.filePath("old.pdf"), { "--check", checkFile }).first, 0);
    EXPECT_GT(QFileInfo(dir.filePath("old.pdf")).size(), 1000);
    test::writeBytes(checkFile, "not a check");
    const auto [damagedStatus, damagedError] = run(dir.filePath("old.pdf"), { "--check", checkFile });
    // Status 1, not 2: the arguments are in order and the file exists, and only reading its
    // content fails.
    EXPECT_EQ(damagedStatus, 1);
    EXPECT_THAT(damagedError.toStdString(), HasSubstr("チェックの記録ではありません"));
}

// A choice on the command line lasts for the run: the window writes its settings at the end
// and leaves the section "PLC" as it was.
TEST(CommandLine, APlcChoiceForTheRunLeavesThePlcSectionOfTheSettingsUntouched)
{
    QTemporaryDir dir;
    const QString settingsPath = dir.filePath(QStringLiteral("orvanel.ini"));
    // The section names a real link on purpose. If the simulator chosen for the run were written
    // back, or the section rewritten in another form, these bytes would change.
    const QByteArray plcSection = "[PLC]\nLink=hostlink\nHost=192.0.2.7\nPort=8501\n";
    test::writeBytes(settingsPath, plcSection + "[Ports]\nCOM1=/nonexistent/orvanel-port\n");
    const ReadLine line = read(
        { QStringLiteral("--plc"), QStringLiteral("simulator"), QStringLiteral("--settings"), settingsPath });
    ASSERT_TRUE(line.result.options);
    const RunOptions &options = *line.result.options;

    const std::unique_ptr<PlcAccess> plc = createRunPlc(options, IniFile(settingsPath));
    // The file asks for hostlink, so getting the simulator shows that the command line wins over
    // the settings.
    EXPECT_NE(dynamic_cast<SimulatedPlc *>(plc.get()), nullptr);
    {
        // The inner block ends the window before the file is read, since the settings are written
        // when it closes. The dialogs are declared first and so outlive the window that uses them.
        test::RecordingDialogs dialogs;
        test::TestWindow form(*plc, dialogs, settingsLocation(options));
        form.ui.modelList->setCurrentIndex(2);
    }
    const QByteArray written = test::readBytes(settingsPath);
    // Compared byte for byte, and at the start of the file, so the section must keep its order and
    // place too.
    EXPECT_TRUE(written.startsWith(plcSection)) << written.toStdString();
    // Shows that the window really wrote its settings; without this, a file never touched would
    // pass the check above.
    EXPECT_TRUE(written.contains("PLCIndex=2")) << written.toStdString();
}

} // namespace
} // namespace orvanel
