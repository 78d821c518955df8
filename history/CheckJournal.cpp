/*
 * Stores a check as a sequence of framed records and rebuilds it by applying them in order. Each
 * record function fills a PayloadWriter and returns the framed bytes; applyCheckRecords verifies
 * each frame and passes its payload to applyPayload, which picks the reader by type. A payload
 * carries no field names, so the writer and the reader of a type must keep the same field order
 * and widths. A reader takes in its whole record first and changes the CheckState only if the
 * payload stayed good. The compacted file and the fingerprint both rest on checkData, where the
 * order of records matters because a State record replaces the devices.
 */
#include "history/CheckJournal.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <tuple>
#include <zlib.h>

namespace orvanel {

namespace {

// These numbers are the first byte of stored payloads. Changing or reusing one would make existing
// files read as something else, so a new type needs a new number.
enum class RecordType : std::uint8_t {
    State = 1,
    Edges = 2,
    List = 3,
    Mark = 4,
    Meta = 5,
    Suspect = 6,
    Details = 7,
    Import = 8,
    Sheet = 9,
    Marks = 10,
    Inversion = 11,
    Inverted = 12,
    Link = 13,
    Output = 14,
};

// Stored as a byte within a Link record, so the values must stay as they are. readLink ignores
// other values.
enum class LinkEvent : std::uint8_t { Lost = 1, Back = 2 };

// A record's payload as it is built.
class PayloadWriter {
public:
    // Each payload starts with the type byte and the time, 9 bytes in all, which applyPayload
    // takes off before it picks a reader.
    PayloadWriter(RecordType type, qint64 time)
    {
        bytes_.append(char(type));
        i64(time);
    }

    void u8(std::uint8_t value) { bytes_.append(char(value)); }
    void u32(quint32 value)
    {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes_.append(raw, 4);
    }
    void i64(qint64 value)
    {
        char raw[8];
        qToLittleEndian(value, raw);
        bytes_.append(raw, 8);
    }
    // Seven bits to a byte, lowest first, with the top bit set on each byte but the last. The cast
    // to char keeps just the low byte: 300 gives 0xAC (0x2C with the top bit), then 300 >> 7 = 2
    // gives 0x02.
    void varint(quint64 value)
    {
        while (value >= 0x80) {
            bytes_.append(char(value | 0x80));
            value >>= 7;
        }
        bytes_.append(char(value));
    }
    // Packs the relay and a flag into one varint: relay 1 with the flag set is zigzag 2, then 2 *
    // 2 + 1 = 5, a single byte. The extra shift drops the top bit of the zigzag form, so a relay
    // must lie from -2^62 to 2^62 - 1 to come back unchanged.
    void relay(RelayNumber relay, quint64 low = 0) { varint((zigzag(relay) << 1) | low); }
    void text(const QString &value)
    {
        // The length counts UTF-8 bytes, not characters: 反転 is stored as 6 and six bytes. A null
        // and an empty string are stored alike, as a length of 0.
        const QByteArray utf8 = value.toUtf8();
        u32(quint32(utf8.size()));
        bytes_.append(utf8);
    }

    // The framed record.
    QByteArray record() const
    {
        // The frame is the payload's length, the payload and its CRC-32, so 8 bytes more than the
        // payload. The CRC covers the payload alone; applyCheckRecords checks the length by itself
        // against its limits.
        QByteArray framed;
        framed.reserve(bytes_.size() + 8);
        char raw[4];
        qToLittleEndian(quint32(bytes_.size()), raw);
        framed.append(raw, 4);
        framed.append(bytes_);
        qToLittleEndian(
            quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes_.constData()), uInt(bytes_.size()))), raw);
        framed.append(raw, 4);
        return framed;
    }

    // Maps small numbers of either sign to small unsigned ones, so that their varints stay short:
    // 0, -1, 1, -2 become 0, 1, 2, 3. The shift by 63 gives all ones for a negative value and zero
    // otherwise.
    static quint64 zigzag(RelayNumber value) { return (quint64(value) << 1) ^ quint64(value >> 63); }

private:
    QByteArray bytes_;
};

// Reads a payload; any read past its end makes it bad, and a bad payload is not applied.
class PayloadReader {
public:
    explicit PayloadReader(QByteArrayView bytes)
        : bytes_(bytes)
    {
    }

    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    // take() moves at_ past the value first, so the value is found just behind at_. A failed read
    // gives 0, which callers must not use before they have asked ok().
    std::uint8_t u8() { return take(1) ? std::uint8_t(bytes_[at_ - 1]) : 0; }
    quint32 u32() { return take(4) ? qFromLittleEndian<quint32>(bytes_.data() + at_ - 4) : 0; }
    qint64 i64() { return take(8) ? qFromLittleEndian<qint64>(bytes_.data() + at_ - 8) : 0; }
    quint64 varint()
    {
        quint64 value = 0;
        // Ten bytes at most, with shifts 0 to 63; of the tenth, just the lowest bit still fits. If
        // the tenth still announces another byte, the payload is bad.
        for (int shift = 0; shift < 64; shift += 7) {
            if (!take(1))
                return 0;
            const auto byte = std::uint8_t(bytes_[at_ - 1]);
            value |= quint64(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        ok_ = false;
        return 0;
    }
    // The relay and the low bit stored with it.
    std::pair<RelayNumber, bool> relay()
    {
        // Undoes the writer's packing: 5 has low bit 1 and zigzag 2, which gives relay 1; 3 has
        // low bit 1 and zigzag 1, which gives 0 ^ -1 = -1.
        const quint64 value = varint();
        const quint64 zigzag = value >> 1;
        return { RelayNumber(zigzag >> 1) ^ -RelayNumber(zigzag & 1), (value & 1) != 0 };
    }
    QString text()
    {
        const quint32 size = u32();
        if (!take(qsizetype(size)))
            return {};
        return QString::fromUtf8(bytes_.sliced(at_ - qsizetype(size), qsizetype(size)));
    }
    // A count of entries that each take at least minBytes: one the payload cannot hold is bad.
    quint64 count(qsizetype minBytes)
    {
        // Checked before the callers size a vector by it, so a damaged count cannot ask for a huge
        // allocation. With 100 bytes left and 42 for each entry, 2 passes and 3 makes the payload
        // bad. A bad payload gives 0, so the loops that follow do not run.
        const quint64 value = varint();
        if (value > quint64(bytes_.size() - at_) / quint64(minBytes))
            ok_ = false;
        return ok_ ? value : 0;
    }

private:
    bool take(qsizetype size)
    {
        // A failure leaves at_ where it was and is never undone, so every later read fails too and
        // a reader may ask ok() once, after its last field. Comparing with the bytes left, rather
        // than adding size to at_, cannot overflow. The negative test covers a 32-bit length that
        // does not fit qsizetype.
        if (!ok_ || size < 0 || size > bytes_.size() - at_) {
            ok_ = false;
            return false;
        }
        at_ += size;
        return true;
    }

    // A view, not a copy: the bytes must outlive the reader. at_ stays between 0 and its size.
    QByteArrayView bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

// Takes at least 17 bytes: 1 for the kind, 8 for the time and 4 for the length of each text. The
// minimum sizes given to count() rely on this.
void writeMark(PayloadWriter &payload, const DeviceMark &mark)
{
    payload.u8(std::uint8_t(mark.kind));
    payload.i64(mark.when);
    payload.text(mark.who);
    payload.text(mark.note);
}

DeviceMark readMark(PayloadReader &payload)
{
    DeviceMark mark;
    const std::uint8_t kind = payload.u8();
    // A kind above OnHold becomes None, but the other fields are still read, so that whatever
    // follows the mark stays aligned.
    mark.kind = kind <= std::uint8_t(MarkKind::OnHold) ? MarkKind(kind) : MarkKind::None;
    mark.when = payload.i64();
    mark.who = payload.text();
    mark.note = payload.text();
    return mark;
}

// Builds a fresh state from the record, copies over what a State record does not hold, such as
// edges, imports and sheets, and then replaces the old state. The old devices go, with their
// details and inversion bits, and so does the header. Records that set those must therefore come
// after the State record, as checkData writes them. Anything new added to CheckState has to be
// copied here too, or be written after the State record.
void readState(PayloadReader &payload, CheckState &state)
{
    CheckState read;
    read.listFile = payload.text();
    read.plcModel = payload.text();
    read.inspector = payload.text();
    read.started = payload.i64();
    read.lastChange = payload.i64();
    read.edgesSeen = payload.varint();
    // Not a number of entries that follow, so it is read without the check in count(). It is
    // capped below instead: 5 listed with 3 devices read counts as 3.
    const quint64 listedCount = payload.varint();
    // The least a device takes: relay 1, comment 4, two times 16, edges 4 and mark 17, together 42
    // bytes. A field added to the device record changes this sum.
    const quint64 count = payload.count(42);
    std::vector<DeviceCheck> devices(count);
    for (DeviceCheck &device : devices) {
        device.relay = payload.relay().first;
        device.comment = payload.text();
        device.firstOn = payload.i64();
        device.firstOff = payload.i64();
        device.edges = payload.u32();
        device.mark = readMark(payload);
    }
    if (!payload.ok())
        return;
    // What a file holds without Marks records: each device's mark as the one given.
    for (DeviceCheck &device : devices)
        if (device.mark.kind != MarkKind::None)
            device.marks = { device.mark };
    read.restoreDevices(std::move(devices), std::size_t(std::min(listedCount, count)));
    for (const CheckEdge &edge : state.edges())
        read.restoreEdge(edge);
    for (const Suspect &suspect : state.suspects())
        read.keepSuspect(suspect);
    for (const ListImport &import : state.imports())
        read.restoreImport(import);
    for (const IssuedSheet &sheet : state.sheets())
        read.noteSheet(sheet);
    // Each outage is replayed as its two events, the loss before the return. A negative back means
    // that no return was noted, so the outage stays open.
    for (const LinkOutage &outage : state.outages()) {
        read.noteLinkLost(outage.lost, outage.reason);
        if (outage.back >= 0)
            read.noteLinkBack(outage.back);
    }
    read.plcAnswer = state.plcAnswer;
    read.listDigest = state.listDigest;
    read.rhythm = state.rhythm;
    for (const OutputWrite &write : state.outputWrites())
        read.noteOutputWrite(write);
    state = std::move(read);
}

// The record holds one time for all its edges. They are collected first, so that a payload that
// turns bad halfway leaves no part of its edges in the state.
void readEdges(PayloadReader &payload, qint64 time, CheckState &state)
{
    const quint64 count = payload.count(1);
    std::vector<CheckEdge> edges;
    edges.reserve(count);
    for (quint64 i = 0; i < count; ++i) {
        const auto [relay, on] = payload.relay();
        edges.push_back({ time, relay, on });
    }
    if (payload.ok())
        for (const CheckEdge &edge : edges)
            state.noteEdge(edge.time, edge.relay, edge.on);
}

void readList(PayloadReader &payload, qint64 time, CheckState &state)
{
    // At least 5 bytes each: 1 for the relay and 4 for the comment's length.
    const quint64 count = payload.count(5);
    std::vector<ListedDevice> list;
    list.reserve(count);
    for (quint64 i = 0; i < count; ++i) {
        const RelayNumber relay = payload.relay().first;
        list.push_back({ relay, payload.text() });
    }
    if (payload.ok())
        state.setList(list, time);
}

void readMeta(PayloadReader &payload, CheckState &state)
{
    const auto key = CheckMeta(payload.u8());
    const QString value = payload.text();
    if (!payload.ok())
        return;
    // The keys from Project to Approver index header.texts() directly, so the enum and that array
    // must keep the same order; headerRecords relies on this too. An unknown key matches no branch
    // and changes nothing. The two rhythm values are decimal text, and toLongLong gives 0 for text
    // that is no number.
    if (key == CheckMeta::ListFile)
        state.listFile = value;
    else if (key == CheckMeta::PlcModel)
        state.plcModel = value;
    else if (key == CheckMeta::Inspector)
        state.inspector = value;
    else if (key >= CheckMeta::Project && key <= CheckMeta::Approver)
        *state.header.texts()[std::size_t(key) - std::size_t(CheckMeta::Project)] = value;
    else if (key == CheckMeta::ListDigest)
        state.listDigest = value;
    else if (key == CheckMeta::PlcAnswer)
        state.plcAnswer = value;
    else if (key == CheckMeta::ReadPeriod)
        state.rhythm.period = value.toLongLong();
    else if (key == CheckMeta::SurePulse)
        state.rhythm.surePulse = value.toLongLong();
}

void readMarks(PayloadReader &payload, CheckState &state)
{
    // At least 2 bytes for each device: the relay and its number of marks. The inner count is
    // checked in the same way, against 17 bytes for each mark.
    const quint64 count = payload.count(2);
    std::vector<std::pair<RelayNumber, std::vector<DeviceMark>>> read;
    read.reserve(count);
    for (quint64 i = 0; i < count; ++i) {
        const RelayNumber relay = payload.relay().first;
        std::vector<DeviceMark> marks(payload.count(1 + 8 + 4 + 4));
        for (DeviceMark &mark : marks)
            mark = readMark(payload);
        read.emplace_back(relay, std::move(marks));
    }
    if (payload.ok())
        for (auto &[relay, marks] : read)
            state.restoreMarks(relay, std::move(marks));
}

void readInverted(PayloadReader &payload, CheckState &state)
{
    const quint64 count = payload.count(2);
    std::vector<std::pair<RelayNumber, std::uint8_t>> read;
    read.reserve(count);
    for (quint64 i = 0; i < count; ++i) {
        const RelayNumber relay = payload.relay().first;
        read.emplace_back(relay, payload.u8());
    }
    if (payload.ok())
        for (const auto &[relay, bits] : read)
            state.restoreInverted(relay, bits);
}

void readLink(PayloadReader &payload, qint64 time, CheckState &state)
{
    const std::uint8_t event = payload.u8();
    // The reason is read for both events, as linkBackRecord stores an empty one, so the two share
    // one layout.
    const QString reason = payload.text();
    if (!payload.ok())
        return;
    if (event == std::uint8_t(LinkEvent::Lost))
        state.noteLinkLost(time, reason);
    else if (event == std::uint8_t(LinkEvent::Back))
        state.noteLinkBack(time);
}

// The times come from the record's own fields, so the time at the head of the payload is not
// needed here.
void readSuspect(PayloadReader &payload, CheckState &state)
{
    Suspect suspect;
    const std::uint8_t kind = payload.u8();
    suspect.relay = payload.relay().first;
    suspect.other = payload.relay().first;
    suspect.found = payload.i64();
    suspect.dismissedAt = payload.i64();
    suspect.dismissedBy = payload.text();
    // Files from before dismissals had notes end here.
    if (!payload.atEnd())
        suspect.dismissalNote = payload.text();
    // A kind a later version finds is passed over.
    if (!payload.ok() || kind < std::uint8_t(SuspectKind::WrongDevice)
        || kind > std::uint8_t(SuspectKind::Chattering))
        return;
    suspect.kind = SuspectKind(kind);
    state.keepSuspect(suspect);
}

void readDetails(PayloadReader &payload, CheckState &state)
{
    // The least a device takes is 45 bytes: relay 1, four texts 16, since 8, reason 4 and two
    // times 16.
    const quint64 count = payload.count(1 + 4 * 4 + 8 + 4 + 8 + 8);
    std::vector<std::tuple<RelayNumber, IoDetails, Recheck>> read;
    read.reserve(count);
    for (quint64 i = 0; i < count; ++i) {
        const RelayNumber relay = payload.relay().first;
        // Braces evaluate their items from left to right, so the four texts are read in the order
        // detailsRecord wrote them. As arguments in parentheses they could be read in any order.
        IoDetails details { payload.text(), payload.text(), payload.text(), payload.text() };
        Recheck recheck;
        recheck.since = payload.i64();
        recheck.reason = payload.text();
        recheck.firstOn = payload.i64();
        recheck.firstOff = payload.i64();
        read.emplace_back(relay, std::move(details), std::move(recheck));
    }
    if (payload.ok())
        for (const auto &[relay, details, recheck] : read)
            state.setDetails(relay, details, recheck);
}

void readImport(PayloadReader &payload, qint64 time, CheckState &state)
{
    // The revision is cut to INT_MAX before it becomes an int, since a varint can hold far more.
    ListImport import;
    import.time = time;
    import.revision = int(std::min<quint64>(payload.varint(), INT_MAX));
    import.source = payload.text();
    import.sheet = payload.text();
    // No count is stored for the headings: importRecord and this loop both run over the headings
    // that ListImport has. A different number of them would shift every field after them.
    for (QString &heading : import.headings)
        heading = payload.text();
    const quint64 count = payload.count(1 + 1 + 1 + 4 + 4);
    import.changes.reserve(count);
    for (quint64 i = 0; i < count; ++i) {
        ListChange change;
        // The kind is judged only after the whole change has been read, so that a change passed
        // over does not misalign the next one.
        const std::uint8_t kind = payload.u8();
        change.kind = ListChangeKind(kind);
        change.relay = payload.relay().first;
        change.from = payload.relay().first;
        change.before = payload.text();
        change.after = payload.text();
        // A kind a later version finds is passed over.
        if (kind >= std::uint8_t(ListChangeKind::Added)
            && kind <= std::uint8_t(ListChangeKind::DrawingChanged))
            import.changes.push_back(std::move(change));
    }
    if (payload.ok())
        state.applyImport(import);
}

void readOutputWrite(PayloadReader &payload, qint64 time, CheckState &state)
{
    OutputWrite write;
    write.time = time;
    write.relay = payload.relay().first;
    const std::uint8_t action = payload.u8();
    // Signed values travel as their 32-bit pattern: -1 is stored as FFFFFFFF and comes back as -1.
    write.written = std::int32_t(payload.u32());
    write.readBack = std::int32_t(payload.u32());
    write.who = payload.text();
    const quint64 count = payload.count(2);
    // Entries beyond kMaxFeedback are still read through, just not kept. The loop ends early once
    // the payload is bad.
    for (quint64 i = 0; i < count && payload.ok(); ++i) {
        const auto [relay, on] = payload.relay();
        const auto afterMs = qint64(payload.varint());
        // A file may hold more than a write keeps: the first, as the write took them.
        if (write.feedback.size() < OutputWrite::kMaxFeedback)
            write.feedback.push_back({ relay, on, afterMs });
    }
    // An action a later version finds is passed over.
    if (payload.ok() && action >= std::uint8_t(OutputAction::HoldOn)
        && action <= std::uint8_t(OutputAction::PulseEnd)) {
        write.action = OutputAction(action);
        state.noteOutputWrite(write);
    }
}

// Applies one payload; a payload of an unknown type (a later version's) is passed over.
void applyPayload(QByteArrayView bytes, CheckState &state)
{
    PayloadReader payload(bytes);
    // Any byte can be cast, as the enum has a fixed underlying type. The switch has no default, so
    // an unknown number matches no case and changes nothing.
    const auto type = RecordType(payload.u8());
    const qint64 time = payload.i64();
    switch (type) {
    case RecordType::State:
        readState(payload, state);
        break;
    case RecordType::Edges:
        readEdges(payload, time, state);
        break;
    case RecordType::List:
        readList(payload, time, state);
        break;
    case RecordType::Mark: {
        const RelayNumber relay = payload.relay().first;
        DeviceMark mark = readMark(payload);
        // The time at the head of the record wins over the one inside the mark; markRecord writes
        // the same value in both places.
        mark.when = time;
        if (payload.ok())
            state.setMark(relay, mark);
        break;
    }
    case RecordType::Meta:
        readMeta(payload, state);
        break;
    case RecordType::Suspect:
        readSuspect(payload, state);
        break;
    case RecordType::Details:
        readDetails(payload, state);
        break;
    case RecordType::Import:
        readImport(payload, time, state);
        break;
    case RecordType::Sheet: {
        const QString fingerprint = payload.text();
        if (payload.ok())
            state.noteSheet({ time, fingerprint });
        break;
    }
    case RecordType::Marks:
        readMarks(payload, state);
        break;
    case RecordType::Inversion: {
        const RelayNumber relay = payload.relay().first;
        if (payload.ok())
            state.noteInversion(time, relay);
        break;
    }
    case RecordType::Inverted:
        readInverted(payload, state);
        break;
    case RecordType::Link:
        readLink(payload, time, state);
        break;
    case RecordType::Output:
        readOutputWrite(payload, time, state);
        break;
    }
}

} // namespace

QByteArray checkFileStart()
{
    return QByteArray(kCheckFileMagic, kCheckFileMagicSize);
}

// Holds each device with its current mark only; laterData adds the other marks in a Marks record.
// lastChange is written twice, and readState takes it from the field, not from the head of the
// record.
QByteArray stateRecord(const CheckState &state)
{
    PayloadWriter payload(RecordType::State, state.lastChange);
    payload.text(state.listFile);
    payload.text(state.plcModel);
    payload.text(state.inspector);
    payload.i64(state.started);
    payload.i64(state.lastChange);
    payload.varint(state.edgesSeen);
    payload.varint(state.listed().size());
    payload.varint(state.devices().size());
    for (const DeviceCheck &device : state.devices()) {
        payload.relay(device.relay);
        payload.text(device.comment);
        payload.i64(device.firstOn);
        payload.i64(device.firstOff);
        payload.u32(device.edges);
        writeMark(payload, device.mark);
    }
    return payload.record();
}

// The edges' own times are not written: on reading, each edge gets the record's time. Callers must
// pass edges of one moment, as checkData does by grouping them.
QByteArray edgesRecord(qint64 time, std::span<const CheckEdge> edges)
{
    PayloadWriter payload(RecordType::Edges, time);
    payload.varint(edges.size());
    for (const CheckEdge &edge : edges)
        payload.relay(edge.relay, edge.on ? 1 : 0);
    return payload.record();
}

QByteArray listRecord(qint64 time, std::span<const ListedDevice> list)
{
    PayloadWriter payload(RecordType::List, time);
    payload.varint(list.size());
    for (const ListedDevice &device : list) {
        payload.relay(device.relay);
        payload.text(device.comment);
    }
    return payload.record();
}

QByteArray markRecord(RelayNumber relay, const DeviceMark &mark)
{
    PayloadWriter payload(RecordType::Mark, mark.when);
    payload.relay(relay);
    writeMark(payload, mark);
    return payload.record();
}

QByteArray suspectRecord(const Suspect &suspect)
{
    // The head of the record shows the latest event, the dismissal if there was one, otherwise the
    // finding. Both times also follow as fields, and those are what readSuspect uses.
    PayloadWriter payload(RecordType::Suspect, suspect.dismissed() ? suspect.dismissedAt : suspect.found);
    payload.u8(std::uint8_t(suspect.kind));
    payload.relay(suspect.relay);
    payload.relay(suspect.other);
    payload.i64(suspect.found);
    payload.i64(suspect.dismissedAt);
    payload.text(suspect.dismissedBy);
    // Written only when there is one, so that a check without notes keeps its bytes and the
    // fingerprint its earlier sheets printed.
    if (!suspect.dismissalNote.isEmpty())
        payload.text(suspect.dismissalNote);
    return payload.record();
}

QByteArray detailsRecord(qint64 time, std::span<const DeviceCheck> devices)
{
    PayloadWriter payload(RecordType::Details, time);
    payload.varint(devices.size());
    for (const DeviceCheck &device : devices) {
        payload.relay(device.relay);
        for (const QString *text : { &device.details.type, &device.details.terminal, &device.details.drawing,
                 &device.details.panel })
            payload.text(*text);
        payload.i64(device.recheck.since);
        payload.text(device.recheck.reason);
        payload.i64(device.recheck.firstOn);
        payload.i64(device.recheck.firstOff);
    }
    return payload.record();
}

QByteArray importRecord(const ListImport &import)
{
    PayloadWriter payload(RecordType::Import, import.time);
    // A varint is unsigned, so a negative revision is stored as 0 rather than as a huge number
    // that would come back as INT_MAX.
    payload.varint(quint64(std::max(import.revision, 0)));
    payload.text(import.source);
    payload.text(import.sheet);
    for (const QString &heading : import.headings)
        payload.text(heading);
    payload.varint(import.changes.size());
    for (const ListChange &change : import.changes) {
        payload.u8(std::uint8_t(change.kind));
        payload.relay(change.relay);
        payload.relay(change.from);
        payload.text(change.before);
        payload.text(change.after);
    }
    return payload.record();
}

QByteArray sheetRecord(const IssuedSheet &sheet)
{
    PayloadWriter payload(RecordType::Sheet, sheet.time);
    payload.text(sheet.fingerprint);
    return payload.record();
}

QByteArray inversionRecord(qint64 time, RelayNumber relay)
{
    PayloadWriter payload(RecordType::Inversion, time);
    payload.relay(relay);
    return payload.record();
}

QByteArray linkLostRecord(qint64 time, const QString &reason)
{
    PayloadWriter payload(RecordType::Link, time);
    payload.u8(std::uint8_t(LinkEvent::Lost));
    payload.text(reason);
    return payload.record();
}

QByteArray linkBackRecord(qint64 time)
{
    PayloadWriter payload(RecordType::Link, time);
    payload.u8(std::uint8_t(LinkEvent::Back));
    payload.text({});
    return payload.record();
}

// Two Meta records in a row, since a Meta record carries one value. The numbers go as decimal
// text, which readMeta turns back.
QByteArray rhythmRecords(qint64 time, const ReadRhythmKept &rhythm)
{
    return metaRecord(time, CheckMeta::ReadPeriod, QString::number(rhythm.period))
        + metaRecord(time, CheckMeta::SurePulse, QString::number(rhythm.surePulse));
}

QByteArray outputRecord(const OutputWrite &write)
{
    PayloadWriter payload(RecordType::Output, write.time);
    payload.relay(write.relay);
    payload.u8(std::uint8_t(write.action));
    payload.u32(quint32(write.written));
    payload.u32(quint32(write.readBack));
    payload.text(write.who);
    payload.varint(write.feedback.size());
    for (const OutputFeedback &input : write.feedback) {
        payload.relay(input.relay, input.on ? 1 : 0);
        // A negative delay is stored as 0; cast directly, -1 would become 2^64 - 1 and take ten
        // bytes.
        payload.varint(quint64(std::max<qint64>(input.afterMs, 0)));
    }
    return payload.record();
}

QByteArray metaRecord(qint64 time, CheckMeta key, const QString &value)
{
    PayloadWriter payload(RecordType::Meta, time);
    payload.u8(std::uint8_t(key));
    payload.text(value);
    return payload.record();
}

// Writes just the texts that differ from before. A text that was cleared is written as an empty
// value, so that reading it clears the text again; if nothing differs, the result is empty.
QByteArray headerRecords(qint64 time, const CheckHeader &header, const CheckHeader &before)
{
    QByteArray bytes;
    for (std::size_t text = 0; text < header.texts().size(); ++text)
        if (*header.texts()[text] != *before.texts()[text])
            bytes
                += metaRecord(time, CheckMeta(std::size_t(CheckMeta::Project) + text), *header.texts()[text]);
    return bytes;
}

namespace {

// Whether the device's marks are more than its mark, as a State record alone gives them.
bool marksBeyondItsMark(const DeviceCheck &device)
{
    // On reading, a State record gives a device with a mark that mark as its single entry. A
    // device whose marks are exactly this needs no Marks record, while two marks, or one that
    // differs from the current mark, do.
    return !device.marks.empty() && !(device.marks.size() == 1 && device.marks.front() == device.mark);
}

// The marks given beyond each device's own, the edges written by 反転, the outages, the
// list's digest, the PLC's answer and the rhythm.
QByteArray laterData(const CheckState &state)
{
    QByteArray bytes;
    const qint64 time = state.lastChange;
    // The number of devices goes before the entries, so they are counted first. The count and the
    // loop that writes must use the same condition, or the reader would expect more or fewer
    // entries than there are.
    const auto devices = [&](auto &&holds) {
        return std::size_t(std::count_if(state.devices().begin(), state.devices().end(), holds));
    };
    if (const std::size_t count = devices(marksBeyondItsMark); count > 0) {
        PayloadWriter marks(RecordType::Marks, time);
        marks.varint(count);
        for (const DeviceCheck &device : state.devices()) {
            if (!marksBeyondItsMark(device))
                continue;
            marks.relay(device.relay);
            marks.varint(device.marks.size());
            for (const DeviceMark &mark : device.marks)
                writeMark(marks, mark);
        }
        bytes += marks.record();
    }
    const auto inverted = [](const DeviceCheck &device) { return device.byInversion != 0; };
    if (const std::size_t count = devices(inverted); count > 0) {
        PayloadWriter bits(RecordType::Inverted, time);
        bits.varint(count);
        for (const DeviceCheck &device : state.devices()) {
            if (!inverted(device))
                continue;
            bits.relay(device.relay);
            bits.u8(device.byInversion);
        }
        bytes += bits.record();
    }
    for (const LinkOutage &outage : state.outages()) {
        bytes += linkLostRecord(outage.lost, outage.reason);
        if (outage.back >= 0)
            bytes += linkBackRecord(outage.back);
    }
    if (!state.listDigest.isEmpty())
        bytes += metaRecord(time, CheckMeta::ListDigest, state.listDigest);
    if (!state.plcAnswer.isEmpty())
        bytes += metaRecord(time, CheckMeta::PlcAnswer, state.plcAnswer);
    // A negative surePulse stands for no rhythm kept, and then neither value is written.
    if (state.rhythm.surePulse >= 0)
        bytes += rhythmRecords(time, state.rhythm);
    return bytes;
}

// The check's data as a compacted file holds it, without the sheets made of it.
QByteArray checkData(const CheckState &state)
{
    // checkFingerprint hashes these bytes, so a change to their order, layout or conditions
    // changes the fingerprint of checks that already exist. The sheets stay out, so that issuing
    // one does not alter the fingerprint.
    QByteArray bytes = checkFileStart();
    const std::deque<CheckEdge> &edges = state.edges();
    std::vector<CheckEdge> cycle;
    // Joins neighbouring edges of the same time into one record and keeps their order: times 10,
    // 10, 15 give two records, the first with two edges. The inner loop takes at least one edge,
    // so the outer loop always moves on.
    for (auto edge = edges.begin(); edge != edges.end();) {
        cycle.clear();
        const qint64 time = edge->time;
        for (; edge != edges.end() && edge->time == time; ++edge)
            cycle.push_back(*edge);
        bytes += edgesRecord(time, cycle);
    }
    for (const ListImport &import : state.imports())
        bytes += importRecord(import);
    // Comes after the edges and imports, because its devices and its count of edges seen replace
    // whatever replaying those produced, while readState keeps the edges and imports themselves.
    // The header, details, marks and inversion bits follow, since this record would wipe them.
    bytes += stateRecord(state);
    bytes += headerRecords(state.lastChange, state.header);
    for (const Suspect &suspect : state.suspects())
        bytes += suspectRecord(suspect);
    // Only devices with details or a recheck (since not negative) go into the Details record, and
    // a check without such devices gets no record at all.
    std::vector<DeviceCheck> detailed;
    for (const DeviceCheck &device : state.devices())
        if (!device.details.empty() || device.recheck.since >= 0)
            detailed.push_back(device);
    if (!detailed.empty())
        bytes += detailsRecord(state.lastChange, detailed);
    // What earlier versions did not keep is written only where there is some, so that their
    // checks keep the bytes and the fingerprint their sheets printed.
    bytes += laterData(state);
    for (const OutputWrite &write : state.outputWrites())
        bytes += outputRecord(write);
    return bytes;
}

} // namespace

QByteArray compactedCheckFile(const CheckState &state)
{
    QByteArray bytes = checkData(state);
    for (const IssuedSheet &sheet : state.sheets())
        bytes += sheetRecord(sheet);
    return bytes;
}

// Applies whole records until the first one that is cut short, has a size out of bounds or fails
// its CRC, and returns how many bytes it accepted. What was applied before stays in the state. If
// a 22-byte record is followed by 5 stray bytes, it returns 22. A record with a correct CRC counts
// as accepted even when applyPayload passes it over.
qint64 applyCheckRecords(CheckState &state, QByteArrayView records)
{
    qsizetype at = 0;
    while (records.size() - at >= 8) {
        const auto size = qFromLittleEndian<quint32>(records.data() + at);
        // The loop condition leaves at least 8 bytes, so the subtraction cannot go below zero.
        // Size 0 has to be refused here: the CRC-32 of nothing is 0, so a stretch of zero bytes
        // would otherwise pass as a row of valid empty records.
        if (size == 0 || size > kMaxCheckRecordBytes || qsizetype(size) > records.size() - at - 8)
            break;
        const QByteArrayView payload = records.sliced(at + 4, qsizetype(size));
        const auto stored = qFromLittleEndian<quint32>(records.data() + at + 4 + size);
        if (stored
            != quint32(crc32(0, reinterpret_cast<const Bytef *>(payload.data()), uInt(payload.size()))))
            break;
        applyPayload(payload, state);
        at += 8 + qsizetype(size);
    }
    return at;
}

// Gives nullopt only when the bytes do not begin with the magic. Damage further on still gives a
// result, with the state up to that point and wholeBytes smaller than fileBytes; the two are equal
// when every byte was accepted.
std::optional<CheckRead> readCheckFile(QByteArrayView bytes)
{
    if (!bytes.startsWith(QByteArrayView(kCheckFileMagic, kCheckFileMagicSize)))
        return std::nullopt;
    CheckRead read;
    read.fileBytes = bytes.size();
    read.wholeBytes = kCheckFileMagicSize + applyCheckRecords(read.state, bytes.sliced(kCheckFileMagicSize));
    return read;
}

// SHA-256 over checkData as 64 lower-case hex digits. It depends on the state and not on how the
// file came to hold it, so a journal and its compacted form agree when they read back to the same
// data.
QString checkFingerprint(const CheckState &state)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(checkData(state));
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace orvanel
