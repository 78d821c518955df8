#include "ui/ElidedLabel.h"

#include <QFontMetrics>

namespace orvanel {

namespace {

// Enough for a few characters and the "…".
constexpr int kMinimumCharacters = 4;

} // namespace

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QLabel(parent)
    , mode_(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    fullText_ = text;
    showElided();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { fontMetrics().averageCharWidth() * kMinimumCharacters, QLabel::minimumSizeHint().height() };
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return { fontMetrics().horizontalAdvance(fullText_) + margins.left() + margins.right(),
        QLabel::sizeHint().height() };
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showElided();
}

void ElidedLabel::showElided()
{
    const QString shown = fontMetrics().elidedText(fullText_, mode_, contentsRect().width());
    // A tooltip takes what looks like markup for rich text: the whole text goes escaped,
    // its spaces kept and its lines wrapped.
    setToolTip(shown == fullText_
            ? QString()
            : QStringLiteral("<p style=\"white-space: pre-wrap\">%1</p>").arg(fullText_.toHtmlEscaped()));
    if (shown != text())
        setText(shown);
}

} // namespace orvanel
