#pragma once
// The pace map, "展開マップ". The runners of the race shown as
// coloured points on a square chart (placed by returnPoints across, the
// expected return of a win ticket 0..2, and winPoints up, the win chance
// 0..50 %, with a dashed break-even line), a legend of swatches and names
// beside it, and a one-page print. It redraws from its own copy of the prediction it is given.

#include "engine/prediction.h"
#include "widgets/prompts.h"

#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace velmar::views {

// Runner colours by field size; colour i belongs to horse number i + 1.
std::vector<QColor> paceMapColors(int runners);

// One plotted point of the chart.
struct PacePoint {
    double x = 0;
    double y = 0;
    int horse = 0; // horse number
    QColor color;
    QString label; // shown when the pattern display is on
};

// Placing a point: while its "x,y" text equals an occupied entry, x grows
// and y shrinks by the step (0.2 with the pattern display, else 0.1); the
// comparison restarts from the first entry after every move. Returns the
// point's final place and adds its text to `occupied`.
std::pair<double, double> nudgePoint(double x, double y, bool pattern,
                                     std::vector<std::string>& occupied);
// The platform's shortest decimal text of a coordinate ("1", "1.1", "0.9").
std::string coordinateText(double v);

// The points and legend of a race.
struct PaceMapContent {
    std::vector<PacePoint> points;
    std::vector<QColor> swatchColors;  // one per runner
    std::vector<QString> legendNames;  // " 5 name"
    std::vector<std::string> occupied; // the places taken, as "x,y" texts
};
PaceMapContent paceMapContent(const engine::Prediction& prediction, bool pattern);

// Where the points go inside a chart drawn into `rect`: the square left
// after the tick labels and the axis titles (勝率 up, 期待値 across).
QRectF paceChartPlotArea(const QRectF& rect);

class PaceChart : public QWidget {
    Q_OBJECT
  public:
    explicit PaceChart(QWidget* parent = nullptr);
    void setPoints(std::vector<PacePoint> points, bool showLabels);
    const std::vector<PacePoint>& points() const { return points_; }
    // The chart drawn into any rectangle of any device.
    void paintChart(QPainter* painter, const QRectF& rect) const;

  signals:
    void rightPressed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    std::vector<PacePoint> points_;
    bool showLabels_ = false;
};

class PaceMapWindow : public QDialog {
    Q_OBJECT
  public:
    // `mainGeometry`: the main window's frame, for the default position.
    PaceMapWindow(const QRect& mainGeometry, widgets::Prompts& prompts, QWidget* parent = nullptr);

    // Keeps a copy of the race to draw (null: none), so a new day or race
    // elsewhere never leaves the window reading freed data.
    void setRace(const engine::Prediction* prediction);
    void redraw();
    // Prints the titles, the chart and the legend on one page.
    void printTo(QPrinter& printer) const;

    QCheckBox* patternSwitch() const { return patternSwitch_; }
    PaceChart* chart() const { return chart_; }
    QLabel* swatch(int i) const { return swatches_.at(size_t(i)); }
    QLabel* nameLabel(int i) const { return nameLabels_.at(size_t(i)); }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    const std::vector<std::string>& occupied() const { return occupied_; }

    // Every way out (閉じる, the window's close, Esc) ends here.
    void done(int result) override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void togglePattern();
    void printCommand();

    widgets::Prompts& prompts_;
    std::optional<engine::Prediction> prediction_;
    PaceChart* chart_;
    QWidget* panel_;
    std::array<QLabel*, 18> swatches_{};
    std::array<QLabel*, 18> nameLabels_{};
    QCheckBox* patternSwitch_;
    QPushButton* printButton_;
    QPushButton* closeButton_;
    std::vector<std::string> occupied_;
};

} // namespace velmar::views
