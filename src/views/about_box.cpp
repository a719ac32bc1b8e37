/*
 * Draws the about picture in code, cuts the window's mask from it by colour key, and runs the box
 * as a frameless window. The constructor builds the picture, reads the key from its bottom-left
 * pixel and masks the window to the pixels left. exec() starts the fade and waits in a local event
 * loop until the box is destroyed. release() is the one way out, reached from a click, a lost
 * activation or the main window's activation, and only its first call acts.
 */
#include "views/about_box.h"

#include "data/version.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

namespace velmar::views {

namespace {
constexpr QRgb kTransparent = 0xFFFF00FF; // magenta: never used in the artwork
const QColor kTextColor(58, 29, 29);
} // namespace

QString aboutVersionText() {
    return QStringLiteral("Version ") + QString::fromLatin1(kVersionShort);
}

QImage aboutPicture() {
    QImage image(410, 180, QImage::Format_RGB32);
    // Every pixel starts as the key colour; whatever the drawing below leaves untouched is cut
    // away by regionOfPicture.
    image.fill(kTransparent);
    QPainter p(&image);
    // No antialiasing at the edge: the shape is cut by exact colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath card;
    card.addRoundedRect(QRectF(4, 4, 402, 172), 28, 28);
    QLinearGradient sky(0, 4, 0, 176);
    sky.setColorAt(0, QColor(0xFF, 0xF4, 0xD6));
    sky.setColorAt(1, QColor(0xF2, 0xC9, 0x7A));
    p.fillPath(card, sky);
    // Inside the clip, antialiased edges blend only with the card's own colours, never with the
    // key.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setClipPath(card);
    // A turf band and a running rail.
    QPainterPath turf;
    turf.moveTo(0, 150);
    turf.cubicTo(120, 120, 280, 170, 410, 135);
    turf.lineTo(410, 180);
    turf.lineTo(0, 180);
    turf.closeSubpath();
    p.fillPath(turf, QColor(0x4E, 0x8A, 0x3A));
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 2));
    p.drawLine(QPointF(0, 132), QPointF(410, 118));
    for (int x = 10; x < 410; x += 40) {
        // Each post hangs 14 px below the rail's height at x: the rail drops 14 px over the 410 px
        // width, so at x = 210 a post spans about 124.8 to 138.8.
        p.drawLine(QPointF(x, 132 - x * 14.0 / 410), QPointF(x, 146 - x * 14.0 / 410));
    }
    // The product name.
    QFont title(QStringLiteral("IPAPGothic"));
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x8B, 0x2E, 0x16));
    p.drawText(QRectF(0, 14, 410, 56), Qt::AlignCenter, QStringLiteral("Velmar"));
    // The outline is drawn unclipped and without antialiasing so its outer pixels are solid and
    // the mask follows the rounded border exactly.
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x8B, 0x2E, 0x16), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
    p.end();
    return image;
}

QRegion regionOfPicture(const QImage& image, QRgb transparent) {
    QRegion region;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // The alpha byte is forced on both sides, so only the RGB values decide transparency.
    const QRgb key = transparent | 0xFF000000u;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int x = 0;
        while (x < img.width()) {
            // Each pass skips a run of key pixels, then collects the following run of other
            // pixels; a row of 3 key, 5 drawn and 2 key pixels adds QRect(3, y, 5, 1).
            while (x < img.width() && (line[x] | 0xFF000000u) == key) {
                ++x;
            }
            const int start = x;
            while (x < img.width() && (line[x] | 0xFF000000u) != key) {
                ++x;
            }
            if (x > start) {
                region += QRect(start, y, x - start, 1);
            }
        }
    }
    return region;
}

AboutBox::AboutBox(Use use, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), use_(use), picture_(aboutPicture()) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(picture_.size());
    // The bottom-left corner lies outside the rounded card and its outline, so it still holds the
    // fill colour.
    const QRgb transparent = picture_.pixel(0, picture_.height() - 1);
    shape_ = regionOfPicture(picture_, transparent);
    // A picture with no drawn pixel would mask the window to nothing, so the whole rectangle is
    // kept instead.
    if (shape_.isEmpty()) {
        shape_ = QRegion(picture_.rect());
    }
    setMask(shape_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    fadeTimer_ = new QTimer(this);
    fadeTimer_->setObjectName(QStringLiteral("fadeTimer"));
    fadeTimer_->setInterval(1);
    connect(fadeTimer_, &QTimer::timeout, this, &AboutBox::fadeStep);
    // Only the about use starts invisible and modal; the splash keeps alpha 255, so a fade step on
    // it stops the timer at once.
    if (use_ == Use::About) {
        alpha_ = 0;
        setWindowOpacity(0.0);
        setWindowModality(Qt::ApplicationModal);
    }
}

void AboutBox::exec() {
    QPointer<AboutBox> self(this);
    fadeTimer_->start();
    show();
    activateWindow();
    // The loop ends when the box is destroyed, which close() brings about through
    // WA_DeleteOnClose; it is entered only while the box still exists.
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (self) {
        loop.exec();
    }
}

void AboutBox::fadeStep() {
    // From 0 the steps go 20, 40, up to 240; the next would reach 260, so alpha is clamped to 255
    // and the timer stops.
    if (alpha_ + 20 < 255) {
        alpha_ += 20;
    } else {
        alpha_ = 255;
        fadeTimer_->stop();
    }
    setWindowOpacity(alpha_ / 255.0);
}

void AboutBox::releaseWhenActive(QWidget* mainWindow) {
    mainWindow->installEventFilter(this);
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
    p.setPen(kTextColor);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    p.setFont(font);
    p.drawText(QRect(0, 92, width(), 18), Qt::AlignCenter, QString::fromUtf8(kAboutNotice));
    p.drawText(QRect(0, 110, width(), 18), Qt::AlignCenter, aboutVersionText());
}

void AboutBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        release();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AboutBox::changeEvent(QEvent* event) {
    // Losing activation while still visible ends the box; changes that arrive while it is hidden
    // are left alone.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        release();
    }
    QWidget::changeEvent(event);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    // Only another window's activation counts; the filter is removed first, so it fires once.
    if (event->type() == QEvent::WindowActivate && watched != this) {
        watched->removeEventFilter(this);
        release();
    }
    return QWidget::eventFilter(watched, event);
}

void AboutBox::release() {
    // A click, a lost activation and the main window's activation can all arrive; only the first
    // one closes the box.
    if (released_) {
        return;
    }
    released_ = true;
    fadeTimer_->stop();
    close(); // WA_DeleteOnClose frees it
}

} // namespace velmar::views
