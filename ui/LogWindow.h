#pragma once

#include "core/LogBook.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QThread;
class QTimer;

namespace orvanel {

// The program's log in a window of its own, reached from the 履歴 tab: the lines the log
// book keeps (the newest LogBook::kMaxLines), of every category or of one, the newest at
// the bottom, following the log while it shows. 保存 writes what it shows to a file of its
// own in the given folder, in one click, on a thread of its own; the window names the file.
class LogWindow : public QWidget {
    Q_OBJECT
public:
    LogWindow(const LogBook &book, QString saveFolder, QWidget *parent = nullptr);
    ~LogWindow() override;

    // Takes the lines added since the last look.
    void refresh();
    // Writes the lines shown to "orvanel-log-<time>.txt" in the folder.
    void save();
    // Blocks until a file being saved is written (tests; the window's end).
    void waitForSave();

    QComboBox *categoryList;
    QPlainTextEdit *linesView;
    QPushButton *saveButton;
    QLabel *savedLabel;

signals:
    // The file is written (path) or could not be (path and the reason).
    void saved(const QString &path, const QString &failure);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString category() const;
    void showAll();

    const LogBook &book_;
    QString saveFolder_;
    QTimer *refreshTimer_;
    quint64 shownAdded_ = 0;
    QThread *saving_ = nullptr;
};

} // namespace orvanel
