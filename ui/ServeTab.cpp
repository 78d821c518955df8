/*
 * Shows the address of the phone view as text and QR code beside the list of paired phones, and
 * lets the user ask for pairings to be revoked. The constructor builds the widgets; after that the
 * owner pushes new state in through the show methods, and the tab asks for none itself. The one
 * way out is revokeRequested, emitted with the ids of the selected phones after the user has
 * agreed. Each row of the list carries its phone's id as hidden data, which links selection,
 * refresh and revoking.
 */
#include "ui/ServeTab.h"

#include "core/Dialogs.h"
#include "ui/ControlBuilders.h"
#include "ui/QrCodeView.h"
#include "ui/UiFonts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvanel {

namespace {

// Names only the columns that are read back; the third, the last connection, is filled by place
// and never read.
enum Column { DeviceColumn, PairedColumn };

// A time that was never set is an invalid QDateTime and is shown as a dash instead of an empty
// cell.
QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QStringLiteral("—");
}

QLabel *wrappedLabel(const QString &text = {})
{
    QLabel *label = plainLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

ServeTab::ServeTab(int maxBrowsers, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , maxBrowsers_(maxBrowsers)
    , dialogs_(dialogs)
{
    auto *title = plainLabel(QStringLiteral("スマホ・タブレットで変化を見て、チェックを進める"));
    title->setFont(uiFont(19, true));
    auto *hint = wrappedLabel(
        QStringLiteral("同じネットワークにあるスマホのカメラで QR "
                       "コードを読み取ると、最後の変化とチェックリストが表示されます。スマホからは、"
                       "デバイスに印 (対象外・NG・保留) を付けたり取り消したり、次の確認を進めたり、"
                       "確認するデバイスを選んだりできます。印にはスマホで入れた名前が記入者として残ります。"
                       "PC で出力テストを有効にしたときだけ、I/O リストの出力を押している間 ON にできます。"
                       "ほかの PLC のリレー、コメント表、設定はスマホからは変えられません。"));
    warningLabel = wrappedLabel();
    warningLabel->setFont(uiFont(16, true));
    warningLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    // Lets the user copy the address and the start options that showLoopbackOnly puts into the
    // warning.
    warningLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until showLoopbackOnly is called; nothing in the tab hides it again after that.
    warningLabel->hide();
    qrCode = new QrCodeView;
    // Leaves a code of 25 modules 330 / (25 + 8) = 10 pixels a module.
    qrCode->setMinimumSize(330, 330);
    urlLabel = plainLabel();
    urlLabel->setFont(uiFont(16));
    urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    urlLabel->setAlignment(Qt::AlignCenter);
    browsersLabel = plainLabel();
    browsersLabel->setFont(uiFont(16));
    browsersLabel->setAlignment(Qt::AlignCenter);

    // The widgets are made without a parent; they become children of the tab, which then frees
    // them, when these layouts are joined to its own below.
    auto *codePane = new QVBoxLayout;
    codePane->addWidget(qrCode, 1);
    codePane->addWidget(urlLabel);
    codePane->addWidget(browsersLabel);
    auto *panes = new QHBoxLayout;
    panes->addLayout(codePane, 3);
    panes->addWidget(buildPairingPane(), 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(warningLabel);
    layout->addLayout(panes, 1);
    // Gives the label its text before the first report, such as "0 / 5" for a limit of 5.
    showBrowserCount(0);
}

void ServeTab::addPane(QWidget *pane)
{
    // Added with no stretch, so the code and the pairing list above keep the spare height; the tab
    // becomes the pane's parent.
    layout()->addWidget(pane);
}

// Called from the constructor; it sets the list, the button and the two labels below it, which the
// show methods use without a null check.
QWidget *ServeTab::buildPairingPane()
{
    auto *heading = plainLabel(QStringLiteral("ペアリングしたスマホ"));
    heading->setFont(uiFont(16, true));
    pairingList = new QTreeWidget;
    pairingList->setRootIsDecorated(false);
    pairingList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pairingList->setHeaderLabels(
        { QStringLiteral("端末"), QStringLiteral("ペアリング"), QStringLiteral("最後の接続") });
    pairingList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    revokeButton = new QPushButton(QStringLiteral("選んだスマホのペアリングを解除"));
    // Nothing is selected at first; the selection handler below enables the button only while at
    // least one phone is.
    revokeButton->setEnabled(false);
    keptLabel = wrappedLabel();
    problemLabel = wrappedLabel();
    problemLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    problemLabel->hide();
    connect(pairingList, &QTreeWidget::itemSelectionChanged, this,
        [this] { revokeButton->setEnabled(!pairingList->selectedItems().isEmpty()); });
    connect(revokeButton, &QPushButton::clicked, this, [this] { revokeSelected(); });

    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addWidget(pairingList, 1);
    layout->addWidget(revokeButton);
    layout->addWidget(keptLabel);
    layout->addWidget(problemLabel);
    return pane;
}

void ServeTab::showAddress(const QString &url)
{
    // An empty address clears the code and the label together.
    qrCode->setText(url);
    urlLabel->setText(url);
}

void ServeTab::showBrowserCount(int count)
{
    browsersLabel->setText(QStringLiteral("接続中のブラウザー: %1 / %2").arg(count).arg(maxBrowsers_));
}

void ServeTab::showLoopbackOnly(const QString &addressForPhones, quint16 port)
{
    // The first arg replaces each %1 with the address, the second each %2 with the port: for port
    // 8080 the options read "--serve 8080" and "--serve", the address, ":8080". An empty address
    // means there is nothing to suggest but joining a network.
    const QString useInstead = addressForPhones.isEmpty()
        ? QStringLiteral("この PC はネットワークにつながっていないので、つないでから起動し直してください。")
        : QStringLiteral("スマホからは http://%1:%2/ を使います。--serve %2 (すべてのネットワーク) か "
                         "--serve %1:%2 で起動し直してください (設定ファイルなら [Serve] の Address=%1)。")
              .arg(addressForPhones)
              .arg(port);
    warningLabel->setText(
        QStringLiteral("このサーバーはこの PC の中 (ループバック) でだけ待ち受けているので、"
                       "スマホではこの QR コードを使えません。")
        + useInstead);
    warningLabel->show();
}

void ServeTab::showPairingsKept(bool kept)
{
    keptLabel->setText(kept
            ? QStringLiteral("ペアリングは保存されます。プログラムを起動し直しても、"
                             "ペアリングしたスマホはそのままつながります。")
            : QStringLiteral("ポートを決めずに起動したので、ペアリングはこの実行の間だけです。"
                             "--serve 8080 のようにポートを決めると、起動し直してもスマホは"
                             "そのままつながります。"));
}

// The list is shown afresh whenever a phone comes or goes; what the user selected stays so.
void ServeTab::showPairings(const std::vector<PairedPhone> &phones)
{
    // clear deletes the items, so the selection is kept as ids. The device text would not do: two
    // phones may both be "Android".
    QList<QByteArray> selected;
    for (const QTreeWidgetItem *item : pairingList->selectedItems())
        selected << item->data(DeviceColumn, Qt::UserRole).toByteArray();
    pairingList->clear();
    for (const PairedPhone &phone : phones) {
        auto *item = new QTreeWidgetItem(
            pairingList, { phone.device, timeText(phone.pairedAt), timeText(phone.lastSeen) });
        item->setData(DeviceColumn, Qt::UserRole, phone.id);
        // Works because the item already belongs to the list, which its constructor was given. A
        // phone no longer among the pairings drops out of the selection.
        item->setSelected(selected.contains(phone.id));
    }
}

void ServeTab::showPairingProblem(const QString &text)
{
    problemLabel->setText(text);
    // An empty text takes the label away, so a problem that has passed leaves no blank line.
    problemLabel->setVisible(!text.isEmpty());
}

void ServeTab::revokeSelected()
{
    const QList<QTreeWidgetItem *> selected = pairingList->selectedItems();
    if (selected.isEmpty())
        return;
    // Both texts go into one arg call, so a device name that itself contains "%2" is shown as it
    // is. One phone is named with its pairing time, several are only counted.
    const QString which = selected.size() == 1
        ? QStringLiteral("このスマホ (%1、ペアリング %2)")
              .arg(selected.first()->text(DeviceColumn), selected.first()->text(PairedColumn))
        : QStringLiteral("選んだ %1 台のスマホ").arg(selected.size());
    if (!dialogs_.askYesNo(which
            + QStringLiteral("のペアリングを解除しますか?\n解除したスマホは、QR コードをもう一度読み取るまで"
                             "表示できません。")))
        return;
    QList<QByteArray> ids;
    for (const QTreeWidgetItem *item : selected)
        ids << item->data(DeviceColumn, Qt::UserRole).toByteArray();
    // The tab changes nothing itself: the rows stay until showPairings is called with the new
    // list.
    emit revokeRequested(ids);
}

} // namespace orvanel
