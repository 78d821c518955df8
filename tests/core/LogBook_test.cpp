/*
 * Fills a LogBook with lines from two categories to check its limits, then puts the program-wide
 * book behind Qt's message handling. The first test works on a local book. The second shares one
 * process-wide state: the installed handler, the filter rules, the book from LogBook::program()
 * and the printed list, so its steps depend on their order.
 */
#include "core/LogBook.h"
#include "core/Logging.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

Q_LOGGING_CATEGORY(lcOther, "other")

namespace orvanel {
namespace {

LogBook::Line line(const QString &category, const QString &message)
{
    return { QDateTime::currentDateTime(), category, message };
}

TEST(LogBook, KeepsTheNewestLinesOfEachCategoryInOrder)
{
    LogBook book;
    for (std::size_t k = 0; k < LogBook::kMaxLines + 5; ++k)
        book.add(line(k % 2 == 0 ? QStringLiteral("orvanel.plc") : QStringLiteral("orvanel.remote"),
            QString::number(k)));
    const std::vector<LogBook::Line> all = book.lines();
    ASSERT_EQ(all.size(), LogBook::kMaxLines);
    EXPECT_EQ(all.front().message, "5");
    EXPECT_EQ(all.back().message, QString::number(LogBook::kMaxLines + 4));
    const std::vector<LogBook::Line> plc = book.lines(QStringLiteral("orvanel.plc"));
    EXPECT_EQ(plc.size(), LogBook::kMaxLines / 2);
    EXPECT_EQ(plc.front().message, "6");
    EXPECT_EQ(book.added(), LogBook::kMaxLines + 5);

    book.add(line(QStringLiteral("orvanel.plc"), QString(5000, u'x')));
    // The extra character is the ellipsis that marks the cut.
    EXPECT_EQ(book.lines().back().message.size(), LogBook::kMaxCharacters + 1) << "cut, with its …";
}

QStringList printed;

void keepPrinted(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    printed << QStringLiteral("%1: %2").arg(QLatin1StringView(context.category), message);
}

// The book takes every line of ours; standard error only what the rules turn on, and
// everything of others as before.
TEST(LogBook, TakesEveryLineOfOursWhateverTheRulesSayForStandardError)
{
    // Must come before installLogBook(), so that what the book passes on lands in printed.
    qInstallMessageHandler(keepPrinted);
    installLogBook();
    LogBook &book = LogBook::program();
    book.clear();

    qCInfo(lcPlc) << "unseen";
    EXPECT_TRUE(printed.isEmpty());
    ASSERT_EQ(book.lines().size(), 1U);
    EXPECT_EQ(book.lines().front().category, "orvanel.plc");
    EXPECT_EQ(book.lines().front().message, "unseen");

    enableLogging();
    qCInfo(lcRemote) << "shown";
    // Drops the rules again; the line already printed stays in the list.
    QLoggingCategory::setFilterRules(QString());
    qCWarning(lcOther) << "theirs";
    EXPECT_EQ(printed, (QStringList { "orvanel.remote: shown", "other: theirs" }));
    EXPECT_EQ(book.lines(QStringLiteral("orvanel.remote")).size(), 1U);
    // "theirs" was printed but not kept: the book holds only "unseen" and "shown".
    EXPECT_EQ(book.lines().size(), 2U);
}

} // namespace
} // namespace orvanel
