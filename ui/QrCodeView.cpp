/*
 * Turns a text into a QR code and draws it centred in a widget. setText encodes once into a bitmap
 * of one pixel a module; image enlarges that bitmap by a whole factor inside a white margin, and
 * paintEvent picks the factor, so a repaint never encodes again.
 */
#include "ui/QrCodeView.h"

#include <QPainter>
#include <qrencode.h>

namespace orvanel {

namespace {

constexpr int kQuietModules = 4;

QImage encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    QRcode *code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (code == nullptr)
        return {};
    // Format_Mono looks its colours up by index: 0 is set to white and 1 to black, so a module's
    // bit can be stored as the pixel itself.
    QImage modules(code->width, code->width, QImage::Format_Mono);
    modules.setColor(0, qRgb(255, 255, 255));
    modules.setColor(1, qRgb(0, 0, 0));
    // The library gives one byte a module, row by row; only the lowest bit says dark or light.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            modules.setPixel(x, y, code->data[y * code->width + x] & 1U);
    QRcode_free(code);
    return modules;
}

} // namespace

QrCodeView::QrCodeView(QWidget *parent)
    : QWidget(parent)
{
}

void QrCodeView::setText(const QString &text)
{
    text_ = text;
    modules_ = encode(text);
    updateGeometry();
    update();
}

QImage QrCodeView::image(int pixelsPerModule) const
{
    // 21 modules at 6 pixels give (21 + 8) * 6 = 174 pixels a side, the code starting 24 pixels
    // in.
    const int side = (moduleCount() + 2 * kQuietModules) * pixelsPerModule;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int quiet = kQuietModules * pixelsPerModule;
    painter.drawImage(
        QRect(quiet, quiet, moduleCount() * pixelsPerModule, moduleCount() * pixelsPerModule), modules_);
    return image;
}

QSize QrCodeView::sizeHint() const
{
    // 21 modules is the smallest QR code, so an empty view still asks for 174 pixels.
    const int side = (std::max(moduleCount(), 21) + 2 * kQuietModules) * 6;
    return { side, side };
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    if (modules_.isNull())
        return;
    const int sideModules = moduleCount() + 2 * kQuietModules;
    // Whole pixels keep the modules equally wide; a widget too small still gets 1, and the code is
    // then cut at its edges.
    const int pixelsPerModule = std::max(1, std::min(width(), height()) / sideModules);
    const QImage code = image(pixelsPerModule);
    QPainter painter(this);
    painter.drawImage((width() - code.width()) / 2, (height() - code.height()) / 2, code);
}

} // namespace orvanel
