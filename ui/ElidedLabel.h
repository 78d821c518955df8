#pragma once

#include <QLabel>

namespace orvanel {

// A label of one line that shows as much of its text as its width allows, "…" where the
// text is cut, and then the whole text as its tooltip. Its width follows the layout, never
// the text, so a long file name or comment cannot widen a pane. text() is what it shows;
// fullText() what it was given. The text is plain, in the tooltip too.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return fullText_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showElided();

    Qt::TextElideMode mode_;
    QString fullText_;
};

} // namespace orvanel
