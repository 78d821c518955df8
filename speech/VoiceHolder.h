#pragma once

#include "speech/Voice.h"

#include <functional>
#include <memory>

namespace orvanel {

// The program's one voice: empty until created, released at program end.
extern std::unique_ptr<Voice> GB_Voice;
// True only once GB_Voice holds a voice.
extern bool GB_VoiceReady;

using VoiceMaker = std::function<std::unique_ptr<Voice>()>;

// What createVoice makes: the Japanese voice on the sound output unless replaced. Tests
// put their own in place so that no window they build reaches the sound card.
void setVoiceMaker(VoiceMaker maker);

// The last step of the main window's creation. A machine without the speech engine, its
// Japanese voice or a sound output simply runs without speech: nothing is shown.
void createVoice();

// The voice when it is ready, otherwise null.
Voice *readyVoice();

// Program end, after the main window is gone.
void releaseVoice();

// Releases the voice when it goes out of scope; main declares it before the main window
// so that the voice outlives the window.
class VoiceRelease {
public:
    VoiceRelease() = default;
    VoiceRelease(const VoiceRelease &) = delete;
    VoiceRelease &operator=(const VoiceRelease &) = delete;
    ~VoiceRelease() { releaseVoice(); }
};

} // namespace orvanel
