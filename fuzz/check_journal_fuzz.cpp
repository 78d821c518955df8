// A check file fed any bytes, as a disk, a power cut or another program may leave it.
// Checked for every input:
// - reading never fails: it stops at the first record that is cut short or damaged, and the
//   whole records it read end within the file;
// - what was read, written out compacted and read again, is the same check;
// - the records after a cut are those a writer appends to: reading the whole records alone
//   gives the same check.
#include "FuzzSupport.h"
#include "history/CheckJournal.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = checkFileStart() + QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<CheckRead> read = readCheckFile(bytes);
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(read->wholeBytes >= kCheckFileMagicSize && read->wholeBytes <= bytes.size());

    const std::optional<CheckRead> again = readCheckFile(compactedCheckFile(read->state));
    FUZZ_CHECK(again && !again->tailDropped());
    FUZZ_CHECK(again->state.listed().size() == read->state.listed().size());
    FUZZ_CHECK(again->state.summary() == read->state.summary());
    FUZZ_CHECK(again->state.edges() == read->state.edges());

    const std::optional<CheckRead> whole = readCheckFile(bytes.left(read->wholeBytes));
    FUZZ_CHECK(whole && !whole->tailDropped() && whole->state == read->state);
    return 0;
}
