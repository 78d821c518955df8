// The real boxes, offscreen: texts cut to what a box can show, and an end of the run that
// no box holds up.
#include "core/ShownText.h"
#include "plc/SimulatedPlc.h"
#include "support/FileSizeLimit.h"
#include "support/PlainText.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"
#include "ui/ElidedLabel.h"
#include "ui/QtDialogs.h"
#include "ui/TerminationSignals.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orvanel {
namespace {

// Runs the action on the box that opens next, from inside its event loop; records its text.
class NextBox {
public:
    explicit NextBox(std::function<void(QMessageBox &)> action)
    {
        QTimer::singleShot(0, [this, action = std::move(action)] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            action(*box);
        });
    }
    QString text;
};

TEST(QtDialogs, AHugeTextIsShownCut)
{
    QtDialogs dialogs;
    NextBox box([](QMessageBox &open) { open.accept(); });
    dialogs.showError(QString(1024 * 1024, u'x'));
    EXPECT_EQ(box.text, QString(kShownCharacters, u'x') + u'…');
}

TEST(QtDialogs, OnceAskingHasStoppedNoBoxOpens)
{
    QtDialogs dialogs;
    dialogs.stopAsking();
    NextBox box([](QMessageBox &open) { open.accept(); });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialogs.askYesNo(QStringLiteral("を、読み込みますか？")));
    dialogs.showError(QStringLiteral("設定に書き込めません"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Orvanel: 設定に書き込めません\n");
    EXPECT_TRUE(dialogs.chooseOpenFile(QString(), QStringLiteral("CSV (*.csv)|*.csv")).isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(box.text.isEmpty()) << "a box opened";
}

bool showsAsText(const QWidget &dialog, const QString &text)
{
    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(),
        [&](const QLabel *label) { return test::Markup::shownAsText(*label, text); });
}

// A phone's name, a file's or a PLC's reply in a box: markup in it is shown as written,
// hides nothing and loads nothing.
TEST(QtDialogs, EveryBoxShowsMarkupAsText)
{
    const test::Markup markup;
    QtDialogs dialogs;
    const std::pair<const char *, std::function<void()>> boxes[] = {
        { "information", [&] { dialogs.showInformation(markup.text()); } },
        { "error", [&] { dialogs.showError(markup.text()); } },
        { "plain", [&] { dialogs.showPlain(markup.text()); } },
        { "question", [&] { (void)dialogs.askYesNo(markup.text()); } },
        { "text", [&] { (void)dialogs.askText(markup.text(), markup.text()); } },
    };
    for (const auto &[kind, open] : boxes) {
        bool asText = false;
        const test::NextDialog next([&](QDialog &dialog) {
            asText = showsAsText(dialog, markup.text());
            dialog.reject();
        });
        open();
        EXPECT_TRUE(asText) << kind;
    }

    QWidget window;
    dialogs.setWindow(&window);
    dialogs.showNotice(markup.text());
    const QList<QMessageBox *> notices = window.findChildren<QMessageBox *>();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(showsAsText(*notices[0], markup.text()));
    dialogs.closeNotice();
}

// Every label of the window shows its text as written, whatever a file or a PLC put in it.
TEST(QtDialogs, NoLabelOfTheWindowTakesMarkup)
{
    QTemporaryDir dir;
    SimulatedPlc plc;
    test::RecordingDialogs dialogs;
    const test::TestWindow window(plc, dialogs, dir.filePath(QStringLiteral("orvanel.ini")));
    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel *label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << label->objectName().toStdString() << " " << label->text().toStdString();
}

// A label too narrow for its text shows the whole in its tooltip: written as it was, with
// nothing loaded.
TEST(QtDialogs, TheTooltipOfACutLabelShowsMarkupAsText)
{
    const test::Markup markup;
    ElidedLabel label(Qt::ElideMiddle);
    label.resize(40, 20);
    label.setFullText(markup.text());
    ASSERT_FALSE(label.toolTip().isEmpty());
    QTextDocument shown;
    shown.setHtml(label.toolTip()); // as a tooltip takes it
    EXPECT_EQ(shown.toPlainText(), markup.text());
    EXPECT_LT(shown.size().height(), 500) << "no image loaded";
}

// The notice returns at once, leaving its box open over the window; the program closes it,
// and a new one takes the place of the one open.
TEST(QtDialogs, ANoticeWaitsForNothingAndTheProgramClosesIt)
{
    QWidget window;
    QtDialogs dialogs;
    dialogs.setWindow(&window);
    const auto openNotices = [&window] {
        QList<QMessageBox *> open;
        for (QMessageBox *box : window.findChildren<QMessageBox *>())
            if (box->isVisible())
                open << box;
        return open;
    };
    dialogs.showNotice(QStringLiteral("PlcError\r\nPLC に接続できません"));
    ASSERT_EQ(openNotices().size(), 1);
    EXPECT_EQ(openNotices()[0]->text(), QStringLiteral("PlcError\nPLC に接続できません"));
    EXPECT_EQ(openNotices()[0]->windowTitle(), QStringLiteral("情報"));
    dialogs.showNotice(QStringLiteral("二つ目"));
    ASSERT_EQ(openNotices().size(), 1);
    EXPECT_EQ(openNotices()[0]->text(), QStringLiteral("二つ目"));
    dialogs.closeNotice();
    EXPECT_TRUE(openNotices().isEmpty());
    dialogs.closeNotice();
}

// The end of a run whose settings cannot be written opens a box; a termination signal
// must still end the run.
TEST(QtDialogs, EndingTheRunClosesTheBoxAboutTheSettingsAtTheEnd)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("orvanel.ini"));
    const QByteArray ports = "[Ports]\nCOM1=/nonexistent\n";
    test::writeBytes(settings, ports);
    SimulatedPlc plc;
    QtDialogs dialogs;
    auto window = std::make_unique<test::TestWindow>(plc, dialogs, settings);
    dialogs.setWindow(window.get());

    NextBox box([&dialogs](QMessageBox &) { endRun(dialogs); });
    {
        const test::FileSizeLimit fullDisk(rlim_t(ports.size()));
        window.reset();
    }
    EXPECT_EQ(box.text, settings + QStringLiteral(" に書き込めません: File too large."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Event loops of later tests in this process run again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
}

} // namespace
} // namespace orvanel
