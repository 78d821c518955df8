#pragma once

#include <QString>

class QTextStream;

namespace orvanel {

// --say: speaks the text as the comment of an announcement is spoken, for a user checking
// the sound. The text handed to the voice (the comment read into kana) goes to `out` on
// one line; then the voice speaks it on the sound output, or into the WAV file `wavFile`
// when one is named. Returns the exit status: 0, or 1 with the reason on `err` when the
// voice cannot be made or speak, or the file cannot be written.
int sayComment(const QString &text, const QString &wavFile, QTextStream &out, QTextStream &err);

} // namespace orvanel
