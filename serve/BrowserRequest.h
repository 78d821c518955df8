#pragma once

#include "monitor/RelayNumbers.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace orvanel {

// What a paired page may ask over /live: a device's mark, 次の確認, a device to guide, the
// phone's name, or an output test. Nothing else is read.
struct BrowserRequest {
    enum class Kind { Mark, Next, Guide, Name, Output };
    // 対象外, NG, 保留 and 取消 (the mark taken back); 済 comes from the edges only.
    enum class Mark { Excluded, Failed, OnHold, Cancel };

    Kind kind = Kind::Next;
    RelayNumber relay = 0; // Mark, Guide
    Mark mark = Mark::Excluded;
    QString note; // NG and 保留 only, may be empty
    QString name; // Name
    // Output: ON while held (and kept alive, at least every OutputTests' bound), let go, or
    // a pulse.
    enum class Output { Hold, Keep, Release, Pulse };
    Output output = Output::Hold;
};

// A request as read, or why it was refused, in words the page shows.
struct BrowserRequestReading {
    std::optional<BrowserRequest> request;
    QString refusal;
};

// A phone's holder is one of the check's people, whose names the PC bounds alike.
inline constexpr qsizetype kMaxPhoneNameCharacters = 40;
inline constexpr qsizetype kMaxNoteCharacters = 200;

// Reads one text message strictly: a JSON object of a known type with exactly its fields,
// each of its type and within its bounds (docs/live-messages.md).
BrowserRequestReading readBrowserRequest(QByteArrayView message);

// The name trimmed, when it is 1 to kMaxPhoneNameCharacters printable characters (no line
// or paragraph separator, no lone surrogate), at least one of them one that shows.
std::optional<QString> phoneName(const QString &typed);

// A mark as the page names it: "excluded", "failed", "onHold" or "cancel".
QString markName(BrowserRequest::Mark mark);

} // namespace orvanel
