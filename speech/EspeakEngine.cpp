#include "speech/EspeakEngine.h"

#include "core/Errors.h"

#include <espeak-ng/espeak_ng.h>
#include <exception>

namespace orvanel {

namespace {

// The synthesis under way; the engine calls back through a plain function.
struct Synthesis {
    const EspeakEngine::SampleSink *sink;
    std::exception_ptr error;
};
Synthesis *current = nullptr;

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
    status = espeak_ng_SetVoiceByName("ja");
    if (status != ENS_OK) {
        failure_ = QStringLiteral("日本語の音声がありません: %1").arg(statusText(status));
        return;
    }
    sampleRate_ = espeak_ng_GetSampleRate();
}

void EspeakEngine::synthesize(const QString &text, const SampleSink &sink)
{
    const QByteArray utf8 = text.toUtf8();
    Synthesis synthesis { &sink, nullptr };
    current = &synthesis;
    const espeak_ng_STATUS status = espeak_ng_Synthesize(
        utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    current = nullptr;
    if (synthesis.error)
        std::rethrow_exception(synthesis.error);
    if (status != ENS_OK)
        throw SpeechError(QStringLiteral("音声を合成できません: %1").arg(statusText(status)));
}

} // namespace orvanel
