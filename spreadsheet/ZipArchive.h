#pragma once

#include "spreadsheet/Sheet.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct zip;

namespace orvanel {

// A zip archive in memory, read through libzip with its consistency checks (the central
// directory against each entry's own header, each entry's CRC-32). Every part read counts
// against the limits, whatever size its header claims, so a zip bomb ends at the bound.
class ZipArchive {
public:
    // Throws ImportError for bytes that are no zip archive or a damaged one, LimitError
    // for more entries than the limits allow.
    ZipArchive(QByteArray bytes, const SpreadsheetLimits &limits);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool contains(const QString &name) const;
    // The part's bytes, nothing when the archive has no such part (names compare without
    // regard to case). Throws ImportError for a damaged part, LimitError for one beyond
    // partBytes or a read beyond totalBytes.
    std::optional<QByteArray> read(const QString &name);

private:
    QByteArray bytes_; // the archive reads from them
    SpreadsheetLimits limits_;
    struct zip *zip_ = nullptr;
    qint64 bytesRead_ = 0;
};

} // namespace orvanel
