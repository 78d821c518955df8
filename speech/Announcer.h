#pragma once

#include "speech/SpeechStep.h"
#include "speech/Voice.h"

#include <QObject>
#include <QThread>
#include <exception>
#include <memory>

namespace orvanel {

// The program's voice on a thread of its own, so that the window's thread never waits
// while it speaks: the window hands over an announcement and goes on; finished follows on
// the window's thread once it has been spoken. main makes it, with the voice of the run or
// none, and passes it to the window; it outlives the window.
class Announcer : public QObject {
    Q_OBJECT
public:
    // Without a voice the run has no speech, and no thread.
    explicit Announcer(std::unique_ptr<Voice> voice = {}, QObject *parent = nullptr);
    // Silences the voice and waits for its thread: ending never waits for an announcement.
    ~Announcer() override;
    Announcer(const Announcer &) = delete;
    Announcer &operator=(const Announcer &) = delete;

    bool hasVoice() const { return voice_ != nullptr; }
    // Reads the comment and speaks the announcement on the voice's thread. One at a time:
    // the caller waits for finished before it hands over the next.
    void announce(const Announcement &announcement);

signals:
    // The announcement has been spoken; failure holds what the voice threw instead (a
    // SpeechError when it could not speak).
    void finished(const std::exception_ptr &failure);
    // To the voice's thread.
    void handedOver(const orvanel::Announcement &announcement, QPrivateSignal);

private:
    std::unique_ptr<Voice> voice_;
    QThread thread_;
    // Lives on the voice's thread: announcements are queued to it.
    QObject *speaker_ = nullptr;
};

} // namespace orvanel
