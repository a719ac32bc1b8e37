#pragma once
// Sizes a top-level window by its outer frame (title bar and borders
// included), the way the window's size rules are written. The window system
// tells the frame's margins only once it has framed the window, so the size
// is applied again whenever those margins become known or change.

#include <QObject>
#include <QSize>
#include <QWidget>

namespace velmar::widgets {

class FrameSize final : public QObject {
    Q_OBJECT
  public:
    explicit FrameSize(QWidget* window); // owned by `window`

    // The window's outer size becomes `frame` (its width kept inside the
    // limits, when set).
    void resize(const QSize& frame);
    QSize frame() const { return frame_; }
    // The outer width the user can drag the window to.
    void setWidthLimits(int minimum, int maximum);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void apply();

    QWidget* window_;
    QSize frame_;
    QSize appliedMargins_;
    int minWidth_ = 0;
    int maxWidth_ = QWIDGETSIZE_MAX;
};

// The frame's margins as they stand (width and height taken by the frame;
// none before the window is framed).
QSize frameMargins(const QWidget& window);

} // namespace velmar::widgets
