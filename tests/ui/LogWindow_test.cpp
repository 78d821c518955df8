/*
 * Opens the log window from the main form and follows it through filtering, new entries and
 * saving. The entries go into the program-wide log book that the window reads, so the test clears
 * it and adds its first lines before it builds the form. What the window shows is compared as
 * messages only, since the text in front of them includes the current time.
 */
#include "core/LogBook.h"
#include "support/FormUnderTest.h"
#include "support/TempFiles.h"
#include "ui/LogWindow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

void log(const char *category, const QString &message)
{
    LogBook::program().add({ QDateTime::currentDateTime(), QString::fromLatin1(category), message });
}

QStringList shownMessages(const LogWindow &window)
{
    QStringList messages;
    for (const QString &line : window.linesView->toPlainText().split(u'\n', Qt::SkipEmptyParts))
        messages << line.section(u' ', 3);
    return messages;
}

// From the 履歴 tab's button: the log of every category or of one, following what is logged
// while it shows, and saved in one click to a file of its own in the data folder.
TEST(LogWindowTest, ShowsTheLogByCategoryFollowsItAndSavesItInOneClick)
{
    // The log book outlives a single test, so entries left by others would show up in the lists
    // below.
    LogBook::program().clear();
    log("orvanel.plc", QStringLiteral("127.0.0.1:8501 <- ?K"));
    log("orvanel.remote", QStringLiteral("command CPU"));
    test::FormUnderTest under;
    test::TestWindow &form = *under.form;
    form.show();
    form.ui.historyTab->logButton->click();
    auto *window = form.findChild<LogWindow *>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shownMessages(*window), (QStringList { "127.0.0.1:8501 <- ?K", "command CPU" }));

    window->categoryList->setCurrentText(QStringLiteral("orvanel.plc"));
    // One entry matches the chosen category and one does not; only the first may appear after the
    // refresh.
    log("orvanel.plc", QStringLiteral("127.0.0.1:8501 -> 55"));
    log("orvanel.remote", QStringLiteral("reply KV-7000"));
    window->refresh();
    EXPECT_EQ(shownMessages(*window), (QStringList { "127.0.0.1:8501 <- ?K", "127.0.0.1:8501 -> 55" }));

    window->saveButton->click();
    window->waitForSave();
    // The label is waited for separately, with the event loop running, because its text may come
    // only after the save itself is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->savedLabel->text().isEmpty(); }, 5000));
    const QStringList files = QDir(form.dataFolder() + "/logs").entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith("orvanel-log-"));
    const QString saved = form.dataFolder() + "/logs/" + files.first();
    EXPECT_EQ(window->savedLabel->text(), QStringLiteral("保存しました: ") + saved);
    // The file holds what the view shows, with the category filter applied, plus a closing line
    // break.
    EXPECT_EQ(QString::fromUtf8(test::readBytes(saved)), window->linesView->toPlainText() + u'\n');
}

} // namespace
} // namespace orvanel
