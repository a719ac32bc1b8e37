#pragma once
// The column and row headers of a markup grid: a vertical gradient behind
// every section, the grid painting the section itself.

#include <QColor>
#include <QHeaderView>

#include <functional>

namespace velmar::widgets {

// The look of a header section: the gradient from `top` to `bottom` with a
// grey line at its bottom and right edges.
void paintHeaderBackground(QPainter* painter, const QRect& rect, const QColor& top,
                           const QColor& bottom);

class MarkupGridHeader final : public QHeaderView {
  public:
    using PaintSection = std::function<void(QPainter*, const QRect&, int section)>;
    MarkupGridHeader(Qt::Orientation orientation, QWidget* parent, PaintSection paintSection);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

  private:
    PaintSection paintSection_;
};

} // namespace velmar::widgets
