#pragma once

#include "serve/PairingWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvanel {

// A browser paired with the phone view, as the store keeps it. The pairing value itself
// stays with the browser: the store keeps its SHA-256 digest, which names the pairing.
struct PairedBrowser {
    QByteArray digest; // 64 hexadecimal digits
    QString device; // what it runs on, from its User-Agent: "Android", "iPhone", …
    qint64 pairedAt = 0; // milliseconds since the epoch
    qint64 lastSeen = 0;
    QString name; // what the phone's user typed once, for the marks it sets; empty before
};

inline constexpr int kMaxPairedBrowsers = 64;

// A new pairing: the value only the browser keeps, and the digest of the pairing it
// replaced to stay within the bound (empty when none).
struct NewPairing {
    QByteArray value;
    QByteArray replaced;
};

// The browsers paired with the phone view. Kept for the run only, or in a file of the
// data folder (keepIn) so that a phone paired before reconnects after a restart. The file
// is readable by its owner only and is replaced whole when a pairing comes or goes, a name
// changes or a browser is seen in a new minute, so that a crash leaves the old file or the
// new one, never a part of either; it is written from a thread of its own (PairingWriter),
// changes that come together in one write. At most maxBrowsers are kept; a new pairing
// beyond them replaces the one seen longest ago.
class PairingStore : public QObject {
    Q_OBJECT
public:
    explicit PairingStore(int maxBrowsers = kMaxPairedBrowsers);
    ~PairingStore() override;

    // Reads the pairings kept in the file and keeps every change there from now on. A file
    // that cannot be read leaves no pairing; the message says why. Tests may write the file
    // their own way (a slow disk).
    std::optional<QString> keepIn(const QString &fileName, PairingWriter::WriteFile writeFile = {});

    // Pairs a new browser; its pairing value has 32 hexadecimal digits from the system's
    // secure source.
    NewPairing pair(const QString &device, qint64 time);
    // The browser that holds this pairing value; nullptr for none. Takes the same time
    // whichever browser it is.
    const PairedBrowser *find(QByteArrayView value) const;
    // The browser was seen at the time; whether that changed the minute shown for it.
    bool seen(const QByteArray &digest, qint64 time);
    // The browser of this pairing; nullptr when it was revoked.
    const PairedBrowser *byDigest(QByteArrayView digest) const;
    // Keeps the name (bounded and checked by phoneName) with the browser's pairing; the
    // file is written only when the name is new.
    bool setName(QByteArrayView digest, const QString &name);
    // The digest is taken by value, as it may be the store's own.
    bool revoke(QByteArray digest);

    const std::vector<PairedBrowser> &browsers() const { return browsers_; }
    // Why the file could not be written the last time; empty when it was.
    const QString &saveError() const { return saveError_; }
    // Writes what waits at once and returns when it is written, its outcome in saveError.
    void waitSaved();

signals:
    // A browser was paired, revoked, named or seen in a new minute.
    void changed();
    // A write ended, well or not (saveError).
    void saved();
    // From the writer's thread: how its write ended; taken in on the store's.
    void writeEnded(const QString &failure, QPrivateSignal);

private:
    void save();
    void takeSaveResult(const QString &failure);

    int maxBrowsers_;
    QString fileName_;
    std::vector<PairedBrowser> browsers_;
    QString saveError_;
    std::unique_ptr<PairingWriter> writer_;
};

// The file of the pairings of the server on this port in the program's data folder:
// phone-pairings-PORT.json.
QString pairingFileFor(const QString &dataFolder, quint16 port);

// What a User-Agent says the browser runs on, in one word the pairing list can show.
QString deviceOf(QByteArrayView userAgent);

} // namespace orvanel
