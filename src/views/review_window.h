#pragma once
// The review window, "成績検証": did the predictions come true? For a period
// (from/to, open ends by default) the review's tables (counts, rates and,
// beside the rates, how many outcomes are known) and a bar chart of the win
// and top-3 rates per mark and per R rank; the tables go to a CSV file on
// request. The figures are read and computed on a worker thread, so opening
// the window or changing the period never holds up the main window.

#include "bets/review_figures.h"
#include "bets/review_table.h"
#include "data/result.h"
#include "widgets/export_file_chooser.h"
#include "widgets/prompts.h"

#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace velmar::views {

// One group of bars: the win and top-3 rates (percent of the runners whose
// result is known); none while no result is known.
struct ReviewBar {
    QString label; // "◎" ... "×", "R1" ... "R3"
    std::optional<double> winRate;
    std::optional<double> top3Rate;
    bool operator==(const ReviewBar&) const = default;
};

// The marks' groups, then the R ranks'.
std::vector<ReviewBar> reviewBars(const bets::ReviewFigures& figures);

class ReviewChart : public QWidget {
    Q_OBJECT
  public:
    explicit ReviewChart(QWidget* parent = nullptr);
    void setBars(std::vector<ReviewBar> bars);
    const std::vector<ReviewBar>& bars() const { return bars_; }
    QSize sizeHint() const override { return {420, 300}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<ReviewBar> bars_;
};

// The calibration of the win chances: per band the mean chance (what the
// chances expected) beside the share that won, with the band's standard error
// as a whisker, and the log-loss and pseudo-R2 of the model and the market.
class CalibrationChart : public QWidget {
    Q_OBJECT
  public:
    explicit CalibrationChart(QWidget* parent = nullptr);
    void setCalibration(std::optional<bets::Calibration> calibration);
    const std::optional<bets::Calibration>& calibration() const { return calibration_; }
    // The figures line under the chart ("" without races).
    QString figuresText() const;
    QSize sizeHint() const override { return {420, 280}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<bets::Calibration> calibration_;
};

// Reads the figures of a period; runs on a worker thread.
using ReviewReader = std::function<Result<bets::ReviewFigures>(const bets::ReviewRange&)>;

class ReviewWindow : public QDialog {
    Q_OBJECT
  public:
    // `reader` empty: nothing is recorded (no history). Exports start in
    // `exportFolder`.
    ReviewWindow(ReviewReader reader, widgets::Prompts& prompts, const QString& exportFolder,
                 QWidget* parent = nullptr);
    ~ReviewWindow() override;

    // Reads the figures of the period set, on the worker thread.
    void refresh();
    // The period set; 0 for an open end.
    bets::ReviewRange range() const;
    void setRange(const bets::ReviewRange& range);

    // What the window shows: the figures, none before they arrive or when
    // nothing is recorded.
    const std::optional<bets::ReviewFigures>& figures() const { return figures_; }
    bool busy() const { return pending_ > 0; }
    QDateEdit* fromEdit() const { return from_; }
    QDateEdit* toEdit() const { return to_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* exportButton() const { return exportButton_; }
    ReviewChart* chart() const { return chart_; }
    CalibrationChart* calibrationChart() const { return calibrationChart_; }
    // The tables shown, in order (title, then the grid).
    std::vector<QTableWidget*> tables() const;

  signals:
    // The figures of the last refresh are shown (or the message why not).
    void figuresShown();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showFigures(const Result<bets::ReviewFigures>& figures);
    void exportCsv();

    ReviewReader reader_;
    widgets::Prompts& prompts_;
    widgets::ExportFileChooser files_;
    std::optional<bets::ReviewFigures> figures_;
    int pending_ = 0; // refreshes still running
    int generation_ = 0;
    QDateEdit* from_;
    QDateEdit* to_;
    QLabel* status_;
    QPushButton* exportButton_;
    QWidget* tablesPanel_;
    QVBoxLayout* tablesLayout_;
    ReviewChart* chart_;
    CalibrationChart* calibrationChart_;
};

} // namespace velmar::views
