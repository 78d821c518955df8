#pragma once

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace orvanel::test {

// Text from outside written as markup would be: bold, a comment that hides what follows
// and an image as tall as two screens, which a widget taking it for rich text would load.
class Markup {
public:
    Markup()
    {
        QImage image(64, kImageHeight, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(folder_.filePath(QStringLiteral("tall.png")));
        text_ = QStringLiteral("<img src=%1><b>太字</b><!-- の後")
                    .arg(folder_.filePath(QStringLiteral("tall.png")));
    }

    const QString &text() const { return text_; }

    // Whether the label shows the text as written, with nothing loaded.
    static bool shownAsText(const QLabel &label, const QString &text)
    {
        return label.textFormat() == Qt::PlainText && label.text().contains(text)
            && label.sizeHint().height() < kImageHeight / 4;
    }

private:
    static constexpr int kImageHeight = 2000;
    QTemporaryDir folder_;
    QString text_;
};

// Runs the action on the dialog that opens next, from inside its event loop.
class NextDialog {
public:
    explicit NextDialog(std::function<void(QDialog &)> action)
    {
        QTimer::singleShot(0, [action = std::move(action)] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                action(*dialog);
        });
    }
};

} // namespace orvanel::test
