#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

namespace orvanel {

// The program's own log kept in memory, so that the window can show it and a user can
// save it without a terminal: every line of the orvanel.* categories, whatever the
// logging rules say for standard error, the newest kMaxLines of them, each cut to
// kMaxCharacters (a host-link reply can be thousands).
//
// Threads: any; the link's thread logs as much as the window's.
class LogBook {
public:
    static constexpr std::size_t kMaxLines = 10000;
    static constexpr qsizetype kMaxCharacters = 1000;

    struct Line {
        QDateTime time;
        QString category; // "orvanel.plc"
        QString message;
    };

    // The program's log book; installLogBook fills it.
    static LogBook &program();

    void add(Line line);
    // The lines kept, oldest first, of one category, or of all when it is empty.
    std::vector<Line> lines(const QString &category = {}) const;
    // How many lines were ever added: a reader knows by it whether anything is new.
    quint64 added() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_; // a ring of kMaxLines
    std::size_t next_ = 0;
    quint64 added_ = 0;
};

// A line as the log shows it: "2026-12-17 10:00:00.123 orvanel.plc: message".
QString logLineText(const LogBook::Line &line);

// From now on every orvanel.* message goes to LogBook::program() as well. Standard error
// still gets only what the logging rules (--log, QT_LOGGING_RULES) turn on; the program's
// other messages pass as before.
void installLogBook();

} // namespace orvanel
