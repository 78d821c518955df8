#pragma once

#include <QImage>
#include <QWidget>

namespace orvanel {

// A QR code of a text (an address for a phone's camera), drawn at the largest whole
// number of pixels a module that fits the widget, with the quiet zone around it.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(QWidget *parent = nullptr);

    // Encodes the text; an empty text, or one too long for a QR code, shows nothing.
    void setText(const QString &text);
    const QString &text() const { return text_; }

    // Modules a side, the quiet zone left out; 0 when nothing is shown.
    int moduleCount() const { return modules_.width(); }
    // The code with its quiet zone, at the given pixels a module.
    QImage image(int pixelsPerModule) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QImage modules_; // one pixel a module, black on white
};

} // namespace orvanel
