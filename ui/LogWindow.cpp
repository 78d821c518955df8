/*
 * Shows the log book's lines and follows them with a timer that runs while the window is visible.
 * shownAdded_ remembers the book's running count at the last look, so a tick appends just the
 * difference; showing the window or changing the category rebuilds the whole text instead. Saving
 * takes the text on the window's thread and writes it on another, which reports back through the
 * saved signal.
 */
#include "ui/LogWindow.h"

#include "core/Logging.h"
#include "core/WholeFile.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanel {

namespace {

constexpr int kRefreshMs = 500;

// No newline follows the last line, because appendPlainText starts a new paragraph by itself and a
// trailing one would leave blank lines between batches.
QString linesText(const std::vector<LogBook::Line> &lines)
{
    QStringList texts;
    texts.reserve(qsizetype(lines.size()));
    for (const LogBook::Line &line : lines)
        texts << logLineText(line);
    return texts.join(u'\n');
}

} // namespace

LogWindow::LogWindow(const LogBook &book, QString saveFolder, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , categoryList(new QComboBox)
    , linesView(new QPlainTextEdit)
    , saveButton(new QPushButton(QStringLiteral("保存")))
    , savedLabel(new QLabel)
    , book_(book)
    , saveFolder_(std::move(saveFolder))
    , refreshTimer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("ログ"));
    resize(900, 500);
    categoryList->addItem(QStringLiteral("すべて"));
    categoryList->addItems(logCategoryNames());
    linesView->setReadOnly(true);
    linesView->setLineWrapMode(QPlainTextEdit::NoWrap);
    linesView->setMaximumBlockCount(int(LogBook::kMaxLines));
    savedLabel->setTextFormat(Qt::PlainText);
    savedLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("カテゴリー")));
    bar->addWidget(categoryList);
    bar->addWidget(savedLabel, 1);
    bar->addWidget(saveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(linesView, 1);

    refreshTimer_->setInterval(kRefreshMs);
    connect(refreshTimer_, &QTimer::timeout, this, &LogWindow::refresh);
    // Connected after the list is filled: the first item added becomes the current one and would
    // otherwise run showAll from the constructor.
    connect(categoryList, &QComboBox::currentIndexChanged, this, &LogWindow::showAll);
    connect(saveButton, &QPushButton::clicked, this, &LogWindow::save);
    // saved is emitted on the writing thread; the context object makes this handler run on the
    // window's thread, where the label may be changed.
    connect(this, &LogWindow::saved, this, [this](const QString &path, const QString &failure) {
        savedLabel->setText(failure.isEmpty() ? QStringLiteral("保存しました: %1").arg(path)
                                              : QStringLiteral("保存できません: %1 %2").arg(path, failure));
    });
}

LogWindow::~LogWindow()
{
    // The writing thread emits through this window, so it has to end before the window does.
    waitForSave();
}

QString LogWindow::category() const
{
    // Index 0 is the entry for all categories and -1 means no entry; both give the empty string,
    // which refresh reads as no filter.
    return categoryList->currentIndex() <= 0 ? QString() : categoryList->currentText();
}

void LogWindow::showAll()
{
    shownAdded_ = book_.added();
    linesView->setPlainText(linesText(book_.lines(category())));
    linesView->moveCursor(QTextCursor::End);
}

// Only what came since: the view drops its oldest lines by itself.
void LogWindow::refresh()
{
    const quint64 added = book_.added();
    if (added == shownAdded_)
        return;
    const std::vector<LogBook::Line> all = book_.lines();
    // With the count going from 100 to 103, the last 3 lines are new. When more were added than
    // the book still holds, the difference is cut to the lines there are, which keeps the iterator
    // below inside the vector.
    const std::size_t fresh = std::min<quint64>(added - shownAdded_, all.size());
    shownAdded_ = added;
    const QString wanted = category();
    std::vector<LogBook::Line> lines;
    // The count covers lines of all categories, so the tail is cut from the unfiltered list first
    // and filtered afterwards.
    for (auto line = all.end() - std::ptrdiff_t(fresh); line != all.end(); ++line)
        if (wanted.isEmpty() || line->category == wanted)
            lines.push_back(*line);
    if (!lines.empty())
        linesView->appendPlainText(linesText(lines));
}

void LogWindow::save()
{
    if (saving_)
        return;
    const QString path = QDir(saveFolder_)
                             .filePath(QStringLiteral("orvanel-log-%1.txt")
                                           .arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd_hhmmss")));
    // Taken here because a widget may not be touched from another thread. It is the view's text,
    // so a chosen category limits the file too; the added newline ends the last line.
    const QByteArray bytes = (linesView->toPlainText() + u'\n').toUtf8();
    saving_ = QThread::create([this, path, bytes] {
        QString failure;
        try {
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                failure = QStringLiteral("フォルダを作れません");
            else
                writeWholeFile(path, bytes);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        emit saved(path, failure);
    });
    saving_->setParent(this);
    // saving_ is reset on the window's thread, the same one that tests it in save, so the pointer
    // needs no lock. Until then further clicks are ignored.
    connect(saving_, &QThread::finished, this, [this] {
        saving_->deleteLater();
        saving_ = nullptr;
    });
    saving_->start();
}

void LogWindow::waitForSave()
{
    if (saving_)
        saving_->wait();
}

void LogWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing is taken while the window is hidden, so the text is rebuilt before the timer goes on
    // with differences.
    showAll();
    refreshTimer_->start();
}

void LogWindow::hideEvent(QHideEvent *event)
{
    refreshTimer_->stop();
    QWidget::hideEvent(event);
}

} // namespace orvanel
