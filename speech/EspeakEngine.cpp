#include "speech/EspeakEngine.h"

#include "core/Errors.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <exception>

namespace orvanel {

namespace {

// The synthesis under way; the engine calls back through plain functions.
struct Synthesis {
    const EspeakEngine::SampleSink *sink;
    std::exception_ptr error;
    QString phonemes;
};
Synthesis *current = nullptr;

void appendWords(QString &words, const char *more)
{
    const QString clause = QString::fromUtf8(more).simplified();
    if (!words.isEmpty() && !clause.isEmpty())
        words += u' ';
    words += clause;
}

// Returning 1 stops the synthesis. No exception may unwind through the library: it is
// kept and stops the synthesis.
int onSamples(short *samples, int count, espeak_EVENT *)
{
    if (!current || !samples || count <= 0)
        return 0;
    try {
        return (*current->sink)(samples, static_cast<std::size_t>(count)) ? 0 : 1;
    } catch (...) {
        current->error = std::current_exception();
        return 1;
    }
}

// Each clause's phonemes as the voice is about to say them; a failure to keep them is
// kept like a sink's.
int onClausePhonemes(const char *phonemes)
{
    if (!current || !phonemes)
        return 0;
    try {
        appendWords(current->phonemes, phonemes);
    } catch (...) {
        current->error = std::current_exception();
    }
    return 0;
}

QString statusText(espeak_ng_STATUS status)
{
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

} // namespace

EspeakEngine &EspeakEngine::instance()
{
    static EspeakEngine engine;
    if (!engine.failure_.isEmpty())
        throw SpeechError(engine.failure_);
    return engine;
}

EspeakEngine::EspeakEngine()
{
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        failure_ = QStringLiteral("音声エンジンを初期化できません: %1").arg(statusText(status));
        return;
    }
    espeak_SetSynthCallback(onSamples);
    // The engine hands a clause's phonemes in IPA to the callback only while it writes them
    // to a trace as well: the trace goes nowhere.
    discardedTrace_ = std::fopen("/dev/null", "we");
    if (discardedTrace_) {
        espeak_SetPhonemeTrace(espeakPHONEMES_IPA, discardedTrace_);
        espeak_SetPhonemeCallback(onClausePhonemes);
    }
    status = espeak_ng_SetVoiceByName("ja");
    if (status != ENS_OK) {
        failure_ = QStringLiteral("日本語の音声がありません: %1").arg(statusText(status));
        return;
    }
    sampleRate_ = espeak_ng_GetSampleRate();
}

QString EspeakEngine::synthesize(const QString &text, const SampleSink &sink)
{
    const QByteArray utf8 = text.toUtf8();
    Synthesis synthesis { &sink, nullptr, QString() };
    current = &synthesis;
    const espeak_ng_STATUS status = espeak_ng_Synthesize(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER,
        0, espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
    current = nullptr;
    if (synthesis.error)
        std::rethrow_exception(synthesis.error);
    if (status != ENS_OK)
        throw SpeechError(QStringLiteral("音声を合成できません: %1").arg(statusText(status)));
    return synthesis.phonemes;
}

QString EspeakEngine::spokenPhonemes(const QString &text)
{
    return synthesize(text, [](const std::int16_t *, std::size_t) { return true; });
}

QString EspeakEngine::phonemeNames(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const void *rest = utf8.constData();
    QString names;
    while (rest)
        appendWords(names, espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, 0));
    return names;
}

} // namespace orvanel
