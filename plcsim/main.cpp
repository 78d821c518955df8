// orvanel-plcsim: a PLC that answers the host link over TCP or on a serial line, for trying
// Orvanel without hardware and for its end-to-end tests. Relays are set from the standard
// input.

#include "plc/HostLinkProtocol.h"
#include "plc/SerialLine.h"
#include "plc/SimulatedPlc.h"
#include "plcsim/HostLinkResponder.h"
#include "plcsim/HostLinkSession.h"
#include "plcsim/SimulatorConsole.h"
#include "plcsim/SimulatorSerialLine.h"
#include "plcsim/SimulatorServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

using namespace orvanel;

// Console lines longer than this are dropped, so the input cannot grow the buffer unbounded.
constexpr qsizetype kMaxConsoleLine = 1024;
// The longest scan --scan-ms takes; a PLC's scan is a few milliseconds.
constexpr int kMaxScanMs = 1000;

// Flushes each line, because standard output into a pipe is block-buffered and a program waiting
// for an answer would not see it in time.
void print(const QString &text)
{
    std::fputs(text.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

struct Options {
    QHostAddress address;
    quint16 port;
    std::chrono::milliseconds idleTimeout;
    std::int32_t modelCode;
    bool demo;
    QString serialDevice; // empty: TCP
    std::int32_t baud;
    std::chrono::milliseconds scanTime;
};

// Reads every value first and judges them afterwards, so a number that failed to parse sits in
// options as 0 until its check rejects it. Gives nullopt, with the reason on standard error, when
// a check fails.
std::optional<Options> parseOptions(const QCoreApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A PLC that answers the host link over TCP, or with --serial on a serial line.\n"
                       "Commands on the standard input:\n")
        + SimulatorConsole::help());
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port; 0 picks a free one."),
        QStringLiteral("port"), QString::number(hostlink::kDefaultPort));
    const QCommandLineOption bind(QStringLiteral("bind"),
        QStringLiteral("Address to listen on; 0.0.0.0 serves the network."), QStringLiteral("address"),
        QStringLiteral("127.0.0.1"));
    const QCommandLineOption idle(QStringLiteral("idle-timeout"),
        QStringLiteral("Close a connection idle this long; 0, the default, never (no PLC is documented to)."),
        QStringLiteral("seconds"), QStringLiteral("0"));
    const QCommandLineOption model(QStringLiteral("model"),
        QStringLiteral("Model code that \"?K\" answers; it sets the devices' ranges (55 KV-7500, 53 KV-5500, "
                       "50 KV-1000, 128 KV Nano, 62 KV-X500)."),
        QStringLiteral("code"), QStringLiteral("55"));
    const QCommandLineOption demo(
        QStringLiteral("demo"), QStringLiteral("Run a light over relays 0000-0007 and blink relay 0100."));
    const QCommandLineOption serial(QStringLiteral("serial"),
        QStringLiteral("Serve this serial device instead of TCP (8 data bits, even parity, 1 stop bit)."),
        QStringLiteral("device"));
    const QCommandLineOption baud(QStringLiteral("baud"),
        QStringLiteral("Baud rate of --serial: %1.").arg(serialBaudList()), QStringLiteral("rate"),
        QString::number(SerialLine::kDefaultBaud));
    const QCommandLineOption scan(QStringLiteral("scan-ms"),
        QStringLiteral("Answer each request at the end of a scan this long, like a PLC; 0 at once."),
        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({ port, bind, idle, model, demo, serial, baud, scan });
    // process() ends the program itself for --help, an unknown option or a missing value, so the
    // code below sees only well-formed options.
    parser.process(application);

    Options options {};
    bool portOk = false;
    bool idleOk = false;
    bool modelOk = false;
    bool scanOk = false;
    const int scanMs = parser.value(scan).toInt(&scanOk);
    options.scanTime = std::chrono::milliseconds(scanMs);
    const uint portNumber = parser.value(port).toUInt(&portOk);
    const double idleSeconds = parser.value(idle).toDouble(&idleOk);
    options.modelCode = parser.value(model).toInt(&modelOk);
    // The cast wraps, 70000 becoming 4464, so the range check below tests portNumber and not
    // options.port.
    options.port = static_cast<quint16>(portNumber);
    options.idleTimeout = std::chrono::milliseconds(static_cast<std::int64_t>(idleSeconds * 1000));
    options.demo = parser.isSet(demo);
    options.serialDevice = parser.value(serial);
    const std::optional<std::int32_t> baudRate = serialBaud(parser.value(baud));
    // The 0 is only a filler: without a valid rate the checks below set a problem and these
    // options are not returned.
    options.baud = baudRate.value_or(0);
    // The first failing check gives the message. The --bind check also stores the address as it
    // tests it, so options.address is filled only when the chain gets that far; it does so
    // whenever options are returned, with --serial too, where the default address is parsed.
    QString problem;
    // main takes an empty device to mean TCP, so an empty --serial value has to be refused here or
    // it would start the wrong link.
    if (parser.isSet(serial) && options.serialDevice.isEmpty())
        problem = QStringLiteral("--serial needs a device");
    else if (parser.isSet(serial) && (parser.isSet(port) || parser.isSet(bind)))
        problem = QStringLiteral("--port and --bind serve TCP; --serial serves a serial line instead");
    else if (!parser.isSet(serial) && parser.isSet(baud))
        problem = QStringLiteral("--baud goes with --serial");
    else if (!baudRate)
        problem = QStringLiteral("--baud must be one of ") + serialBaudList();
    else if (!portOk || portNumber > 65535)
        problem = QStringLiteral("--port must be 0 to 65535");
    else if (!options.address.setAddress(parser.value(bind)))
        problem = QStringLiteral("--bind must be an IP address");
    else if (!idleOk || idleSeconds < 0 || idleSeconds > 86400)
        problem = QStringLiteral("--idle-timeout must be 0 to 86400 seconds");
    else if (!modelOk || options.modelCode < 0)
        problem = QStringLiteral("--model must be a non-negative integer");
    else if (!scanOk || scanMs < 0 || scanMs > kMaxScanMs)
        problem = QStringLiteral("--scan-ms must be 0 to %1").arg(kMaxScanMs);
    if (problem.isEmpty())
        return options;
    std::fprintf(stderr, "orvanel-plcsim: %s\n", problem.toUtf8().constData());
    return std::nullopt;
}

// Reads the standard input as it comes, one command a line. At its end the simulator goes
// on serving until it is stopped.
class ConsoleInput {
public:
    // Commands run from the event loop, when the notifier reports input, so waiting for a command
    // does not hold up the serving.
    explicit ConsoleInput(SimulatorConsole &console)
        : console_(console)
        , notifier_(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { readAvailable(); });
    }

private:
    // Reads once per activation, which does not block because the notifier has just reported
    // input. Whatever is left over activates it again.
    void readAvailable()
    {
        char chunk[4096];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            // At its end the input stays readable for good, so an enabled notifier would fire
            // without pause. Serving continues without a console, and a last line that lacks its
            // newline is not run.
            notifier_.setEnabled(false);
            return;
        }
        pending_.append(chunk, count);
        // A read can bring several lines or part of one: "set 5 1\nget" runs the first command and
        // keeps "get" until its newline arrives.
        qsizetype end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            // Decoded only once the line is whole, so a UTF-8 character split over two reads stays
            // intact. trimmed() also removes the CR of a CR LF ending, and a blank line gets no
            // answer.
            const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            if (!line.isEmpty())
                print(console_.execute(line));
            // quit() only tells the event loop to return; complete lines behind the quit command
            // in pending_ are still run and answered.
            if (console_.quitRequested())
                QCoreApplication::quit();
        }
        // The loop has removed every complete line, so this measures only an unfinished one.
        // pending_ thus starts a read with at most 1024 bytes and peaks at 1024 + 4096 = 5120.
        if (pending_.size() > kMaxConsoleLine) {
            pending_.clear();
            print(QStringLiteral("error: a command line is longer than %1 bytes").arg(kMaxConsoleLine));
        }
    }

    SimulatorConsole &console_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

// Serves until quit, with the console on the standard input.
int serve(SimulatedPlc &plc, ServingOptions &serving, std::int64_t lastRelay,
    const std::function<void()> &dropPeers, const QString &banner)
{
    // Both objects live on this stack frame for as long as exec() runs, which keeps the references
    // and the notifier's callback valid.
    SimulatorConsole console(plc, serving, lastRelay, dropPeers);
    ConsoleInput input(console);
    // Callers have opened the link by now, so a program that waits for the banner can connect as
    // soon as it reads it.
    print(banner);
    return QCoreApplication::exec();
}

} // namespace

// Declares the PLC, the responder and the options before the link that holds references to them,
// so that they are destroyed after it. Exits with 2 for bad options, 1 when the link cannot be
// opened, and otherwise with the event loop's code.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanel-plcsim"));
    const std::optional<Options> options = parseOptions(application);
    if (!options)
        return 2;

    SimulatedPlc plc(options->demo);
    plc.connect(); // the relays answer the link from the start
    HostLinkResponder responder(plc, options->modelCode);
    // One object shared by reference between the console and the link, which is how a console
    // command changes the way requests are served.
    ServingOptions serving;
    serving.scanTime = options->scanTime;
    if (!options->serialDevice.isEmpty()) {
        SimulatorSerialLine line(options->serialDevice, options->baud, responder, serving, print);
        if (!line.open()) {
            std::fprintf(stderr, "orvanel-plcsim: cannot open %s: %s\n",
                options->serialDevice.toUtf8().constData(), line.errorString().toUtf8().constData());
            return 1;
        }
        // The two links differ in what dropping the peers means: here the session ends and the
        // device stays open, while over TCP the connections are closed.
        return serve(
            plc, serving, responder.ranges().lastRelay, [&line] { line.endSession(); }, line.servingText());
    }
    SimulatorServer server(responder, serving, options->idleTimeout, print);
    if (!server.listen(options->address, options->port)) {
        std::fprintf(stderr, "orvanel-plcsim: cannot listen on %s port %u: %s\n",
            options->address.toString().toUtf8().constData(), options->port,
            server.errorString().toUtf8().constData());
        return 1;
    }
    // The banner asks the server for its address and port, not the options: with --port 0 only the
    // server knows which port it got.
    return serve(
        plc, serving, responder.ranges().lastRelay, [&server] { server.dropClients(); },
        QStringLiteral("listening on %1:%2").arg(server.address().toString()).arg(server.port()));
}
