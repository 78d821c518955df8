/*
 * Prints the spoken form of a text, then has a voice say it; a standard exception becomes a
 * message and status 1.
 */
#include "app/SayCommand.h"

#include "core/Errors.h"
#include "speech/EspeakVoice.h"
#include "speech/WavFileOutput.h"

#include <QTextStream>

namespace orvanel {

int sayComment(const QString &text, const QString &wavFile, QTextStream &out, QTextStream &err)
{
    try {
        const std::unique_ptr<Voice> voice = wavFile.isEmpty()
            ? makeJapaneseVoice()
            : std::make_unique<EspeakVoice>(std::make_unique<WavFileOutput>(wavFile));
        const QString spoken = voice->spokenComment(text);
        out << spoken << '\n';
        // Flushed first, so that the line is out before speaking starts or fails.
        out.flush();
        voice->speak(spoken);
        return 0;
    } catch (const std::exception &error) {
        err << exceptionMessage(error) << '\n';
        return 1;
    }
}

} // namespace orvanel
