#include "ui/QrCodeView.h"
#include "ui/ServeTab.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// What a barcode reader finds in the image, as a phone's camera would.
QString decodeQrCode(const QImage &image)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(path))
        return {};
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), { QStringLiteral("--quiet"), QStringLiteral("--raw"), path });
    if (!reader.waitForFinished(10'000))
        return QStringLiteral("zbarimg did not end");
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

TEST(ServeTab, TheQrCodeReadsAsTheAddress)
{
    const QString url = QStringLiteral("http://192.168.10.25:8080/?t=0123456789abcdef0123456789abcdef");
    ServeTab tab(16);
    tab.showAddress(url);
    EXPECT_EQ(tab.urlLabel->text(), url);
    ASSERT_GT(tab.qrCode->moduleCount(), 20);
    EXPECT_EQ(decodeQrCode(tab.qrCode->image(4)), url);

    tab.resize(500, 700);
    EXPECT_EQ(decodeQrCode(tab.qrCode->grab().toImage()), url) << "as painted in the window";
}

TEST(ServeTab, CountsTheBrowsersAgainstTheirLimit)
{
    ServeTab tab(16);
    EXPECT_EQ(tab.browsersLabel->text(), "接続中のブラウザー: 0 / 16");
    tab.showBrowserCount(3);
    EXPECT_EQ(tab.browsersLabel->text(), "接続中のブラウザー: 3 / 16");
}

TEST(QrCodeView, NothingToShowForNoText)
{
    QrCodeView view;
    view.setText({});
    EXPECT_EQ(view.moduleCount(), 0);
}

} // namespace
} // namespace orvanel
