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
    const QCommandLineOption sayOption(QStringLiteral("say"),
        QStringLiteral("Speak <text> as the comment of an announcement is spoken, print the "
                       "text handed to the voice and end. No window opens."),
        QStringLiteral("text"));
    parser.addOption(sayOption);
    const QCommandLineOption wavOption(QStringLiteral("wav"),
        QStringLiteral("With --say: write the sound into the WAV file <file> instead of "
                       "playing it."),
        QStringLiteral("file"));
    parser.addOption(wavOption);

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
    if (parser.isSet(wavOption) && !parser.isSet(sayOption)) {
        err << QStringLiteral("--wav needs --say.\nTry --help.\n");
        return { std::nullopt, kUsageError };
    }
    RunOptions options { parser.isSet(logOption), std::nullopt, parser.value(wavOption) };
    if (parser.isSet(sayOption))
        options.say = parser.value(sayOption);
    return { options, 0 };
}

} // namespace orvanel
