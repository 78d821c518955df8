// Any bytes as a message a page sends to the phone view's server, read as the server reads
// them. Checked for every input:
// - a request is taken or refused with a reason, never both or neither;
// - a taken request carries only what its kind allows: a relay the monitor can name for a
//   mark or a guide, a note only with NG or 保留 and within its bound, a name only with
//   Name, printable and within its bound;
// - reading the same bytes again gives the same answer.
#include "FuzzSupport.h"
#include "serve/BrowserRequest.h"

#include <cstdint>

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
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
    FUZZ_CHECK(again.request->kind == request.kind && again.request->relay == request.relay
        && again.request->note == request.note && again.request->name == request.name);
    return 0;
}
