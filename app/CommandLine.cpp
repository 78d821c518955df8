#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace orvanel {

namespace {

constexpr int kUsageError = 2;

QString versionText()
{
    return QStringLiteral("%1 %2\n"
                          "License GPL-3.0-or-later: GNU GPL version 3 or later "
                          "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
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
    return { RunOptions { parser.isSet(logOption) }, 0 };
}

} // namespace orvanel
