#include "speech/Announcer.h"

#include "core/Logging.h"
#include "speech/Voice.h"

namespace orvanel {

namespace {

// The announcement spoken; what the voice threw instead, if anything.
std::exception_ptr spokenOrFailure(Voice &voice, const Announcement &announcement)
{
    try {
        const QString text = announcementFor(announcement, voice);
        qCInfo(lcSpeech).noquote() << "speaking" << text;
        voice.speak(text);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

Announcer::Announcer(std::unique_ptr<Voice> voice, QObject *parent)
    : QObject(parent)
    , voice_(std::move(voice))
{
    if (!voice_)
        return;
    thread_.setObjectName(QStringLiteral("voice"));
    speaker_ = new QObject;
    speaker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, speaker_, &QObject::deleteLater);
    // The speaker lives on the voice's thread, so each announcement is queued to it, and
    // finished, emitted there, is queued back to whoever listens.
    connect(this, &Announcer::handedOver, speaker_,
        [this](const Announcement &announcement) { emit finished(spokenOrFailure(*voice_, announcement)); });
    thread_.start();
}

Announcer::~Announcer()
{
    if (!voice_)
        return;
    voice_->silence();
    thread_.quit();
    thread_.wait();
}

void Announcer::announce(const Announcement &announcement)
{
    if (voice_)
        emit handedOver(announcement, QPrivateSignal());
}

} // namespace orvanel
