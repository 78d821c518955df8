/*
 * Holds one voice and a ready flag: createVoice fills both through a maker that setVoiceMaker can
 * replace, and readyVoice gives out the voice while the flag is set.
 */
#include "speech/VoiceHolder.h"

#include "core/Logging.h"
#include "speech/EspeakVoice.h"

namespace orvanel {

std::unique_ptr<Voice> GB_Voice;
bool GB_VoiceReady = false;

namespace {

VoiceMaker &voiceMaker()
{
    static VoiceMaker maker = makeJapaneseVoice;
    return maker;
}

} // namespace

void setVoiceMaker(VoiceMaker maker)
{
    voiceMaker() = std::move(maker);
}

void createVoice()
{
    // Lowered first, so a maker that throws leaves readyVoice returning null.
    GB_VoiceReady = false;
    try {
        GB_Voice.reset();
        // An empty maker is passed over, as calling it would throw.
        if (voiceMaker())
            GB_Voice = voiceMaker()();
        GB_VoiceReady = GB_Voice != nullptr;
    } catch (const std::exception &error) {
        // No speech for this run, and no message: the program works as well without it.
        qCInfo(lcSpeech) << "no voice for this run:" << error.what();
    } catch (...) {
        qCInfo(lcSpeech) << "no voice for this run";
    }
}

Voice *readyVoice()
{
    return GB_VoiceReady ? GB_Voice.get() : nullptr;
}

void releaseVoice()
{
    GB_VoiceReady = false;
    GB_Voice.reset();
}

} // namespace orvanel
