#pragma once

#include "core/Errors.h"
#include "speech/Voice.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace orvanel::test {

// A voice that says nothing, safe to watch from the test's thread while the voice's thread
// speaks: it keeps each text, takes the speaking time it is given (none at first) unless
// released or silenced first, and fails on request.
class FakeVoice : public Voice {
public:
    using Clock = std::chrono::steady_clock;

    void speak(const QString &text) override
    {
        std::unique_lock lock(mutex_);
        if (silenced_)
            return;
        texts_ << text;
        speaking_ = true;
        released_ = false;
        started_ = Clock::now();
        if (onStart)
            onStart();
        changed_.wait_for(lock, speakingTime_, [this] { return released_ || silenced_; });
        speaking_ = false;
        ended_ = Clock::now();
        if (fail_)
            throw SpeechError(QStringLiteral("音声出力に書き込めません: Broken pipe"));
    }
    void silence() noexcept override
    {
        const std::lock_guard lock(mutex_);
        silenced_ = true;
        changed_.notify_all();
    }

    void setSpeakingTime(std::chrono::milliseconds time)
    {
        const std::lock_guard lock(mutex_);
        speakingTime_ = time;
    }
    void setFailing(bool fail)
    {
        const std::lock_guard lock(mutex_);
        fail_ = fail;
    }
    // Ends the announcement under way now.
    void release()
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    QStringList texts() const
    {
        const std::lock_guard lock(mutex_);
        return texts_;
    }
    bool isSpeaking() const
    {
        const std::lock_guard lock(mutex_);
        return speaking_;
    }
    // When the last announcement began and ended.
    Clock::time_point started() const
    {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    Clock::time_point ended() const
    {
        const std::lock_guard lock(mutex_);
        return ended_;
    }

    // Runs on the voice's thread as an announcement begins.
    std::function<void()> onStart;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QStringList texts_;
    std::chrono::milliseconds speakingTime_ { 0 };
    bool fail_ = false;
    bool released_ = false;
    bool silenced_ = false;
    bool speaking_ = false;
    Clock::time_point started_;
    Clock::time_point ended_;
};

} // namespace orvanel::test
