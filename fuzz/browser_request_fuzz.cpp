// Any bytes as a message a page sends to the phone view's server, read as the server reads
// them. Checked for every input:
// - a request is taken or refused with a reason, never both or neither;
// - a taken request carries only what its kind allows: a relay the monitor can name for a
//   mark or a guide, a note only with NG or 保留 and within its bound, a name only with
//   Name, printable and within its bound;
// - a taken note or name holds whole characters only (no lone surrogate) and no line or
//   paragraph separator, and a name at least one character that shows;
// - a taken request reads the same when written out again as QJsonDocument holds it (its
//   members in another order and spacing);
// - reading the same bytes again gives the same answer.
// The same bytes as the frames a browser sends on its WebSocket: whether one came unmasked
// does not depend on the pieces they arrive in.
#include "FuzzSupport.h"
#include "serve/BrowserRequest.h"
#include "serve/ClientFrames.h"

#include <QJsonDocument>
#include <cstdint>

using namespace orvanel;

namespace {

void checkFrames(QByteArrayView bytes)
{
    ClientFrames whole;
    const bool masked = whole.take(bytes);
    ClientFrames pieces;
    bool piecesMasked = true;
    // Pieces of growing sizes, as a network might cut them.
    for (qsizetype at = 0, piece = 1; at < bytes.size(); at += piece, ++piece)
        piecesMasked = pieces.take(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    FUZZ_CHECK(masked == piecesMasked);
    if (!masked)
        FUZZ_CHECK(!whole.take("x")); // once unmasked, always
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFrames(bytes);
    const BrowserRequestReading reading = readBrowserRequest(bytes);
    FUZZ_CHECK(reading.request.has_value() == reading.refusal.isEmpty());
    const BrowserRequestReading again = readBrowserRequest(bytes);
    FUZZ_CHECK(again.refusal == reading.refusal && again.request.has_value() == reading.request.has_value());
    if (!reading.request)
        return 0;

    using Kind = BrowserRequest::Kind;
    const BrowserRequest &request = *reading.request;
    const bool namesDevice = request.kind == Kind::Mark || request.kind == Kind::Guide;
    if (namesDevice)
        FUZZ_CHECK(relayOfDeviceText(relayText(request.relay)) == request.relay);
    else
        FUZZ_CHECK(request.relay == 0);
    const bool takesNote = request.kind == Kind::Mark
        && (request.mark == BrowserRequest::Mark::Failed || request.mark == BrowserRequest::Mark::OnHold);
    FUZZ_CHECK(request.note.size() <= kMaxNoteCharacters && (takesNote || request.note.isEmpty()));
    FUZZ_CHECK(request.note == request.note.trimmed());
    if (request.kind == Kind::Name)
        FUZZ_CHECK(phoneName(request.name) == request.name);
    else
        FUZZ_CHECK(request.name.isEmpty());
    for (const QString &text : { request.note, request.name })
        FUZZ_CHECK(text.isValidUtf16() && !text.contains(QChar(0x2028)) && !text.contains(QChar(0x2029)));
    FUZZ_CHECK(request.kind != Kind::Name || !request.name.trimmed().isEmpty());
    const QByteArray rewritten = QJsonDocument::fromJson(bytes.toByteArray()).toJson(QJsonDocument::Compact);
    const BrowserRequestReading reread = readBrowserRequest(rewritten);
    FUZZ_CHECK(reread.request && reread.request->kind == request.kind
        && reread.request->relay == request.relay && reread.request->mark == request.mark
        && reread.request->note == request.note && reread.request->name == request.name);
    FUZZ_CHECK(again.request->kind == request.kind && again.request->relay == request.relay
        && again.request->note == request.note && again.request->name == request.name);
    return 0;
}
