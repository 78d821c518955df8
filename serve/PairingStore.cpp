/*
 * Remembers the paired browsers in memory and in a JSON file, each by the SHA-256 digest of its
 * pairing value, so the value itself is never stored. keepIn loads the file and sets up the
 * writer; after that pair, seen, setName and revoke change the list, pass the whole of it to the
 * writer through save() and emit changed(). The outcome of a write travels back as the queued
 * signal writeEnded to takeSaveResult, which sets saveError_ and emits saved().
 */
#include "serve/PairingStore.h"

#include "core/Errors.h"
#include "core/Logging.h"
#include "core/WholeFile.h"
#include "serve/BrowserRequest.h"
#include "serve/Pairing.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>

namespace orvanel {

namespace {

// A file of kMaxPairedBrowsers entries takes some 12 KiB.
constexpr qint64 kMaxFileBytes = qint64 { 256 } * 1024;
constexpr qsizetype kDigestDigits = 64;
constexpr qsizetype kMaxDeviceCharacters = 32;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QByteArray digestOf(QByteArrayView value)
{
    return QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex();
}

// fromHex skips characters that are not hexadecimal and toHex writes small letters, so the round
// trip gives back the same text only for 64 clean lower-case digits, the form digestOf makes.
bool isDigest(const QByteArray &text)
{
    return text.size() == kDigestDigits && QByteArray::fromHex(text).toHex() == text;
}

// The entries of the file that are whole; anything else in it is left out.
std::vector<PairedBrowser> readBrowsers(const QJsonArray &entries)
{
    std::vector<PairedBrowser> browsers;
    for (const auto &value : entries) {
        const QJsonObject entry = value.toObject();
        PairedBrowser browser { entry[u"digest"].toString().toLatin1(),
            entry[u"device"].toString().left(kMaxDeviceCharacters), qint64(entry[u"paired"].toDouble()),
            qint64(entry[u"seen"].toDouble()), phoneName(entry[u"name"].toString()).value_or(QString()) };
        // Of two entries with the same digest the first one stays, so a digest stands for one
        // browser at most.
        const bool known = std::any_of(browsers.begin(), browsers.end(),
            [&](const PairedBrowser &other) { return other.digest == browser.digest; });
        if (isDigest(browser.digest) && !known)
            browsers.push_back(std::move(browser));
    }
    return browsers;
}

QByteArray fileBytes(const std::vector<PairedBrowser> &browsers)
{
    QJsonArray entries;
    for (const PairedBrowser &browser : browsers)
        entries.append(QJsonObject { { QStringLiteral("digest"), QString::fromLatin1(browser.digest) },
            { QStringLiteral("device"), browser.device }, { QStringLiteral("paired"), browser.pairedAt },
            { QStringLiteral("seen"), browser.lastSeen }, { QStringLiteral("name"), browser.name } });
    return QJsonDocument(QJsonObject { { QStringLiteral("pairings"), entries } }).toJson();
}

// Gives end() for an empty list, which must not be erased or read: callers make sure there is an
// entry. Among equal times the earliest in the list is taken.
auto seenLongestAgo(std::vector<PairedBrowser> &browsers)
{
    return std::min_element(browsers.begin(), browsers.end(),
        [](const PairedBrowser &a, const PairedBrowser &b) { return a.lastSeen < b.lastSeen; });
}

} // namespace

PairingStore::PairingStore(int maxBrowsers)
    : maxBrowsers_(std::max(maxBrowsers, 1))
{
    // Queued, so that takeSaveResult runs later from the store's own event loop and not inside the
    // writer's callback, where it would touch saveError_ from the writer's thread.
    connect(this, &PairingStore::writeEnded, this, &PairingStore::takeSaveResult, Qt::QueuedConnection);
}

PairingStore::~PairingStore()
{
    writer_.reset(); // the last write is done before the store goes
}

std::optional<QString> PairingStore::keepIn(const QString &fileName, PairingWriter::WriteFile writeFile)
{
    writer_.reset();
    fileName_ = fileName;
    writer_ = std::make_unique<PairingWriter>(
        fileName, [this](const QString &failure) { emit writeEnded(failure, QPrivateSignal()); },
        std::move(writeFile));
    // From here the list holds what the file gives and nothing from before. A file that does not
    // exist yet is no failure: the store starts empty.
    browsers_.clear();
    if (!QFileInfo::exists(fileName))
        return std::nullopt;
    const auto failure = [&](const QString &reason) {
        return QStringLiteral("スマホのペアリングを読めません (%1): %2。ペアリングしたスマホは QR "
                              "コードをもう一度読み取ってください。")
            .arg(fileName, reason);
    };
    QJsonParseError error {};
    QJsonDocument document;
    try {
        document = QJsonDocument::fromJson(readWholeFile(fileName, kMaxFileBytes), &error);
    } catch (const AppError &failed) {
        return failure(failed.message());
    }
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(error.errorString());
    browsers_ = readBrowsers(document.object()[u"pairings"].toArray());
    // The file may hold more than this store's limit. With a limit of 16 and 18 entries, the two
    // seen longest ago go; the file itself keeps them until the next save.
    while (browsers_.size() > std::size_t(maxBrowsers_))
        browsers_.erase(seenLongestAgo(browsers_));
    // Made readable by others outside the program: it is the owner's alone again.
    if ((QFile::permissions(fileName) & kGroupOrOthers) != 0)
        QFile::setPermissions(fileName, kOwnerOnly);
    return std::nullopt;
}

NewPairing PairingStore::pair(const QString &device, qint64 time)
{
    NewPairing pairing { randomSecret(), {} };
    // maxBrowsers_ is at least 1, so a full list has an entry to replace. Its digest is copied out
    // before the erase makes the iterator invalid; the caller needs it to close the pages of that
    // browser.
    if (browsers_.size() >= std::size_t(maxBrowsers_)) {
        const auto replaced = seenLongestAgo(browsers_);
        pairing.replaced = replaced->digest;
        browsers_.erase(replaced);
    }
    browsers_.push_back({ digestOf(pairing.value), device.left(kMaxDeviceCharacters), time, time, {} });
    save();
    emit changed();
    return pairing;
}

// Hashes the value and compares it with every entry, going on after a match so that the time does
// not show its place. The pointer leads into browsers_ and holds only until the list next changes.
const PairedBrowser *PairingStore::find(QByteArrayView value) const
{
    const QByteArray digest = digestOf(value);
    const PairedBrowser *found = nullptr;
    for (const PairedBrowser &browser : browsers_)
        if (equalInConstantTime(browser.digest, digest))
            found = &browser;
    return found;
}

bool PairingStore::seen(const QByteArray &digest, qint64 time)
{
    constexpr qint64 kMinuteMs = 60'000;
    bool newMinute = false;
    for (PairedBrowser &browser : browsers_) {
        if (browser.digest != digest)
            continue;
        // Whole minutes are compared, not the time passed: 59,999 to 60,000 ms is a new minute,
        // 60,000 to 119,999 is not. So frequent calls do not each cause a write; within a minute
        // lastSeen moves in memory only.
        newMinute = browser.lastSeen / kMinuteMs != time / kMinuteMs;
        browser.lastSeen = time;
    }
    if (newMinute) {
        save();
        emit changed();
    }
    return newMinute;
}

const PairedBrowser *PairingStore::byDigest(QByteArrayView digest) const
{
    const auto found = std::find_if(browsers_.begin(), browsers_.end(),
        [digest](const PairedBrowser &browser) { return browser.digest == digest; });
    return found == browsers_.end() ? nullptr : &*found;
}

// False means that phoneName refused the name or no browser has the digest. Giving the name it
// already has succeeds without a write or a signal.
bool PairingStore::setName(QByteArrayView digest, const QString &name)
{
    const std::optional<QString> checked = phoneName(name);
    const auto found = std::find_if(browsers_.begin(), browsers_.end(),
        [digest](const PairedBrowser &browser) { return browser.digest == digest; });
    if (!checked || found == browsers_.end())
        return false;
    if (found->name != *checked) {
        found->name = *checked;
        save();
        emit changed();
    }
    return true;
}

// The digest is a copy on purpose: remove_if moves entries about, and a reference to the digest
// inside one of them could change halfway through.
bool PairingStore::revoke(QByteArray digest)
{
    const auto end = std::remove_if(browsers_.begin(), browsers_.end(),
        [&](const PairedBrowser &browser) { return browser.digest == digest; });
    if (end == browsers_.end())
        return false;
    browsers_.erase(end, browsers_.end());
    save();
    emit changed();
    return true;
}

// The bytes are made here, the file written on the writer's thread.
void PairingStore::save()
{
    // Before keepIn there is no writer, and the pairings live in memory alone.
    if (writer_)
        writer_->write(fileBytes(browsers_));
}

void PairingStore::takeSaveResult(const QString &failure)
{
    // An empty failure means the write succeeded and clears an earlier error. saved() follows
    // either way, so its receivers look at saveError_ for the outcome.
    saveError_ = failure.isEmpty()
        ? QString()
        : QStringLiteral("スマホのペアリングを保存できません (%1): %2").arg(fileName_, failure);
    if (!saveError_.isEmpty())
        qCInfo(lcServe).noquote() << saveError_;
    emit saved();
}

void PairingStore::waitSaved()
{
    if (!writer_)
        return;
    // After the flush the result may still wait as a posted event; delivering it here brings
    // saveError_ up to date before the return. Call this on the store's own thread, as
    // sendPostedEvents requires.
    writer_->flush();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QString pairingFileFor(const QString &dataFolder, quint16 port)
{
    return dataFolder + QStringLiteral("/phone-pairings-%1.json").arg(port);
}

QString deviceOf(QByteArrayView userAgent)
{
    // The first that the User-Agent names; an iPad or a phone also names the system beneath.
    static const std::array<std::pair<QByteArrayView, QString>, 7> kDevices { {
        { "iPhone", QStringLiteral("iPhone") },
        { "iPad", QStringLiteral("iPad") },
        { "Android", QStringLiteral("Android") },
        { "Windows", QStringLiteral("Windows") },
        { "CrOS", QStringLiteral("Chromebook") },
        { "Macintosh", QStringLiteral("Mac") },
        { "Linux", QStringLiteral("Linux") },
    } };
    // The order of the table decides: "Linux; Android 14" holds both words and gives Android,
    // because that entry comes before Linux. The match is case-sensitive.
    for (const auto &[word, device] : kDevices)
        if (QByteArrayView(userAgent).indexOf(word) >= 0)
            return device;
    return QStringLiteral("ブラウザー");
}

} // namespace orvanel
