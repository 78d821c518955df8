// Any bytes as the start of a request to the phone view's server, read as its gate reads
// them. Checked for every input:
// - a complete head lies within the bytes and the size limit, and has no more fields than
//   the limit; its method is a token and its target a path;
// - a head is incomplete only while the bytes are fewer than the limit;
// - every field name is in lower case, every value free of line breaks;
// - the pairing cookie, when found, is part of the Cookie field;
// - reading more of the same bytes never turns a complete head into another.
#include "FuzzSupport.h"
#include "serve/Pairing.h"
#include "serve/RequestHead.h"

#include <cstdint>

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const HeadLimits limits { 512, 8 };
    const HeadReading reading = readRequestHead(bytes, limits);
    using Status = HeadReading::Status;
    if (reading.status == Status::Incomplete)
        FUZZ_CHECK(bytes.size() < limits.maxBytes);
    if (reading.status != Status::Complete)
        return 0;

    const RequestHead &head = reading.head;
    FUZZ_CHECK(reading.length > 0 && reading.length <= bytes.size() && reading.length <= limits.maxBytes);
    FUZZ_CHECK(int(head.fields.size()) <= limits.maxFields);
    FUZZ_CHECK(!head.method.isEmpty() && !head.method.contains(' '));
    FUZZ_CHECK(head.target.startsWith('/') && head.path().startsWith('/'));
    for (const auto &[name, value] : head.fields) {
        FUZZ_CHECK(name == name.toLower());
        FUZZ_CHECK(!value.contains('\n') && !value.contains('\r'));
    }
    const QByteArray cookie = head.field("cookie");
    FUZZ_CHECK(cookie.contains(cookieValue(cookie, "orvanel-8080").toByteArray()));

    const HeadReading again = readRequestHead(bytes.first(reading.length), limits);
    FUZZ_CHECK(again.status == Status::Complete && again.length == reading.length);
    FUZZ_CHECK(again.head.target == head.target && again.head.fields == head.fields);
    return 0;
}
