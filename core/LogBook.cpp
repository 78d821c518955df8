/*
 * Hooks into Qt's logging at two points and keeps the program's own lines in a ring in memory. The
 * category filter turns info messages on for every orvanel category, after noting whether the
 * rules had them on; the message handler then stores each line and uses that note to decide
 * whether to pass it on. The note and the ring have a mutex each, and the handler never holds
 * both.
 */
#include "core/LogBook.h"

#include <QLoggingCategory>
#include <QSet>

namespace orvanel {

namespace {

constexpr QLatin1StringView kOurs("orvanel.");

std::mutex shownMutex;
// The categories of ours whose lines the rules send to standard error.
QSet<QByteArray> shownCategories;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;

bool isOurs(const char *category)
{
    return category && QLatin1StringView(category).startsWith(kOurs);
}

// The rules decide what standard error shows; the book takes every line of ours.
void filterCategory(QLoggingCategory *category)
{
    // An earlier filter goes first, because the state read below must be its decision and not the
    // one forced on at the end.
    if (previousFilter)
        previousFilter(category);
    if (!isOurs(category->categoryName()))
        return;
    {
        // Qt runs the filter again when the rules change, so a category must be able to leave the
        // set too.
        const std::lock_guard lock(shownMutex);
        if (category->isInfoEnabled())
            shownCategories.insert(category->categoryName());
        else
            shownCategories.remove(category->categoryName());
    }
    category->setEnabled(QtInfoMsg, true);
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isOurs(context.category)) {
        LogBook::program().add(
            { QDateTime::currentDateTime(), QString::fromLatin1(context.category), message });
        // Warnings and more severe messages skip this test and are passed on whatever the set
        // holds.
        if (type == QtInfoMsg || type == QtDebugMsg) {
            const std::lock_guard lock(shownMutex);
            if (!shownCategories.contains(context.category))
                return;
        }
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

LogBook &LogBook::program()
{
    static LogBook book;
    return book;
}

void LogBook::add(Line line)
{
    if (line.message.size() > kMaxCharacters)
        line.message = line.message.first(kMaxCharacters) + u'…';
    const std::lock_guard lock(mutex_);
    if (lines_.size() < kMaxLines)
        lines_.push_back(std::move(line));
    else
        lines_[next_] = std::move(line);
    // While the ring fills, this equals the number of lines; it wraps to 0 as the last slot is
    // taken, so the first overwrite hits the oldest line.
    next_ = (next_ + 1) % kMaxLines;
    ++added_;
}

std::vector<LogBook::Line> LogBook::lines(const QString &category) const
{
    const std::lock_guard lock(mutex_);
    std::vector<Line> kept;
    kept.reserve(lines_.size());
    // In a full ring the next slot to overwrite holds the oldest line: after 10003 lines next_ is
    // 3, and reading runs from slot 3 round to slot 2.
    const std::size_t first = lines_.size() < kMaxLines ? 0 : next_;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        const Line &line = lines_[(first + k) % lines_.size()];
        if (category.isEmpty() || line.category == category)
            kept.push_back(line);
    }
    return kept;
}

quint64 LogBook::added() const
{
    const std::lock_guard lock(mutex_);
    return added_;
}

// The index must go back to 0 with the lines, or the refilled ring would be read out of order.
// added_ stays, as it counts across clears.
void LogBook::clear()
{
    const std::lock_guard lock(mutex_);
    lines_.clear();
    next_ = 0;
}

QString logLineText(const LogBook::Line &line)
{
    return QStringLiteral("%1 %2: %3")
        .arg(line.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), line.category, line.message);
}

void installLogBook()
{
    previousHandler = qInstallMessageHandler(handleMessage);
    previousFilter = QLoggingCategory::installFilter(filterCategory);
}

} // namespace orvanel
