#pragma once

#include "history/CheckState.h"

#include <QByteArray>
#include <optional>

namespace orvanel {

// A check on disk: the journal of what happened to it, in compact binary records, each
// framed by its length and a CRC-32, so that a record cut short by a power cut or a crash
// is seen and dropped with everything after it. The file begins with kCheckFileMagic; a
// record is
//
//   u32 length of the payload, the payload, u32 CRC-32 of the payload
//
// and a payload is its type (u8), its time (i64, milliseconds since the epoch) and its body.
// Integers are little-endian, texts a u32 byte count and UTF-8, relays ZigZag varints.
//
//   State  the whole check but its edges: the texts, started, edgesSeen, the devices (listed
//          first) with progress and marks. It replaces whatever came before it.
//   Edges  one cycle's edges at its time: a varint count, then relay * 2 + 1 for ON, + 0
//          for OFF, as ZigZag varints (a four-digit relay takes two bytes).
//   List   the I/O list replaced: a varint count, then relay and comment each.
//   Mark   relay, kind, who, note (the record's time is the mark's).
//   Meta   a key (1 list file, 2 PLC model, 3 inspector; the header's 4 project or machine,
//          5 customer, 6 drawing number, 7 revision, 8 PLC address, 9 witness, 10 approver;
//          11 the list file's SHA-256 as read, 12 the model the PLC answered to "?K", 13 the
//          period and 14 the sure pulse of the slowest reading, in milliseconds as decimal
//          text) and its text. A reader passes over a key it does not know.
//   Suspect  kind (1 wrong device, 2 moving together, 3 chattering), relay, other relay (-1
//          for none), found (i64), dismissed (i64, -1 while it stands), who dismissed it,
//          why (absent from files of versions before it). A record of the same kind, relays
//          and found time replaces it (its dismissal).
//   Details  devices' columns beyond device and comment and their re-checks: a varint
//          count, then relay, type, terminal, drawing, panel, the re-check's since (i64, -1
//          for none), reason, first ON and first OFF since (i64 each). Each replaces the
//          device's own.
//   Import   an import of the list: revision (varint), the file's name, the sheet, the six
//          headings taken (device, comment, type, terminal, drawing, panel), then a varint
//          count of changes, each kind (u8: 1 added, 2 removed, 3 readdressed, 4 comment,
//          5 type, 6 terminal, 7 panel, 8 drawing), relay, relay before (-1 for none),
//          before, after. Applying it sets the devices its changes concern back to 要再確認.
//   Sheet    a sign-off sheet made: the fingerprint of the data it showed.
//   Marks    devices' marks given, oldest first: a varint count, then relay, a varint count
//          of marks and each mark (kind, when, who, note). Each replaces the device's own;
//          written by compaction where a device's marks are more than its mark of the State.
//   Inversion  the PC's 反転 wrote the relay (relay) at the record's time: the relay's next
//          edge within CheckState::kInversionEdgeMs is the inversion's.
//   Inverted devices' edges that count written by 反転: a varint count, then relay and the
//          InvertedEdge bits (u8). Each replaces the device's own; written by compaction.
//   Link     the link lost (u8 1, and the reason) or back (u8 2, an empty text).
//   Output   an output written from a phone, or returned: relay, action (u8: 1 ON while
//          held, 2 returned, 3 pulse ON, 4 pulse ended), the value written and the value
//          read back (i32 each), who, then a varint count of the listed inputs that changed
//          within 2 s after, each relay * 2 + 1 for ON (+ 0 for OFF) and the milliseconds
//          after (varint). A record of the same time, relay and action replaces it (more
//          feedback).
//
// A reader passes over a record of a type it does not know, so that a file a later version
// wrote stays readable (a check from before imports reads as one without them). A
// compacted file holds the newest edges, the imports, then a State, then the suspects, the
// details, the marks, the inverted edges, the outages and the sheets, so reading it replays
// the edges into the list of edges and the imports into the list of imports (before any
// device is there to be set back), and the State and the details set the devices as they
// are; the outputs' writes follow.
inline constexpr char kCheckFileMagic[] = "ORVCHK1\n";
inline constexpr qsizetype kCheckFileMagicSize = 8;
// A length beyond this is damage, not a record.
inline constexpr quint32 kMaxCheckRecordBytes = 256U * 1024 * 1024;

enum class CheckMeta : std::uint8_t {
    ListFile = 1,
    PlcModel = 2,
    Inspector = 3,
    // The check's header, in CheckHeader::texts() order.
    Project = 4,
    Customer = 5,
    Drawing = 6,
    Revision = 7,
    PlcAddress = 8,
    Witness = 9,
    Approver = 10,
    ListDigest = 11,
    PlcAnswer = 12,
    ReadPeriod = 13,
    SurePulse = 14,
};
// The record of each text of the header that differs from before's.
QByteArray headerRecords(qint64 time, const CheckHeader &header, const CheckHeader &before = {});

QByteArray checkFileStart();
QByteArray stateRecord(const CheckState &state);
QByteArray edgesRecord(qint64 time, std::span<const CheckEdge> edges);
QByteArray listRecord(qint64 time, std::span<const ListedDevice> list);
QByteArray markRecord(RelayNumber relay, const DeviceMark &mark);
QByteArray metaRecord(qint64 time, CheckMeta key, const QString &value);
QByteArray suspectRecord(const Suspect &suspect);
QByteArray detailsRecord(qint64 time, std::span<const DeviceCheck> devices);
QByteArray importRecord(const ListImport &import);
QByteArray sheetRecord(const IssuedSheet &sheet);
QByteArray inversionRecord(qint64 time, RelayNumber relay);
QByteArray linkLostRecord(qint64 time, const QString &reason);
QByteArray linkBackRecord(qint64 time);
// The Meta records of the rhythm.
QByteArray rhythmRecords(qint64 time, const ReadRhythmKept &rhythm);
QByteArray outputRecord(const OutputWrite &write);

// The file that holds the check as it stands: its kept edges, then its state.
QByteArray compactedCheckFile(const CheckState &state);

// What a journal read gave: the check, and how many bytes of it were whole records. Bytes
// after that are a damaged or cut-short tail, which a writer cuts off before it appends.
struct CheckRead {
    CheckState state;
    qint64 wholeBytes = 0;
    bool tailDropped() const { return wholeBytes < fileBytes; }
    qint64 fileBytes = 0;
};

// Nothing when the bytes do not begin as a check file does.
std::optional<CheckRead> readCheckFile(QByteArrayView bytes);
// Applies records (without the file's start) to a check; returns the bytes of whole
// records applied.
qint64 applyCheckRecords(CheckState &state, QByteArrayView records);

// The SHA-256 of the check's data (its state, kept edges and imports, in the form above, not
// the sheets made of it), in hex: a copy whose data was changed afterwards shows another.
QString checkFingerprint(const CheckState &state);

} // namespace orvanel
