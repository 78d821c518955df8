/*
 * Turns the program's arguments into RunOptions, or into an exit status when the run ends at once.
 * readCommandLine sets up the parser from Options, deals with syntax errors, help and version
 * itself, and leaves the rest to runOptions. That checks which options go together and passes each
 * value to a helper that validates it; a helper refuses by throwing UsageError, which
 * readCommandLine prints and turns into status 2. The functions at the end apply the finished
 * RunOptions, falling back on the settings where the command line made no choice.
 */
#include "app/CommandLine.h"

#include "core/Errors.h"
#include "core/IniFile.h"
#include "core/Logging.h"
#include "history/CheckSheet.h"
#include "ui/QtTranslations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>
#include <QTranslator>

namespace orvanel {

namespace {

// Exit status for arguments that cannot be used; help and version end with 0.
constexpr int kUsageError = 2;

// A value the program cannot use; the text says why.
struct UsageError {
    // Names the option concerned, because readCommandLine prints the text with nothing in front of
    // it.
    QString reason;
};

QString versionText()
{
    // The two-argument arg fills both places in one pass, so a percent sign inside the name is not
    // taken for a place marker.
    return QStringLiteral("%1 %2\n"
                          "License GPL-3.0-or-later: GNU GPL version 3 or later "
                          "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
}

// False for empty text, and for signs and blanks, which toInt alone would let through ("+80", "
// 80").
bool isDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

std::uint16_t portOfText(const QString &text)
{
    // At most five digits keep toInt far from overflow; everything else becomes 0, which the range
    // check refuses. So "8501" passes, while "99999", "" and "008501" (six characters) do not.
    const int port = isDigits(text) && text.size() <= 5 ? text.toInt() : 0;
    if (port < 1 || port > 65535)
        throw UsageError { QStringLiteral("--plc: port \"%1\" is not 1 to 65535").arg(text) };
    return static_cast<std::uint16_t>(port);
}

// HOST or HOST:PORT; an IPv6 address with a port goes in brackets ([fd00::10]:8501).
PlcLinkChoice ethernetChoice(const QString &text)
{
    PlcLinkChoice choice;
    choice.kind = PlcLinkChoice::Kind::Ethernet;
    QString host = text;
    // The brackets separate the colons of an IPv6 address from the one before the port:
    // "[fd00::10]:8501" gives host "fd00::10" and port 8501. Without a port after the bracket,
    // choice.port keeps its default.
    if (text.startsWith(u'[') && text.contains(u']')) {
        const qsizetype close = text.indexOf(u']');
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            // Text after the bracket must be a port; "[fd00::10]8501" is refused instead of
            // dropping the tail.
            if (!rest.startsWith(u':'))
                throw UsageError { QStringLiteral("--plc: \"%1\" is not HOST[:PORT]").arg(text) };
            choice.port = portOfText(rest.mid(1));
        }
    } else if (text.count(u':') == 1) {
        host = text.section(u':', 0, 0);
        choice.port = portOfText(text.section(u':', 1));
    }
    // Dotted IPv4 addresses pass this pattern too. It has no colon, so a host with colons gets
    // through only as a valid IPv6 address, and an empty host, as in ":8501", is refused.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    const bool isIpv6 = host.contains(u':') && QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
    if (!isIpv6 && !hostName.match(host).hasMatch())
        throw UsageError {
            QStringLiteral("--plc: \"%1\" is neither \"simulator\" nor a host name or address").arg(text)
        };
    choice.host = host;
    return choice;
}

PlcLinkChoice plcChoice(const QString &text)
{
    // The default PlcLinkChoice stands for the simulator. Once assigned to run.plc it still counts
    // as a choice, so createRunPlc does not turn to the settings.
    if (text == u"simulator")
        return {};
    return ethernetChoice(text);
}

// DEVICE or DEVICE:BAUD: a digits-only part after the last colon is the baud rate (device
// paths such as /dev/serial/by-path/... hold colons of their own).
PlcLinkChoice serialChoice(const QString &text)
{
    PlcLinkChoice choice;
    choice.kind = PlcLinkChoice::Kind::Serial;
    QString device = text;
    const qsizetype colon = text.lastIndexOf(u':');
    // "/dev/ttyUSB0:19200" splits into the device and 19200. In
    // "/dev/serial/by-path/pci-0:1.0-port0" the part after the last colon is not all digits, so
    // the whole text stays the device and the baud rate keeps its default.
    if (colon >= 0 && isDigits(text.mid(colon + 1))) {
        device = text.left(colon);
        const std::optional<std::int32_t> baud = serialBaud(text.mid(colon + 1));
        if (!baud)
            throw UsageError { QStringLiteral("--plc-serial: baud rate %1 is not one of %2")
                                   .arg(text.mid(colon + 1), serialBaudList()) };
        choice.serial.baud = *baud;
    }
    static const QRegularExpression portName(
        QStringLiteral("^COM[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
    // Only the form of the name is checked, not whether the device exists. "com3" passes as well
    // as "COM3", and is kept as typed.
    if (!device.startsWith(u'/') && !portName.match(device).hasMatch())
        throw UsageError { QStringLiteral(
            "--plc-serial: \"%1\" is neither a device path (/dev/ttyUSB0) nor a "
            "port name COMn of the settings' [Ports]")
                               .arg(device) };
    choice.serial.device = device;
    return choice;
}

QString settingsFileOf(const QString &text)
{
    const QFileInfo file(text);
    // The file itself need not exist yet, only its folder. The empty text is refused because an
    // empty settingsFile means that the option was not given.
    if (text.isEmpty() || file.isDir())
        throw UsageError { QStringLiteral("--settings: \"%1\" is not a file name").arg(text) };
    if (!file.absoluteDir().exists())
        throw UsageError {
            QStringLiteral("--settings: the folder %1 does not exist").arg(file.absolutePath())
        };
    // An absolute path still names the same file if the working directory changes during the run.
    return file.absoluteFilePath();
}

QString sheetFileOf(const QString &text)
{
    const QFileInfo file(text);
    if (!sheetFormatOf(text))
        throw UsageError {
            QStringLiteral("--check-sheet: \"%1\" ends neither in .xlsx nor in .pdf").arg(text)
        };
    // The leading dot catches a bare ".xlsx" or ".pdf", which has an ending but no name; other
    // names that begin with a dot are refused as well.
    if (file.isDir() || file.fileName().startsWith(u'.'))
        throw UsageError { QStringLiteral("--check-sheet: \"%1\" is not a file name").arg(text) };
    // Checked before any work starts, so a sheet that has nowhere to go is reported as a usage
    // error.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw UsageError { QStringLiteral("--check-sheet: the folder %1 does not exist or cannot be written")
                               .arg(file.absolutePath()) };
    return file.absoluteFilePath();
}

// A file to read: a comment file, a check file or an I/O list to import.
QString readableFileOf(const QString &option, const QString &text)
{
    // option comes without its dashes and is used only in the message.
    const QFileInfo file(text);
    if (!file.isFile() || !file.isReadable())
        throw UsageError { QStringLiteral("--%1: \"%2\" is no file that can be read").arg(option, text) };
    return file.absoluteFilePath();
}

// The help speaks the language the user's environment asks for (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, as Qt reads them): Japanese under a Japanese locale, else English.
bool helpInJapanese()
{
    const QStringList languages = QLocale::system().uiLanguages();
    // Only the first language counts, being the one preferred: a list of English, then Japanese
    // gives English help, and so does an empty list.
    return !languages.isEmpty() && QLocale(languages.first()).language() == QLocale::Japanese;
}

// Qt's help lines that its own Japanese catalogue lacks.
class HelpTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    // A QTranslator with no catalogue loaded calls itself empty; this one answers from code, so it
    // must say otherwise to be installed as a working translator.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "no translation here", and Qt goes on to the translators installed
        // earlier. Returning the source text instead would hide their Japanese lines.
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        if (qstrcmp(sourceText, "Displays help on commandline options.") == 0)
            return QStringLiteral("このヘルプを表示します。");
        if (qstrcmp(sourceText, "Displays help including Qt specific options.") == 0)
            return QStringLiteral("Qt のオプションも含めてヘルプを表示します。");
        return {};
    }
};

// Japanese descriptions break their lines themselves, within the 80 columns of a terminal:
// the parser wraps by characters, not by the columns a wide character takes.
struct Options {
    explicit Options(bool japanese)
        : japanese(japanese)
    {
    }

    QString text(const char16_t *english, const char16_t *inJapanese) const
    {
        return QString::fromUtf16(japanese ? inJapanese : english);
    }

    // Must stay declared before the options: members are initialized in this order, and each
    // initializer that calls text() reads this flag.
    bool japanese;
    // An option without a value name is a plain switch; those with one, such as plc below, take a
    // value.
    QCommandLineOption log { QStringLiteral("log"),
        text(u"Log PLC, serial-line, speech, settings, dialog and phone-view events to standard error.",
            u"PLC、シリアル回線、音声、設定、ダイアログ、\n"
            u"スマホ表示のできごとを\n標準エラー出力に記録します。") };
    QCommandLineOption plc { QStringLiteral("plc"),
        text(u"The PLC to watch in this run: \"simulator\" (the built-in one), or HOST[:PORT] for a PLC over "
             u"Ethernet (port 8501 unless given).",
            u"この実行で監視する PLC:\n\"simulator\" (内蔵の模擬 PLC)、\n"
            u"または Ethernet の PLC の HOST[:PORT]\n(ポートを書かなければ 8501)。"),
        QStringLiteral("link") };
    // Both languages hold a %1 for the list of baud rates, the same list that serialChoice names
    // when it refuses one.
    QCommandLineOption plcSerial { QStringLiteral("plc-serial"),
        text(u"The PLC to watch in this run on a serial line: a device path, or a port name COMn of the "
             u"settings' [Ports], and after a colon the baud rate (%1; 9600 unless given). Even parity, 8 "
             u"data bits, 1 stop bit.",
            u"この実行で監視するシリアル回線の PLC:\n"
            u"デバイスのパスか設定の [Ports] のポート名 COMn、\n"
            u"コロンの後にボーレート (書かなければ 9600):\n%1。\n"
            u"偶数パリティ、データ 8 ビット、\nストップ 1 ビット。")
            .arg(serialBaudList()),
        QStringLiteral("device[:baud]") };
    QCommandLineOption reconnect { QStringLiteral("reconnect"),
        text(
            u"Try a failed PLC link (or an OPEN that found no PLC) again every 2 s and go on monitoring once "
            u"it is back, with no click; the record notes the gap. As the settings' [PLC] Reconnect=1.",
            u"切れた PLC との接続と、PLC が\n"
            u"見つからなかった OPEN を 2 秒ごとに試し、\n"
            u"戻ればクリックなしで監視を続けます。\n"
            u"途切れた間は記録に残ります。\n設定の [PLC] Reconnect=1 と同じです。") };
    QCommandLineOption settings { QStringLiteral("settings"),
        text(u"Read and write this settings file instead of the usual one.",
            u"いつもの設定ファイルの代わりに\nこのファイルを読み書きします。"),
        QStringLiteral("file") };
    QCommandLineOption say { QStringLiteral("say"),
        text(u"Speak <text> as the comment of an announcement is spoken, print the text handed to the "
             u"voice and end. No window opens.",
            u"<text> をアナウンスのコメントと\n同じ読み方で話し、\n"
            u"声に渡した読みを表示して終わります。\nウィンドウは開きません。"),
        QStringLiteral("text") };
    QCommandLineOption wav { QStringLiteral("wav"),
        text(u"With --say: write the sound into the WAV file <file> instead of playing it.",
            u"--say と一緒に: 音を鳴らさず\nWAV ファイル <file> に書きます。"),
        QStringLiteral("file") };
    QCommandLineOption serve { QStringLiteral("serve"),
        text(u"Serve the last change and the check to phones on the network, at PORT of every network or "
             u"of ADDRESS only; overrides the settings' [Serve] for this run.",
            u"ネットワークのスマホに最後の変化とチェックを\n"
            u"表示します。すべてのネットワークの PORT、\n"
            u"または ADDRESS の PORT だけで待ち受けます。\n"
            u"この実行では設定の [Serve] より優先します。"),
        QStringLiteral("[ADDRESS:]PORT") };
    QCommandLineOption checkSheet { QStringLiteral("check-sheet"),
        text(u"Write the sign-off sheet of the check of the --comments file into <file> (.xlsx or .pdf) "
             u"and end. No window opens; no display is needed.",
            u"--comments のファイルのチェックの\n"
            u"チェックシートを <file> (.xlsx か .pdf) に\n"
            u"書いて終わります。\nウィンドウは開かず、ディスプレイも要りません。"),
        QStringLiteral("file") };
    QCommandLineOption comments { QStringLiteral("comments"),
        text(u"With --check-sheet: the comment file (the I/O list) whose check the sheet shows.",
            u"--check-sheet と一緒に: チェックシートに載せる\n"
            u"チェックのコメントファイル (I/O リスト)。"),
        QStringLiteral("file") };
    QCommandLineOption importList { QStringLiteral("import"),
        QStringLiteral(
            "Import the I/O list <file> (.xlsx, .ods or .csv) into the comment table and the check "
            "once the window is up, as its button on the comment tab does."),
        QStringLiteral("file") };
    QCommandLineOption check { QStringLiteral("check"),
        text(u"With --check-sheet, instead of --comments: a check file itself, such as a check set aside "
             u"by 新しいチェックを開始.",
            u"--check-sheet と一緒に、--comments の代わりに:\n"
            u"チェックファイルそのもの (新しいチェックを\n開始で取っておいたチェックなど)。"),
        QStringLiteral("file") };
};

// Throws UsageError at the first problem, so a RunOptions that is returned has passed every check
// here. An option not given leaves its field as declared.
RunOptions runOptions(const QCommandLineParser &parser, const Options &options)
{
    RunOptions run;
    run.log = parser.isSet(options.log);
    if (parser.isSet(options.plc) && parser.isSet(options.plcSerial))
        throw UsageError { QStringLiteral("--plc and --plc-serial both choose the PLC; give one of them") };
    if (parser.isSet(options.plc))
        run.plc = plcChoice(parser.value(options.plc));
    if (parser.isSet(options.plcSerial))
        run.plc = serialChoice(parser.value(options.plcSerial));
    run.reconnect = parser.isSet(options.reconnect);
    if (parser.isSet(options.settings))
        run.settingsFile = settingsFileOf(parser.value(options.settings));
    if (parser.isSet(options.wav) && !parser.isSet(options.say))
        throw UsageError { QStringLiteral("--wav needs --say.") };
    // say is an optional, so an empty text after --say still counts as given.
    if (parser.isSet(options.say))
        run.say = parser.value(options.say);
    // Without --wav the parser returns an empty string, as the option has no default value.
    run.wavFile = parser.value(options.wav);
    const int sources = int(parser.isSet(options.comments)) + int(parser.isSet(options.check));
    // Lets through either none of the three options or --check-sheet with exactly one source. With
    // --check-sheet alone, sources is 0 and false differs from true; with --comments alone,
    // sources is 1 and true differs from false; both are refused.
    if (sources > 1 || (sources == 1) != parser.isSet(options.checkSheet))
        throw UsageError { QStringLiteral("--check-sheet goes with either --comments or --check.") };
    if (parser.isSet(options.checkSheet)) {
        run.checkSheet = sheetFileOf(parser.value(options.checkSheet));
        // The test above has made sure that one source is set, so without --comments it must be
        // --check.
        if (parser.isSet(options.comments))
            run.comments = readableFileOf(QStringLiteral("comments"), parser.value(options.comments));
        else
            run.checkFile = readableFileOf(QStringLiteral("check"), parser.value(options.check));
    }
    if (parser.isSet(options.importList)) {
        if (parser.isSet(options.checkSheet) || parser.isSet(options.say))
            throw UsageError { QStringLiteral(
                "--import goes with the window, not with --check-sheet or --say.") };
        run.importList = readableFileOf(QStringLiteral("import"), parser.value(options.importList));
    }
    if (parser.isSet(options.serve)) {
        // readCommandLine catches only UsageError, so a ServeError is turned into one here and
        // gets the option's name in front.
        try {
            run.serve = readServeAddress(parser.value(options.serve));
        } catch (const ServeError &error) {
            throw UsageError { QStringLiteral("--serve: ") + error.message() };
        }
    }
    return run;
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const Options options(helpInJapanese());
    // Qt's own lines of the help (Usage, Options, --help, --version) in Japanese too, while
    // the help is made.
    HelpTranslator helpTranslator;
    // Translators need an application object. The one installed last is asked first, so
    // HelpTranslator answers for its two lines and passes on the rest; as a local object it leaves
    // the application when this function returns.
    if (options.japanese && QCoreApplication::instance()) {
        installJapaneseQtTranslations(*QCoreApplication::instance());
        QCoreApplication::installTranslator(&helpTranslator);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        options.text(u"Watches 160 relays of a KV-series PLC, shows and speaks every change.",
            u"KV シリーズ PLC のリレー 160 点を監視し、変化をすべて表示して読み上げます。"));
    // The translators must be installed before this call, because the parser fetches the
    // description of --help as it adds the option.
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addOptions({ options.log, options.plc, options.plcSerial, options.reconnect, options.settings,
        options.say, options.wav, options.serve, options.checkSheet, options.comments, options.check,
        options.importList });

    // parse only reports, where process would print and end the program itself; that leaves the
    // streams and the exit status to this function.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << '\n' << QStringLiteral("Try --help.\n");
        return { std::nullopt, kUsageError };
    }
    // Stands before the help test, so "--help extra" ends with status 2. A bad value is not looked
    // at until runOptions, so "--help --plc host:0" prints the help and ends with 0.
    if (!parser.positionalArguments().isEmpty()) {
        err << QStringLiteral("Unknown argument: %1\nTry --help.\n")
                   .arg(parser.positionalArguments().first());
        return { std::nullopt, kUsageError };
    }
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        return { std::nullopt, 0 };
    }
    if (parser.isSet(versionOption)) {
        out << versionText();
        return { std::nullopt, 0 };
    }
    try {
        return { runOptions(parser, options), 0 };
    } catch (const UsageError &error) {
        err << error.reason << QStringLiteral("\nTry --help.\n");
        return { std::nullopt, kUsageError };
    }
}

SettingsLocation settingsLocation(const RunOptions &options)
{
    // Empty only when --settings was not given, as settingsFileOf refuses an empty name.
    if (!options.settingsFile.isEmpty())
        return SettingsLocation(options.settingsFile);
    return SettingsLocation([] { return settingsFilePath(); });
}

std::unique_ptr<PlcAccess> createRunPlc(const RunOptions &options, const IniFile &settings)
{
    if (!options.plc)
        return createPlcAccess(settings);
    qCInfo(lcPlc) << "PLC link from the command line";
    // The settings go along even with a choice from the command line, since a port name COMn
    // refers to their [Ports].
    return createPlcAccess(*options.plc, settings);
}

bool runReconnects(const RunOptions &options, const IniFile &settings)
{
    // With --reconnect the settings are not consulted, so an unusable value there does not throw
    // from here.
    return options.reconnect || reconnectOfSettings(settings);
}

} // namespace orvanel
