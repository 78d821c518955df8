#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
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

// The browsers paired with the phone view. Kept for the run only, or in a file of the
// data folder (keepIn) so that a phone paired before reconnects after a restart. The file
// is readable by its owner only and is replaced whole on every pairing and revocation,
// so that a crash leaves the old file or the new one, never a part of either. At most
// maxBrowsers are kept; a new pairing beyond them replaces the one seen longest ago.
class PairingStore {
public:
    explicit PairingStore(int maxBrowsers = kMaxPairedBrowsers);

    // Reads the pairings kept in the file and keeps every change there from now on. A file
    // that cannot be read leaves no pairing; the message says why.
    std::optional<QString> keepIn(const QString &fileName);

    // Pairs a new browser and returns its pairing value (32 hexadecimal digits from the
    // system's secure source), which only the browser keeps.
    QByteArray pair(const QString &device, qint64 time);
    // The browser that holds this pairing value; nullptr for none. Takes the same time
    // whichever browser it is.
    const PairedBrowser *find(QByteArrayView value) const;
    void seen(const QByteArray &digest, qint64 time);
    // The browser of this pairing; nullptr when it was revoked.
    const PairedBrowser *byDigest(QByteArrayView digest) const;
    // Keeps the name (bounded and checked by phoneName) with the browser's pairing.
    bool setName(QByteArrayView digest, const QString &name);
    // The digest is taken by value, as it may be the store's own.
    bool revoke(QByteArray digest);

    const std::vector<PairedBrowser> &browsers() const { return browsers_; }
    // Why the file could not be written the last time; empty when it was.
    const QString &saveError() const { return saveError_; }

private:
    void save();

    int maxBrowsers_;
    QString fileName_;
    std::vector<PairedBrowser> browsers_;
    QString saveError_;
};

// The file of the pairings of the server on this port in the program's data folder:
// phone-pairings-PORT.json.
QString pairingFileFor(const QString &dataFolder, quint16 port);

// What a User-Agent says the browser runs on, in one word the pairing list can show.
QString deviceOf(QByteArrayView userAgent);

} // namespace orvanel
