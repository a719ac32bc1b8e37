#include "widgets/frame_size.h"

#include <QEvent>
#include <QWidget>

namespace velmar::widgets {

QSize frameMargins(const QWidget& window) {
    return window.frameSize() - window.size();
}

FrameSize::FrameSize(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

void FrameSize::resize(const QSize& frame) {
    frame_ = frame;
    apply();
}

void FrameSize::apply() {
    appliedMargins_ = frameMargins(*window_);
    window_->resize(frame_ - appliedMargins_);
}

bool FrameSize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && frame_.isValid()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WinIdChange:
            // Only a change of the frame itself: a size the user drags stays.
            if (frameMargins(*window_) != appliedMargins_) {
                apply();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmar::widgets
