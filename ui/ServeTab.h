#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace orvanel {

class Dialogs;
class QrCodeView;

// A browser paired with the phone view, as the tab lists it.
struct PairedPhone {
    QByteArray id;
    QString device; // "Android", "iPhone", …
    QDateTime pairedAt;
    QDateTime lastSeen;
};

// The tab that pairs a phone with the program while it serves the phone view: the
// address and its QR code, how many browsers are watching, and the phones paired, each of
// which can be revoked.
class ServeTab : public QWidget {
    Q_OBJECT
public:
    ServeTab(int maxBrowsers, Dialogs &dialogs, QWidget *parent = nullptr);

    void showAddress(const QString &url);
    void showBrowserCount(int count);
    // The server listens on this machine only (loopback), where no phone reaches it; the
    // phone would reach it at this address (empty when the machine is on no network).
    void showLoopbackOnly(const QString &addressForPhones, quint16 port);
    // Whether a pairing outlives this run (the port was chosen, not picked by the system).
    void showPairingsKept(bool kept);
    void showPairings(const std::vector<PairedPhone> &phones);
    // Why the pairings could not be read or saved; empty when they could.
    void showPairingProblem(const QString &text);
    // Asks, then revokes the pairings selected in the list.
    void revokeSelected();
    // A pane of another part of the phone view, below the others.
    void addPane(QWidget *pane);

    QLabel *warningLabel;
    QrCodeView *qrCode;
    QLabel *urlLabel;
    QLabel *browsersLabel;
    QTreeWidget *pairingList;
    QPushButton *revokeButton;
    QLabel *keptLabel;
    QLabel *problemLabel;

signals:
    void revokeRequested(const QList<QByteArray> &ids);

private:
    QWidget *buildPairingPane();

    int maxBrowsers_;
    Dialogs &dialogs_;
};

} // namespace orvanel
