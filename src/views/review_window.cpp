/*
 * Shows how a period's predictions turned out, as tables, a bar chart of win and top-3 rates and a
 * calibration chart. refresh captures the date edits' period, runs the reader on a worker thread
 * and hands the latest answer to showFigures. showFigures rebuilds the tables and feeds both
 * charts, and figures_ keeps what is shown for exportCsv and for the calendars' opening page.
 * Dates pass between the edits and the reader as integers of the form year*10000+month*100+day,
 * with 0 for an open end. A generation counter drops answers from superseded refreshes, and
 * pending_ counts those still running.
 */
#include "views/review_window.h"

#include "bets/review_report.h"
#include "widgets/markup_grid.h"
#include "widgets/qt_text.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace velmar::views {

using widgets::qs;

namespace {

// An open end of the period: the date edit's lowest date, shown as "指定なし".
const QDate kOpenEnd(2000, 1, 1);

// The edits' lowest date maps to 0, an open end; any other date packs its year, month and day into
// one integer, so month 3, day 5 adds 305 to year*10000.
int32_t ymdOf(const QDate& date) {
    return date == kOpenEnd ? 0 : date.year() * 10000 + date.month() * 100 + date.day();
}

// The inverse of ymdOf: division and modulo by 10000 and 100 split the integer back into year,
// month and day, and 0 gives the open-end date.
QDate dateOf(int32_t ymd) {
    return ymd == 0 ? kOpenEnd : QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

// The lowest date doubles as the open end: a QDateEdit shows its special value text whenever it
// holds its minimum date, so a new edit starts out unrestricted.
QDateEdit* dateEdit(const QString& name, QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setMinimumDate(kOpenEnd);
    edit->setMaximumDate(QDate(2099, 12, 31));
    edit->setSpecialValueText(QStringLiteral("指定なし"));
    edit->setCalendarPopup(true);
    edit->setDate(kOpenEnd);
    return edit;
}

// Gives no rate when no outcome is known, so a missing value stays apart from a real 0 %; 3 wins
// of 12 known runners give 25.0.
std::optional<double> rate(int part, int whole) {
    if (whole <= 0) {
        return std::nullopt;
    }
    return 100.0 * part / whole;
}

const QColor kWinColor(0xD0, 0x4A, 0x20);
const QColor kTop3Color(0x3A, 0x7A, 0xC0);
const QColor kExpectedColor(0xA8, 0xA8, 0xA8);

// A chart's plot: the legend's two lines on top, the axis of percentages on
// the left, `linesBelow` lines of labels (and the margin) below.
QRectF plotArea(const QFontMetrics& fm, const QSize& size, int linesBelow) {
    // The plot starts two lines and 6 px from the top, and its height subtracts linesBelow lines
    // plus the same 6 px. Its bottom therefore sits linesBelow minus 2 lines above the widget's
    // bottom: with 5, three lines stay free below.
    const int line = fm.height();
    // The axis margin fits the widest percentage label, "100%", plus 10 px, and the right edge
    // keeps another 10 px.
    const int axis = fm.horizontalAdvance(QStringLiteral("100%"));
    return QRectF(axis + 10, line * 2 + 6, size.width() - axis - 20,
                  size.height() - line * linesBelow - 6);
}

// A chart's legend: a colour square and its text for each series, in a row
// from `x` along the top; `line` is the font's line height.
void drawLegend(QPainter& p, int x, int line,
                std::initializer_list<std::pair<QColor, QString>> entries) {
    const QFontMetrics fm = p.fontMetrics();
    for (const auto& [color, text] : entries) {
        // Each square is 4 px smaller than a line and sits 6 px from the top, in line with the
        // text drawn just after it.
        p.fillRect(QRectF(x, 6, line - 4, line - 4), color);
        x += line;
        p.setPen(Qt::black);
        p.drawText(QPointF(x, 6 + fm.ascent() - 2), text);
        // The next entry starts 16 px after this entry's text.
        x += fm.horizontalAdvance(text) + 16;
    }
}

} // namespace

// Bars come in a fixed order: one per mark, in the figures' mark order and labelled with the
// matching mark symbol, then one per rating rank, labelled R1, R2 and so on from its index plus
// one. Both rates are taken over the runners whose outcome is known.
std::vector<ReviewBar> reviewBars(const bets::ReviewFigures& f) {
    std::vector<ReviewBar> bars;
    for (size_t i = 0; i < f.marks.size(); ++i) {
        const bets::ReviewLine& l = f.marks[i];
        bars.push_back({QString::fromUtf8(bets::kReviewMarkSymbols[i]), rate(l.wins, l.known),
                        rate(l.top3, l.known)});
    }
    for (size_t i = 0; i < f.ratingRank.size(); ++i) {
        const bets::ReviewLine& l = f.ratingRank[i];
        bars.push_back(
            {QStringLiteral("R%1").arg(i + 1), rate(l.wins, l.known), rate(l.top3, l.known)});
    }
    return bars;
}

// ---------------------------------------------------------------- chart

ReviewChart::ReviewChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reviewChart"));
    setMinimumSize(360, 260);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// update only schedules a repaint, so several calls before the next paint draw once.
void ReviewChart::setBars(std::vector<ReviewBar> bars) {
    bars_ = std::move(bars);
    update();
}

void ReviewChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(widgets::gridFont(11));
    const QFontMetrics fm = p.fontMetrics();
    const int line = fm.height();

    // Five lines are taken off the height: two for the legend, one for the bar labels, one for the
    // caption and one for the margin.
    const QRectF plot = plotArea(fm, size(), 5);
    drawLegend(p, int(plot.left()), line,
               {{kWinColor, QStringLiteral("勝率")}, {kTop3Color, QStringLiteral("複勝率")}});

    // Grid lines run every 20 % from 0 to 100, each with its label right-aligned in the axis
    // margin.
    for (int pct = 0; pct <= 100; pct += 20) {
        const double y = plot.bottom() - plot.height() * pct / 100;
        p.setPen(QColor(0xDD, 0xDD, 0xDD));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y - line / 2.0, plot.left() - 6, line),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(pct));
    }
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    // With no bars, the legend, grid and axis still show, which keeps the chart's frame visible
    // before figures arrive.
    if (bars_.empty()) {
        return;
    }

    // Each bar group takes an equal slice of the plot's width. Its two bars, each 32 % of the
    // slice, start 18 % in, so they fill 18 % to 82 % and the group sits centred in its slice.
    const double group = plot.width() / double(bars_.size());
    const double barWidth = group * 0.32;
    for (size_t i = 0; i < bars_.size(); ++i) {
        const ReviewBar& b = bars_[i];
        const double left = plot.left() + group * double(i) + group * 0.18;
        const std::pair<std::optional<double>, QColor> pair[2] = {{b.winRate, kWinColor},
                                                                  {b.top3Rate, kTop3Color}};
        double tallest = 0;
        QString texts[2];
        for (int k = 0; k < 2; ++k) {
            const auto& [value, color] = pair[k];
            // A value is clamped to 0 to 100 before scaling, so no bar leaves the plot; a missing
            // rate draws a zero-height bar and the label "-".
            const double h = value ? plot.height() * std::clamp(*value, 0.0, 100.0) / 100 : 0.0;
            p.fillRect(QRectF(left + k * barWidth, plot.bottom() - h, barWidth, h), color);
            tallest = std::max(tallest, h);
            texts[k] = value ? QString::number(*value, 'f', 1) : QStringLiteral("-");
        }
        // The values stand over both bars, side by side when the group has
        // the room, else one over the other, so no bar covers a digit.
        const double top = plot.bottom() - tallest;
        // The centre is the line between the two bars, since the top-3 bar starts one bar width
        // after the win bar.
        const double centre = left + barWidth;
        const double widths[2] = {double(fm.horizontalAdvance(texts[0])),
                                  double(fm.horizontalAdvance(texts[1]))};
        // Side by side needs both texts plus a 6 px gap within the group's width. Otherwise the
        // win rate goes two lines above the taller bar and the top-3 rate one line above it.
        const bool sideBySide = widths[0] + widths[1] + 6 <= group;
        for (int k = 0; k < 2; ++k) {
            QRectF box;
            if (sideBySide) {
                box = k == 0 ? QRectF(centre - 3 - widths[0], top - line, widths[0], line)
                             : QRectF(centre + 3, top - line, widths[1], line);
            } else {
                box = QRectF(centre - widths[k] / 2, top - line * (2 - k), widths[k], line);
            }
            // A known value takes its bar's colour, darkened; a missing one is drawn in gray.
            p.setPen(pair[k].first ? pair[k].second.darker(130) : Qt::gray);
            p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, texts[k]);
        }
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() + group * double(i), plot.bottom() + 4, group, line),
                   Qt::AlignCenter, b.label);
    }
    // The caption goes on the second free line under the plot, below the bar labels.
    p.drawText(QRectF(plot.left(), plot.bottom() + line + 6, plot.width(), line), Qt::AlignCenter,
               QStringLiteral("印別・R順位別（判明した馬に対する割合）"));
}

// ---------------------------------------------------------------- calibration

CalibrationChart::CalibrationChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calibrationChart"));
    setMinimumSize(360, 240);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// nullopt, like a calibration with no races, leaves only the empty frame and an empty figures
// line.
void CalibrationChart::setCalibration(std::optional<bets::Calibration> calibration) {
    calibration_ = std::move(calibration);
    update();
}

QString CalibrationChart::figuresText() const {
    // The figures line is empty without races, so paintEvent can draw it unconditionally.
    if (!calibration_ || calibration_->races == 0) {
        return {};
    }
    const bets::Calibration& c = *calibration_;
    return QStringLiteral("対数損失 モデル %1 / 市場 %2　疑似R2 モデル %3 / 市場 %4")
        .arg(c.logLossModel, 0, 'f', 4)
        .arg(c.logLossMarket, 0, 'f', 4)
        .arg(c.pseudoR2Model, 0, 'f', 4)
        .arg(c.pseudoR2Market, 0, 'f', 4);
}

void CalibrationChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(widgets::gridFont(11));
    const QFontMetrics fm = p.fontMetrics();
    const int line = fm.height();
    // Six lines are taken off the height: one more than the bar chart, for the line of figures
    // under the caption.
    const QRectF plot = plotArea(fm, size(), 6);
    drawLegend(p, int(plot.left()), line,
               {{kExpectedColor, QStringLiteral("予想（平均勝率）")},
                {kWinColor, QStringLiteral("実際（勝った割合）")}});
    // The scale reaches the highest share or whisker, in steps of 10 %.
    double top = 10;
    // Bands without runners are skipped, since their shares would divide by zero.
    if (calibration_) {
        for (const bets::CalibrationBand& b : calibration_->bands) {
            if (b.runners > 0) {
                const double n = b.runners;
                top = std::max({top, 100 * b.expected / n, 100 * b.wins / n,
                                100 * (b.expected + std::sqrt(b.variance)) / n});
            }
        }
    }
    // The top is rounded up to the next multiple of 10 and held at 100 at most: a highest share of
    // 23.4 gives a scale of 0 to 30. The scale is at least 10 even with no data.
    top = std::min(100.0, std::ceil(top / 10) * 10);
    // Maps a percentage to a y position relative to the computed top rather than to 100, so small
    // shares still fill the plot.
    auto yOf = [&](double pct) { return plot.bottom() - plot.height() * pct / top; };
    for (int pct = 0; pct <= int(top); pct += 10) {
        p.setPen(QColor(0xDD, 0xDD, 0xDD));
        p.drawLine(QPointF(plot.left(), yOf(pct)), QPointF(plot.right(), yOf(pct)));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, yOf(pct) - line / 2.0, plot.left() - 6, line),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(pct));
    }
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    // Without races, only the legend, grid and axis are drawn, the same as before any figures
    // arrive.
    if (!calibration_ || calibration_->races == 0) {
        return;
    }
    const auto& bands = calibration_->bands;
    const double group = plot.width() / double(bands.size());
    const double barWidth = group * 0.32;
    for (size_t i = 0; i < bands.size(); ++i) {
        const bets::CalibrationBand& b = bands[i];
        const double left = plot.left() + group * double(i) + group * 0.18;
        p.setPen(Qt::black);
        // Band bounds are fractions drawn as rounded percentages: a band from 0.05 to 0.1 is
        // labelled "5-10". Each band's label is drawn even when the band has no runners.
        p.drawText(
            QRectF(plot.left() + group * double(i), plot.bottom() + 4, group, line),
            Qt::AlignCenter,
            QStringLiteral("%1-%2").arg(std::lround(b.from * 100)).arg(std::lround(b.to * 100)));
        // A band with no runners keeps its label and slot but draws no bars.
        if (b.runners == 0) {
            continue;
        }
        const double n = b.runners;
        const double expected = 100 * b.expected / n;
        const double won = 100 * b.wins / n;
        // The square root of the band's variance, taken as a percentage of its runners, sets the
        // whisker's half length.
        const double error = 100 * std::sqrt(b.variance) / n;
        p.fillRect(QRectF(left, yOf(expected), barWidth, plot.bottom() - yOf(expected)),
                   kExpectedColor);
        p.fillRect(QRectF(left + barWidth, yOf(won), barWidth, plot.bottom() - yOf(won)),
                   kWinColor);
        // The whisker: the chances' expectation give or take one standard error.
        const double mid = left + barWidth / 2;
        p.setPen(QPen(Qt::black, 1));
        // The whisker is clamped to 0 and to the scale's top, so it never leaves the plot.
        p.drawLine(QPointF(mid, yOf(std::max(0.0, expected - error))),
                   QPointF(mid, yOf(std::min(top, expected + error))));
        // Each end of the whisker gets an 8 px crossbar.
        for (const double at : {std::max(0.0, expected - error), std::min(top, expected + error)}) {
            p.drawLine(QPointF(mid - 4, yOf(at)), QPointF(mid + 4, yOf(at)));
        }
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + line + 6, plot.width(), line), Qt::AlignCenter,
               QStringLiteral("勝率帯別（%、ひげは±標準誤差）　勝者判明 %1 レース")
                   .arg(calibration_->races));
    // The figures line spans the whole widget's width, not just the plot, since it is the longest
    // text.
    p.drawText(QRectF(0, plot.bottom() + 2 * line + 10, width(), line), Qt::AlignCenter,
               figuresText());
}

// ---------------------------------------------------------------- window

ReviewWindow::ReviewWindow(ReviewReader reader, widgets::Prompts& prompts,
                           const QString& exportFolder, QWidget* parent)
    : QDialog(parent), reader_(std::move(reader)), prompts_(prompts),
      files_(prompts, exportFolder) {
    setObjectName(QStringLiteral("reviewWindow"));
    setWindowTitle(QStringLiteral("成績検証"));
    // Adds minimize and maximize buttons to the dialog's frame, which a dialog lacks by default.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1100, 720);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("期間"), this));
    from_ = dateEdit(QStringLiteral("fromDate"), this);
    to_ = dateEdit(QStringLiteral("toDate"), this);
    // A calendar of an open end opens at the recorded period, not at the
    // edit's lowest date.
    from_->calendarWidget()->installEventFilter(this);
    to_->calendarWidget()->installEventFilter(this);
    bar->addWidget(from_);
    bar->addWidget(new QLabel(QStringLiteral("〜"), this));
    bar->addWidget(to_);
    auto* refreshButton = new QPushButton(QStringLiteral("集計"), this);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    bar->addWidget(refreshButton);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("reviewStatus"));
    bar->addWidget(status_, 1);
    exportButton_ = new QPushButton(QStringLiteral("CSV出力..."), this);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    // Export stays off until showFigures has figures to write.
    exportButton_->setEnabled(false);
    bar->addWidget(exportButton_);
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    bar->addWidget(closeButton);
    layout->addLayout(bar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    tablesPanel_ = new QWidget(scroll);
    tablesLayout_ = new QVBoxLayout(tablesPanel_);
    // The panel grows with its tables; the scroll area scrolls over it.
    tablesLayout_->setSizeConstraint(QLayout::SetMinimumSize);
    // The stretch stays last: showFigures inserts titles and tables before it, keeping them packed
    // at the top.
    tablesLayout_->addStretch(1);
    scroll->setWidget(tablesPanel_);
    auto* charts = new QSplitter(Qt::Vertical, splitter);
    chart_ = new ReviewChart(charts);
    calibrationChart_ = new CalibrationChart(charts);
    charts->addWidget(chart_);
    charts->addWidget(calibrationChart_);
    splitter->addWidget(scroll);
    splitter->addWidget(charts);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({640, 460});
    layout->addWidget(splitter, 1);

    connect(refreshButton, &QPushButton::clicked, this, &ReviewWindow::refresh);
    // editingFinished also fires when an edit loses focus, so a refresh runs after each change of
    // either date without pressing the button.
    connect(from_, &QDateEdit::editingFinished, this, &ReviewWindow::refresh);
    connect(to_, &QDateEdit::editingFinished, this, &ReviewWindow::refresh);
    connect(exportButton_, &QPushButton::clicked, this, &ReviewWindow::exportCsv);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

ReviewWindow::~ReviewWindow() {
    // Losing the focus while the window goes finishes a date's editing: no
    // refresh then.
    from_->disconnect(this);
    to_->disconnect(this);
}

bool ReviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a calendar's Show event matters, and only once figures have a recorded start.
    if (event->type() == QEvent::Show && figures_ && figures_->from != 0) {
        for (QDateEdit* edit : {from_, to_}) {
            // A calendar of an edit left at an open end would open on the edit's lowest date. It
            // is turned instead to the month of the period the last figures cover, taking the
            // start for the from edit and the end for the to edit.
            if (watched == edit->calendarWidget() && edit->date() == kOpenEnd) {
                const QDate recorded = dateOf(edit == from_ ? figures_->from : figures_->to);
                edit->calendarWidget()->setCurrentPage(recorded.year(), recorded.month());
            }
        }
    }
    // The event always passes on, so the calendar still shows and handles it as usual.
    return QDialog::eventFilter(watched, event);
}

bets::ReviewRange ReviewWindow::range() const {
    return {ymdOf(from_->date()), ymdOf(to_->date())};
}

void ReviewWindow::setRange(const bets::ReviewRange& range) {
    from_->setDate(dateOf(range.from));
    to_->setDate(dateOf(range.to));
}

void ReviewWindow::refresh() {
    // With no reader there is nothing to read, so the message is shown at once, without a worker
    // thread.
    if (!reader_) {
        showFigures(
            Result<bets::ReviewFigures>(Error{ErrorKind::Database, bets::kNothingRecordedText}));
        return;
    }
    // pending_ counts every started refresh, including superseded ones, so busy() stays true until
    // the last worker answers.
    ++pending_;
    const int generation = ++generation_;
    status_->setText(QStringLiteral("集計中..."));
    // The watcher is a child of this window and deletes itself after its answer, so each refresh
    // makes and frees one watcher.
    auto* watcher = new QFutureWatcher<Result<bets::ReviewFigures>>(this);
    // The finished signal is delivered on the window's thread, so showFigures and the counters are
    // touched only there.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        --pending_;
        // Only the latest period counts; an older answer arriving late is dropped.
        if (generation == generation_) {
            showFigures(watcher->result());
        }
        watcher->deleteLater();
    });
    // The reader is copied into the task: it may outlive the window.
    watcher->setFuture(
        QtConcurrent::run([reader = reader_, range = range()] { return reader(range); }));
}

void ReviewWindow::showFigures(const Result<bets::ReviewFigures>& figures) {
    // Every earlier table goes, together with the title label it stored as a property, before
    // anything new is shown, so no refresh adds to the old ones.
    for (QTableWidget* t : tables()) {
        delete t->property("titleLabel").value<QLabel*>();
        delete t;
    }
    // On failure the charts, the export button and figures_ are all cleared, so nothing older than
    // the failed refresh stays on screen.
    if (!figures) {
        figures_.reset();
        status_->setText(QString::fromUtf8(bets::kNothingRecordedText));
        exportButton_->setEnabled(false);
        chart_->setBars({});
        calibrationChart_->setCalibration(std::nullopt);
        emit figuresShown();
        return;
    }
    figures_ = *figures;
    // Figures that cover no race show the same text as a failure, yet the tables and charts are
    // still built and export stays on.
    status_->setText(figures->races == 0 ? QString::fromUtf8(bets::kNothingRecordedText)
                                         : qs(bets::reviewPeriodText(*figures)));
    exportButton_->setEnabled(true);
    int at = 0;
    for (const bets::ReviewTable& table : bets::reviewTables(*figures)) {
        auto* title = new QLabel(qs(table.title), tablesPanel_);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto* grid =
            new QTableWidget(int(table.rows.size()), int(table.headers.size()), tablesPanel_);
        // `at` advances by two per table, a title and a grid, so at/2 numbers the grids 0, 1, 2 in
        // order.
        grid->setObjectName(QStringLiteral("reviewTable%1").arg(at / 2));
        // The title is stored on its grid so the next showFigures can delete both with only the
        // grid in hand.
        grid->setProperty("titleLabel", QVariant::fromValue(title));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->hide();
        QStringList headers;
        for (const std::string& h : table.headers) {
            headers << qs(h);
        }
        grid->setHorizontalHeaderLabels(headers);
        for (size_t r = 0; r < table.rows.size(); ++r) {
            for (size_t c = 0; c < table.rows[r].size(); ++c) {
                auto* item = new QTableWidgetItem(qs(table.rows[r][c]));
                // The first column holds the row labels and is left-aligned; every other column
                // holds numbers and is right-aligned.
                item->setTextAlignment(c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter)
                                              : (Qt::AlignRight | Qt::AlignVCenter));
                grid->setItem(int(r), int(c), item);
            }
        }
        grid->resizeColumnsToContents();
        // Every row and column in sight: the panel scrolls, not the tables.
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Height is the header plus one default row per row plus both frames: with no scroll bars,
        // every row then shows in full.
        grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height() +
                             grid->verticalHeader()->defaultSectionSize() * grid->rowCount() +
                             2 * grid->frameWidth());
        // Width is the header's total length after resizing the columns to their contents, plus
        // both frames.
        grid->setFixedWidth(grid->horizontalHeader()->length() + 2 * grid->frameWidth());
        // Inserting at `at` puts each title and grid ahead of the trailing stretch, in the
        // reader's order.
        tablesLayout_->insertWidget(at++, title);
        tablesLayout_->insertWidget(at++, grid);
    }
    chart_->setBars(reviewBars(*figures));
    calibrationChart_->setCalibration(figures->calibration);
    emit figuresShown();
}

std::vector<QTableWidget*> ReviewWindow::tables() const {
    std::vector<QTableWidget*> found;
    for (int i = 0; i < tablesLayout_->count(); ++i) {
        // Title labels are not table widgets, and the stretch has no widget, so both are skipped.
        if (auto* t = qobject_cast<QTableWidget*>(tablesLayout_->itemAt(i)->widget())) {
            found.push_back(t);
        }
    }
    return found;
}

void ReviewWindow::exportCsv() {
    // Without figures there is nothing to write; the button is disabled then, so this only guards
    // other calls.
    if (!figures_) {
        return;
    }
    // Named after the period its figures cover.
    const QString name = QStringLiteral("成績検証_%1-%2.csv")
                             .arg(figures_->from, 8, 10, QLatin1Char('0'))
                             .arg(figures_->to, 8, 10, QLatin1Char('0'));
    const QString path =
        files_.ask(this, QStringLiteral("名前を付けて保存"), QStringLiteral("CSVファイル(*.csv)"),
                   name, QStringLiteral(".csv"));
    // An empty path means the file chooser was cancelled.
    if (path.isEmpty()) {
        return;
    }
    // The CSV is written from the figures shown, not from the dates now in the edits, which may
    // have changed since.
    if (const Status written = bets::writeReviewCsv(widgets::pathOf(path), *figures_); !written) {
        prompts_.message(this, qs(written.error().message));
    }
}

} // namespace velmar::views
