#pragma once

#include "history/CheckJournal.h"

#include <QMetaType>
#include <QString>
#include <optional>
#include <span>

namespace orvanel {

// A check kept in the store, as a question about it shows it.
struct KeptCheck {
    QString file; // the check file
    QString listFile; // the comment file it was of
    CheckHeader header;
    qint64 started = 0;
    qint64 lastChange = 0;
    CheckSummary summary;
};

// How much disk the checks may take.
struct CheckStoreLimits {
    // Check files kept in the folder, the newest by their last write; the one in use is
    // never deleted.
    int keptChecks = 32;
    // A journal that has grown by this much since it was last compacted is compacted.
    qint64 compactAfterBytes = qint64 { 8 } * 1024 * 1024;
};

// The checks on disk, one file a check. The check in use for a comment file is
// "<key>.check", the key taken from the file's full path with links resolved, so that every
// I/O list has a check of its own; the table that was never saved has "unsaved.check". A
// check set aside (a new check was started, or another list was saved over its file) is
// renamed to "<key>.<yyyyMMdd-hhmmss>.check" and stays readable.
class CheckStore {
public:
    explicit CheckStore(QString folder, CheckStoreLimits limits = {});

    const QString &folder() const { return folder_; }
    const CheckStoreLimits &limits() const { return limits_; }
    // The file of the check in use for the comment file; empty names the unsaved table's.
    QString checkFile(const QString &listFile) const;
    // The name a check of that file gets when it is set aside at the time.
    QString asideFile(const QString &checkFile, qint64 time) const;

    // The check in use for the comment file, read as it stands; nothing when there is none.
    // Throws FileOpenError when the file cannot be read or is no check file.
    std::optional<CheckState> read(const QString &listFile) const;

    // The check in use of another comment file whose listed devices are the list's, relay
    // and comment in order, with progress, a mark or a header: the one changed last; nothing
    // when none is. Checks set aside, the unsaved table's, the file named and files that
    // cannot be read are passed over.
    std::optional<KeptCheck> findByList(std::span<const ListedDevice> list, const QString &except) const;

    // Deletes the oldest check files beyond the bound, never the one named.
    void deleteOldChecks(const QString &inUse) const;

private:
    QString folder_;
    CheckStoreLimits limits_;
};

// A check file read whole; nothing when it does not exist. Throws FileOpenError when it
// cannot be read or does not begin as a check file.
std::optional<CheckRead> readCheckPath(const QString &path);

} // namespace orvanel

Q_DECLARE_METATYPE(orvanel::KeptCheck)
