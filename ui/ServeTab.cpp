#include "ui/ServeTab.h"

#include "ui/QrCodeView.h"
#include "ui/UiFonts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvanel {

ServeTab::ServeTab(int maxBrowsers, QWidget *parent)
    : QWidget(parent)
    , maxBrowsers_(maxBrowsers)
{
    auto *title = new QLabel(QStringLiteral("スマホ・タブレットで最後の変化を見る"));
    title->setFont(uiFont(19, true));
    auto *hint = new QLabel(QStringLiteral(
        "同じネットワークにあるスマホのカメラで QR "
        "コードを読み取ると、最後の変化とチェックリストが表示されます。\n"
        "読み取り専用です。プログラムを起動し直すとアドレスが変わるので、もう一度読み取ってください。"));
    hint->setWordWrap(true);
    qrCode = new QrCodeView;
    qrCode->setMinimumSize(330, 330);
    urlLabel = new QLabel;
    urlLabel->setFont(uiFont(16));
    urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    urlLabel->setAlignment(Qt::AlignCenter);
    browsersLabel = new QLabel;
    browsersLabel->setFont(uiFont(16));
    browsersLabel->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(qrCode, 1);
    layout->addWidget(urlLabel);
    layout->addWidget(browsersLabel);
    showBrowserCount(0);
}

void ServeTab::showAddress(const QString &url)
{
    qrCode->setText(url);
    urlLabel->setText(url);
}

void ServeTab::showBrowserCount(int count)
{
    browsersLabel->setText(QStringLiteral("接続中のブラウザー: %1 / %2").arg(count).arg(maxBrowsers_));
}

} // namespace orvanel
