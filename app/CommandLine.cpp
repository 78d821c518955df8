#include "app/CommandLine.h"

#include "core/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace orvanel {

namespace {

constexpr int kUsageError = 2;

QString versionText()
{
    return QStringLiteral("%1 %2\n").arg(
        QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Watches 160 relays of a KV-series PLC, shows and speaks every change."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption logOption(QStringLiteral("log"),
        QStringLiteral("Log PLC, serial-line, speech and settings events to "
                       "standard error."));
    parser.addOption(logOption);
    const QCommandLineOption serveOption(QStringLiteral("serve"),
        QStringLiteral("Serve the last change to phones on the network, at PORT of every "
                       "network or of ADDRESS only; overrides the settings' [Serve] for this run."),
        QStringLiteral("[ADDRESS:]PORT"));
    parser.addOption(serveOption);

    if (!parser.parse(arguments)) {
        err << parser.errorText() << '\n' << QStringLiteral("Try --help.\n");
        return { std::nullopt, kUsageError };
    }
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
    RunOptions options;
    options.log = parser.isSet(logOption);
    if (parser.isSet(serveOption)) {
        try {
            options.serve = readServeAddress(parser.value(serveOption));
        } catch (const ServeError &error) {
            err << "--serve: " << error.message() << '\n' << QStringLiteral("Try --help.\n");
            return { std::nullopt, kUsageError };
        }
    }
    return { options, 0 };
}

} // namespace orvanel
