/*
 * Keeps a top-level window at a wanted outer size, frame included, and within outer width limits.
 * resize and setWidthLimits store the wanted values, and apply turns them into client sizes by
 * subtracting the frame margins measured at that moment. An event filter on the window calls apply
 * again whenever those margins differ from the ones last used.
 */
#include "widgets/frame_size.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace velmar::widgets {

// A frame of 816×639 around a client area of 800×600 gives 16×39.
QSize frameMargins(const QWidget& window) {
    return window.frameSize() - window.size();
}

FrameSize::FrameSize(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

void FrameSize::resize(const QSize& frame) {
    // Only the width is clamped: with limits 300 and 900, a frame 1000 wide becomes 900 wide.
    frame_ = QSize(std::clamp(frame.width(), minWidth_, maxWidth_), frame.height());
    apply();
}

void FrameSize::setWidthLimits(int minimum, int maximum) {
    minWidth_ = minimum;
    maxWidth_ = maximum;
    apply();
}

void FrameSize::apply() {
    appliedMargins_ = frameMargins(*window_);
    const int margin = appliedMargins_.width();
    window_->setMinimumWidth(std::max(0, minWidth_ - margin));
    // The unlimited maximum is passed on unchanged, so subtracting the margin never turns it into
    // a finite limit.
    window_->setMaximumWidth(maxWidth_ == QWIDGETSIZE_MAX ? maxWidth_ : maxWidth_ - margin);
    if (frame_.isValid()) {
        window_->resize(frame_ - appliedMargins_);
    }
}

bool FrameSize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WinIdChange:
            // A change of the frame itself is made up for; a size the user
            // drags becomes the size kept.
            if (frameMargins(*window_) != appliedMargins_) {
                apply();
            } else if (event->type() == QEvent::Resize && frame_.isValid()) {
                // With the margins unchanged, a resize becomes the frame size kept and restored
                // later; nothing is recorded before resize() has set a size.
                frame_ = window_->frameSize();
            }
            break;
        default:
            break;
        }
    }
    // The event is never consumed, so the window still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace velmar::widgets
