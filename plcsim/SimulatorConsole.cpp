/*
 * Carries out one typed console line and gives back its answer: "ok", with a value where one was
 * asked for, or "error: " and a reason. The argument helpers convert a word or throw a Refusal,
 * which execute() turns into the error text. As arguments are converted before the call or
 * assignment that uses them, a refused command changes nothing. Commands act on the simulated
 * relays, on the options that the sessions follow, or on the program's own run.
 */
#include "plcsim/SimulatorConsole.h"

#include "core/IntegerParsing.h"
#include "plc/HostLinkProtocol.h"
#include "plc/SimulatedPlc.h"
#include "plcsim/HostLinkSession.h"
#include "plcsim/SimulatedDevices.h"

#include <QStringList>
#include <optional>

namespace orvanel {

namespace {

// A command that cannot be carried out; its text is the answer's reason.
struct Refusal {
    QString reason;
};

std::int64_t relayArgument(const QString &text, std::int64_t lastRelay)
{
    QString digits = text;
    if (digits.startsWith(u'R', Qt::CaseInsensitive))
        digits.remove(0, 1);
    // The text is tested before std::stoll, which throws exceptions of its own on text that is no
    // number or too large, and execute() catches only a Refusal.
    if (const std::string number = digits.toStdString(); hostlink::isRelayNumberText(number)) {
        const std::int64_t relay = std::stoll(number);
        // relayPlace() serves as a test here: it refuses 1016 for its bit part. Relay 0 passes,
        // because the optional holds a place even when that place is 0.
        if (relayPlace(relay) && relay <= lastRelay)
            return relay;
    }
    throw Refusal { QStringLiteral("\"%1\" is not a relay number (0 to %2, last two digits 00 to 15)")
                        .arg(text)
                        .arg(lastRelay) };
}

int bitArgument(const QString &text)
{
    if (text == u"0" || text == u"1")
        return text.toInt();
    throw Refusal { QStringLiteral("\"%1\" is not 0 or 1").arg(text) };
}

bool switchArgument(const QString &text)
{
    if (text == u"on" || text == u"off")
        return text == u"on";
    throw Refusal { QStringLiteral("\"%1\" is not on or off").arg(text) };
}

std::int64_t channelArgument(const QString &text, std::int64_t lastRelay)
{
    const std::int64_t relay = relayArgument(text, lastRelay);
    // The relay has passed the range check already; 1000 is taken and 1001 refused, though the
    // host link reads a word from any relay.
    if (relay % 100 == 0)
        return relay;
    throw Refusal {
        QStringLiteral("\"%1\" is not the first relay of a channel (last two digits 00)").arg(text)
    };
}

std::uint32_t wordArgument(const QString &text)
{
    const std::optional<std::int32_t> value = parseInteger(text);
    // The range is checked while the value is signed: converted first, -1 would become 4294967295.
    if (value && *value >= 0 && *value <= 0xFFFF)
        return static_cast<std::uint32_t>(*value);
    throw Refusal { QStringLiteral("\"%1\" is not a word from 0 to 65535 (or 0x0000 to 0xFFFF)").arg(text) };
}

std::chrono::milliseconds delayArgument(const QString &text)
{
    bool isNumber = false;
    // toInt() gives 0 for text that is no number, so the flag is what tells "abc" from a true 0.
    const int ms = text.toInt(&isNumber);
    if (isNumber && ms >= 0 && ms <= SimulatorConsole::kMaxDelayMs)
        return std::chrono::milliseconds(ms);
    throw Refusal {
        QStringLiteral("\"%1\" is not 0 to %2 milliseconds").arg(text).arg(SimulatorConsole::kMaxDelayMs)
    };
}

} // namespace

SimulatorConsole::SimulatorConsole(
    SimulatedPlc &plc, ServingOptions &options, std::int64_t lastRelay, std::function<void()> dropPeers)
    : plc_(plc)
    , options_(options)
    , lastRelay_(lastRelay)
    , dropPeers_(std::move(dropPeers))
{
}

QString SimulatorConsole::execute(const QString &line)
{
    // Runs of spaces count as one. A blank line leaves no words, so the command is empty and is
    // answered as unknown.
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    const QString command = words.value(0);
    // Must run before words[1] or words[2] is used, as indexing past the list's end is not
    // allowed. The command itself is not counted: "set 1005 1" has three words and two arguments.
    const auto expect = [&](qsizetype arguments) {
        if (words.size() != arguments + 1)
            throw Refusal { QStringLiteral("%1 takes %2 argument(s); try help").arg(command).arg(arguments) };
    };
    try {
        if (command == u"set") {
            expect(2);
            plc_.setRelay(relayArgument(words[1], lastRelay_), bitArgument(words[2]));
        } else if (command == u"word") {
            expect(2);
            plc_.setWord(channelArgument(words[1], lastRelay_), wordArgument(words[2]));
        } else if (command == u"force") {
            expect(2);
            plc_.force(relayArgument(words[1], lastRelay_), bitArgument(words[2]));
        } else if (command == u"release") {
            expect(1);
            plc_.release(relayArgument(words[1], lastRelay_));
        } else if (command == u"get") {
            expect(1);
            return QStringLiteral("ok %1").arg(plc_.relay(relayArgument(words[1], lastRelay_)));
        } else if (command == u"trace") {
            expect(1);
            options_.trace = switchArgument(words[1]);
        } else if (command == u"silent") {
            expect(1);
            options_.silent = switchArgument(words[1]);
        } else if (command == u"delay") {
            expect(1);
            options_.replyDelay = delayArgument(words[1]);
        } else if (command == u"stray") {
            expect(1);
            // "off" and "0" differ: without a value no copy is sent, while a delay of 0 still
            // sends one, due together with the reply.
            if (words[1] == u"off")
                options_.strayLineDelay.reset();
            else
                options_.strayLineDelay = delayArgument(words[1]);
        } else if (command == u"rds") {
            expect(1);
            options_.consecutiveReads = switchArgument(words[1]);
        } else if (command == u"answer") {
            if (words.size() < 2)
                throw Refusal { QStringLiteral("answer takes the line to answer with; try help") };
            // Taken from the line and not from the words, so that spaces within the reply survive:
            // what follows the first space of "answer 0000 00G1" is "0000 00G1". A second answer
            // command replaces one not yet used.
            options_.nextReply = line.mid(line.indexOf(u' ') + 1).toStdString();
        } else if (command == u"drop") {
            expect(0);
            dropPeers_();
        } else if (command == u"quit") {
            expect(0);
            // Only a flag is set, so the caller still gets an "ok" to show before it stops.
            quit_ = true;
        } else if (command == u"help") {
            // The text ends with a line "ok", so that a reader waiting for the end of an answer
            // finds it here too.
            return help() + QStringLiteral("\nok");
        } else {
            throw Refusal { QStringLiteral("unknown command \"%1\"; try help").arg(command) };
        }
    } catch (const Refusal &refusal) {
        return QStringLiteral("error: ") + refusal.reason;
    }
    return QStringLiteral("ok");
}

QString SimulatorConsole::help()
{
    // Written by hand apart from the branches of execute(), so a command added or changed there
    // needs its line here as well.
    return QStringLiteral(
        "commands:\n"
        "  set <relay> 0|1        set a relay (set 1005 1)\n"
        "  word <relay> <value>   set the 16 relays of a channel (word 1000 0x8001)\n"
        "  force <relay> 0|1      the PLC program holds the relay: writes do not stick\n"
        "  release <relay>        end a force\n"
        "  get <relay>            show a relay\n"
        "  trace on|off           print every request and reply\n"
        "  silent on|off          stop answering requests\n"
        "  delay <ms>             answer every request this late (delay 900)\n"
        "  stray <ms>|off         send every reply again this long after it (stray 30)\n"
        "  rds on|off             answer consecutive reads (RDS), or E1 as a PLC without them\n"
        "  answer <line>          answer the next request with this line (answer 0000 00G1)\n"
        "  drop                   close every connection (serial: end the session)\n"
        "  quit");
}

} // namespace orvanel
