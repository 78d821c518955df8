#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <optional>

namespace orvanel {

// How much disk the record may take.
struct HistoryFileLimits {
    // A file that has grown past this is closed and a new one begun.
    qint64 maxFileBytes = qint64 { 100 } * 1024 * 1024;
    // The newest files kept in the folder; older ones are deleted.
    int keptFiles = 50;
};

// The record of one run on disk: a file in the folder named by the run's start time
// ("2026-12-16_054539.csv"), begun with historyCsvStart(). Every append goes to the
// system in one write, unbuffered, so that a crash or a killed process loses nothing
// appended before. The first failure ends writing for the run and is told once.
class HistoryFile {
public:
    explicit HistoryFile(QString folder, HistoryFileLimits limits = {});

    // Closes the previous run's file and begins one for a run starting at the time.
    // Returns the failure message, if any.
    std::optional<QString> startRun(qint64 time);
    // Appends the lines of one cycle that happened at the time. Returns the failure
    // message, once; nothing is written after a failure until the next run.
    std::optional<QString> append(QByteArrayView lines, qint64 time);

    bool writing() const { return file_.isOpen(); }
    // The file being written; empty when none.
    QString fileName() const { return file_.isOpen() ? file_.fileName() : QString(); }
    const QString &folder() const { return folder_; }

private:
    std::optional<QString> beginFile(qint64 time);
    std::optional<QString> fail(const QString &name, const QString &reason);
    QString freeFileName(qint64 time) const;
    void deleteOldFiles() const;

    QString folder_;
    HistoryFileLimits limits_;
    QFile file_;
    qint64 size_ = 0;
};

} // namespace orvanel
