#pragma once

#include <QWidget>

class QLabel;

namespace orvanel {

class QrCodeView;

// The tab that pairs a phone with the program while it serves the phone view: the
// address and its QR code, and how many browsers are watching.
class ServeTab : public QWidget {
    Q_OBJECT
public:
    explicit ServeTab(int maxBrowsers, QWidget *parent = nullptr);

    void showAddress(const QString &url);
    void showBrowserCount(int count);

    QrCodeView *qrCode;
    QLabel *urlLabel;
    QLabel *browsersLabel;

private:
    int maxBrowsers_;
};

} // namespace orvanel
