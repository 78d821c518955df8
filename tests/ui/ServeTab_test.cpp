/*
 * Drives the tab that shows a server's address, QR code, browser count and paired phones, and
 * reads the results from its widgets. The QR code is checked by an outside reader, both as an
 * image and as painted. Revoking runs from the selection in the list through a question to the
 * revokeRequested signal; recorded dialogs give the answer in most of these tests, while one opens
 * the real box to see how a phone's name is shown.
 */
#include "support/PlainText.h"
#include "support/RecordingDialogs.h"
#include "ui/QrCodeView.h"
#include "ui/QtDialogs.h"
#include "ui/ServeTab.h"

#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// What a barcode reader finds in the image, as a phone's camera would.
QString decodeQrCode(const QImage &image)
{
    // The reader is a separate program that takes a file; the directory and the image go away when
    // the function returns.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(path))
        return {};
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), { QStringLiteral("--quiet"), QStringLiteral("--raw"), path });
    // The wait also fails when the program cannot be started. The text returned then differs from
    // any address, so it turns up in the failed comparison.
    if (!reader.waitForFinished(10'000))
        return QStringLiteral("zbarimg did not end");
    // The reader ends its output with a line break, which is not part of the code.
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

TEST(ServeTab, TheQrCodeReadsAsTheAddress)
{
    const QString url = QStringLiteral("http://192.168.10.25:8080/?t=0123456789abcdef0123456789abcdef");
    test::RecordingDialogs dialogs;
    ServeTab tab(16, dialogs);
    tab.showAddress(url);
    EXPECT_EQ(tab.urlLabel->text(), url);
    // The smallest QR code has 21 modules a side, so this holds only when a code was made.
    ASSERT_GT(tab.qrCode->moduleCount(), 20);
    EXPECT_EQ(decodeQrCode(tab.qrCode->image(4)), url);

    tab.resize(500, 700);
    // Grabbing paints the widget at the size the layout gave it, which tests the scaling and the
    // margin as well.
    EXPECT_EQ(decodeQrCode(tab.qrCode->grab().toImage()), url) << "as painted in the window";
}

TEST(ServeTab, CountsTheBrowsersAgainstTheirLimit)
{
    test::RecordingDialogs dialogs;
    ServeTab tab(16, dialogs);
    EXPECT_EQ(tab.browsersLabel->text(), "接続中のブラウザー: 0 / 16");
    tab.showBrowserCount(3);
    EXPECT_EQ(tab.browsersLabel->text(), "接続中のブラウザー: 3 / 16");
}

TEST(ServeTab, ALoopbackServerSaysItsQrCodeIsOfNoUseToAPhoneAndNamesTheAddressToUse)
{
    test::RecordingDialogs dialogs;
    ServeTab tab(16, dialogs);
    // The tab is never shown here, so isVisible() would be false either way; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_TRUE(tab.warningLabel->isHidden()) << "nothing to say for a server on the network";
    tab.showLoopbackOnly(QStringLiteral("192.168.10.25"), 8080);
    EXPECT_FALSE(tab.warningLabel->isHidden());
    const QString warning = tab.warningLabel->text();
    EXPECT_TRUE(warning.contains(u"スマホではこの QR コードを使えません")) << warning.toStdString();
    EXPECT_TRUE(warning.contains(u"http://192.168.10.25:8080/")) << warning.toStdString();
    EXPECT_TRUE(warning.contains(u"--serve 192.168.10.25:8080")) << warning.toStdString();

    // An empty address stands for a computer without a network: the warning then says so instead
    // of naming an address to use.
    tab.showLoopbackOnly({}, 8080);
    EXPECT_TRUE(tab.warningLabel->text().contains(u"ネットワークにつながっていない"));
}

TEST(ServeTab, RevokesTheSelectedPhonesOnlyWhenTheUserSaysYes)
{
    test::RecordingDialogs dialogs;
    ServeTab tab(16, dialogs);
    const QDateTime paired(QDate(2026, 5, 1), QTime(9, 30));
    // The second phone has no valid time of last use, which the list shows as a dash.
    tab.showPairings({ { "a1", QStringLiteral("Android"), paired, paired.addSecs(3600) },
        { "b2", QStringLiteral("iPhone"), paired, QDateTime() } });
    ASSERT_EQ(tab.pairingList->topLevelItemCount(), 2);
    EXPECT_EQ(tab.pairingList->topLevelItem(0)->text(1), "2026-05-01 09:30");
    EXPECT_EQ(tab.pairingList->topLevelItem(0)->text(2), "2026-05-01 10:30");
    EXPECT_EQ(tab.pairingList->topLevelItem(1)->text(2), "—");
    EXPECT_FALSE(tab.revokeButton->isEnabled()) << "nothing selected";
    const QSignalSpy revoked(&tab, &ServeTab::revokeRequested);

    tab.pairingList->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(tab.revokeButton->isEnabled());
    // The user says no: the question is asked, but no signal follows.
    dialogs.answers = { false };
    tab.revokeButton->click();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].contains(u"このスマホ (Android、ペアリング 2026-05-01 09:30)"))
        << dialogs.questions[0].toStdString();
    EXPECT_EQ(revoked.count(), 0);

    // The list takes several phones at once, so this one joins the first in the selection.
    tab.pairingList->topLevelItem(1)->setSelected(true);
    // Same phones with a later time for the first: the list is shown anew and must find the
    // selected ones again.
    tab.showPairings({ { "a1", QStringLiteral("Android"), paired, paired.addSecs(7200) },
        { "b2", QStringLiteral("iPhone"), paired, QDateTime() } });
    EXPECT_EQ(tab.pairingList->selectedItems().size(), 2) << "a phone coming back keeps the selection";
    dialogs.answers = { true };
    tab.revokeButton->click();
    // A single phone is named in the question, several are only counted.
    EXPECT_TRUE(dialogs.questions.last().contains(u"選んだ 2 台のスマホ"));
    ASSERT_EQ(revoked.count(), 1);
    // The signal carries the ids of the phones, not their names, in one list for the whole
    // selection.
    EXPECT_EQ(revoked[0][0].value<QList<QByteArray>>(), (QList<QByteArray> { "a1", "b2" }));
}

// A phone names itself: the name in the question is text, as typed, and loads nothing.
TEST(ServeTab, AMarkupNameShowsAsTextInTheRevokeQuestion)
{
    const test::Markup markup;
    QtDialogs dialogs;
    ServeTab tab(16, dialogs);
    const QDateTime paired(QDate(2026, 5, 1), QTime(9, 30));
    tab.showPairings({ { "a1", QStringLiteral("Android（%1）").arg(markup.text()), paired, paired } });
    EXPECT_EQ(tab.pairingList->topLevelItem(0)->text(0), QStringLiteral("Android（%1）").arg(markup.text()));
    tab.pairingList->topLevelItem(0)->setSelected(true);
    const QSignalSpy revoked(&tab, &ServeTab::revokeRequested);

    QString question;
    bool asText = false;
    // This has to be set up before the click: the real box keeps click() from returning until it
    // is closed, which the press on Yes below does.
    const test::NextDialog next([&](QDialog &dialog) {
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        for (const QLabel *label : labels)
            if (test::Markup::shownAsText(*label, markup.text())) {
                asText = true;
                question = label->text();
            }
        if (auto *box = qobject_cast<QMessageBox *>(&dialog))
            box->button(QMessageBox::Yes)->click();
    });
    tab.revokeButton->click();
    EXPECT_TRUE(asText);
    // The question's last words are still there, so the markup before them has swallowed nothing.
    EXPECT_TRUE(question.endsWith(u"表示できません。"))
        << "nothing of the question hidden: " << question.toStdString();
    EXPECT_EQ(revoked.count(), 1) << "and the phone can be revoked";
}

TEST(ServeTab, ItsLabelsShowTheirTextsAsWritten)
{
    const test::Markup markup;
    test::RecordingDialogs dialogs;
    ServeTab tab(16, dialogs);
    tab.showAddress(markup.text());
    tab.showPairingProblem(markup.text());
    tab.showLoopbackOnly(markup.text(), 8080);
    EXPECT_TRUE(test::Markup::shownAsText(*tab.urlLabel, markup.text()));
    EXPECT_TRUE(test::Markup::shownAsText(*tab.problemLabel, markup.text()));
    EXPECT_TRUE(test::Markup::shownAsText(*tab.warningLabel, markup.text()));
    // This takes in the labels with fixed texts too, so a label added to the tab must be set to
    // plain text as well.
    for (const QLabel *label : tab.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST(QrCodeView, NothingToShowForNoText)
{
    QrCodeView view;
    view.setText({});
    EXPECT_EQ(view.moduleCount(), 0);
}

} // namespace
} // namespace orvanel
