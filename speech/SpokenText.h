#pragma once

#include <QString>

namespace orvanel {

// The last change as the window shows it.
struct LastChangeTexts {
    QString relay; // lastRelayEdit
    QString comment; // lastCommentEdit
    QString state; // lastEdgeEdit: "ON", "OFF" or empty
};

// Each character of the text in its katakana reading (digits and the upper-case hex
// letters A to F) or as it is, each followed by one blank, so the voice reads a relay
// number digit by digit.
QString spokenDigits(const QString &text);

// What the voice says for the last change: the relay number digit by digit, the comment
// and a carriage return when asked for, then "、オオン" for "ON" and "、オフ" otherwise.
QString announcementText(const LastChangeTexts &lastChange, bool withComment);

} // namespace orvanel
