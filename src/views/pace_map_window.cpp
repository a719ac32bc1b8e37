/*
 * Turns an engine::Prediction into chart points and legend rows and shows them in a non-modal
 * window that can also print. paceMapContent takes each of the first 18 runners and gives it a
 * colour from paceMapColors by field size. It places each runner with a nonzero score through
 * nudgePoint, which moves a point diagonally until its rounded "x,y" text is free. PaceMapWindow
 * keeps its own copy of the prediction; redraw rebuilds the legend and hands the points to
 * PaceChart. paceChartPlotArea and paintChart draw the same picture on screen and on a printed
 * page, scaled by the target width, and done stores the window's place and the pattern choice.
 */
#include "views/pace_map_window.h"

#include "data/sjis.h"
#include "data/text.h"
#include "engine/running_style.h"
#include "widgets/qt_text.h"
#include "widgets/settings.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

namespace velmar::views {

using widgets::qs;

namespace {

// The on-screen chart's side in pixels, and the reference width that every drawing size is scaled
// from.
constexpr int kChartSize = 550;
// Both axes run from 0 to this many points. At 22 points per whole win chance the top is 50 %, and
// at 5.5 points per unit of return the right edge is 2.0.
constexpr double kAxisMax = 11.0;

// Turns 0xRRGGBB values into colours; QColor(QRgb) ignores the zero alpha byte and gives opaque
// colours.
std::vector<QColor> colorsOf(std::initializer_list<unsigned> rgb) {
    std::vector<QColor> out;
    for (unsigned v : rgb) {
        out.emplace_back(QRgb(v));
    }
    return out;
}

} // namespace

// Returns nothing for no runners, and black for every runner in fields of 1 to 3 or of 19 and
// more. For 4 to 8 it takes the first n of one list of eight; for 9 to 18 each size has its own
// list, 17 being the 16 list plus one. Each case holds exactly n colours, which paceMapContent
// relies on when it indexes by runner.
std::vector<QColor> paceMapColors(int n) {
    if (n <= 0) {
        return {};
    }
    if (n <= 3 || n >= 19) {
        return std::vector<QColor>(size_t(n), QColor(Qt::black));
    }
    if (n <= 8) {
        auto all = colorsOf(
            {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0x008000, 0xFF9900, 0xFF66FF});
        all.resize(size_t(n));
        return all;
    }
    switch (n) {
    case 9:
        return colorsOf({0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0x008000, 0xFF9900,
                         0xFF33FF, 0xFFCCFF});
    case 10:
        return colorsOf({0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0x008000, 0xFF6600,
                         0xFFBB00, 0xFF33FF, 0xFFCCFF});
    case 11:
        return colorsOf({0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0x008000, 0x99FF66,
                         0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF});
    case 12:
        return colorsOf({0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0xCCCC00, 0x008000,
                         0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF});
    case 13:
        return colorsOf({0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0x00FFFF, 0xFFFF00, 0xCCCC00,
                         0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF});
    case 14:
        return colorsOf({0xFFFFFF, 0x000000, 0xFF3300, 0xBB0000, 0x0000FF, 0x00FFFF, 0xFFFF00,
                         0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF, 0xFFCCFF});
    case 15:
        return colorsOf({0xFFFFFF, 0x000000, 0x666666, 0xFF3300, 0xBB0000, 0x0000FF, 0x00FFFF,
                         0xFFFF00, 0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFBB00, 0xFF33FF,
                         0xFFCCFF});
    case 16:
    case 17: {
        auto c = colorsOf({0xFFFFFF, 0xDDDDDD, 0x000000, 0x666666, 0xFF3300, 0xBB0000, 0x0000FF,
                           0x00FFFF, 0xFFFF00, 0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFBB00,
                           0xFF33FF, 0xFFCCFF});
        if (n == 17) {
            c.emplace_back(QRgb(0xDD00DD));
        }
        return c;
    }
    default: // 18
        return colorsOf({0xFFFFFF, 0xDDDDDD, 0x000000, 0x666666, 0xFF3300, 0xBB0000, 0x0000FF,
                         0x00FFFF, 0xFFFF00, 0xCCCC00, 0x008000, 0x99FF66, 0xFF6600, 0xFFAA00,
                         0xFFCC99, 0xFF33FF, 0xFFCCFF, 0xDD00DD});
    }
}

// std::to_chars without a format writes the shortest text that reads back to the same double, and
// 64 bytes hold any of them.
std::string coordinateText(double v) {
    // Rounded to the tenths the nudge steps make, so 0.1 + 0.2 reads "0.3".
    const double r = std::round(v * 1e9) / 1e9;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, r);
    return std::string(buf, res.ptr);
}

std::pair<double, double> nudgePoint(double x, double y, bool pattern,
                                     std::vector<std::string>& occupied) {
    const double step = pattern ? 0.2 : 0.1;
    size_t i = 0;
    // Example with step 0.1 and occupied holding "1,2" and "1.1,1.9": (1, 2) matches the first
    // entry and moves to (1.1, 1.9). The scan restarts, matches the second and moves to (1.2,
    // 1.8), which matches nothing.
    while (i < occupied.size()) {
        if (occupied[i] == coordinateText(x) + "," + coordinateText(y)) {
            x += step;
            y -= step;
            i = 0;
        } else {
            ++i;
        }
    }
    // Only the rounded text is recorded; the returned coordinates are the raw sums.
    occupied.push_back(coordinateText(x) + "," + coordinateText(y));
    return {x, y};
}

// Only the first 18 runners are used, to match the window's 18 legend rows. A runner with both
// scores zero gets a legend entry but no point, so swatchColors and legendNames line up with
// runners while points may be fewer. Points are nudged against this content's own occupied list,
// so each call starts from an empty set.
PaceMapContent paceMapContent(const engine::Prediction& p, bool pattern) {
    PaceMapContent c;
    const int n = int(p.runners.size());
    const std::vector<QColor> colors = paceMapColors(n);
    for (int i = 0; i < n && i < 18; ++i) {
        const auto& b = p.runners[size_t(i)];
        const int horse = i + 1;
        if (b.returnPoints != 0 || b.winPoints != 0) {
            const auto [x, y] = nudgePoint(b.returnPoints, b.winPoints, pattern, c.occupied);
            PacePoint point{x, y, horse, colors[size_t(i)], {}};
            if (pattern) {
                // Joins the circled horse number, the running-style name, a "・" and the
                // distance-change name cut by data::sjisLeft to 2.
                point.label = qs(data::circledNumber(horse) +
                                 std::string(engine::runningStyleName(b.runningStyle)) + "・" +
                                 data::sjisLeft(engine::distanceChangeName(b.distanceChange), 2));
            }
            c.points.push_back(point);
        }
        c.swatchColors.push_back(colors[size_t(i)]);
        // The horse number is padded on the left to two places, so 5 becomes " 5".
        c.legendNames.push_back(qs(data::padLeft(std::to_string(horse), 2) + " " + b.horseName));
    }
    return c;
}

// ---------------------------------------------------------------- chart

PaceChart::PaceChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chart"));
    setFixedSize(kChartSize, kChartSize);
}

// Takes the points by value and schedules a repaint; showLabels chooses text marks over squares.
void PaceChart::setPoints(std::vector<PacePoint> points, bool showLabels) {
    points_ = std::move(points);
    showLabels_ = showLabels;
    update();
}

// For a 550-wide rect unit is 1, so the plot starts 56 from the left and 12 from the top and ends
// 16 from the right and 44 from the bottom.
QRectF paceChartPlotArea(const QRectF& rect) {
    // Room for the tick labels and the axis titles, in proportion to the
    // chart so a printed page keeps the same look.
    const double unit = rect.width() / kChartSize;
    return rect.adjusted(56 * unit, 12 * unit, -16 * unit, -44 * unit);
}

// Saves and restores the painter, so printTo keeps its own font and pen. Every length is a
// multiple of unit, the rect's width over 550.
void PaceChart::paintChart(QPainter* painter, const QRectF& rect) const {
    painter->save();
    painter->fillRect(rect, Qt::white);
    painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
    painter->drawRect(rect);
    const QRectF plot = paceChartPlotArea(rect);
    const double unit = rect.width() / kChartSize;
    // Maps chart points to device coordinates with y growing upward: (0, 0) is the plot's
    // bottom-left and (11, 11) its top-right.
    auto at = [&](double x, double y) {
        return QPointF(plot.left() + x / kAxisMax * plot.width(),
                       plot.bottom() - y / kAxisMax * plot.height());
    };

    QFont font = painter->font();
    // At least one pixel, so a very small rect still gets a valid font size.
    font.setPixelSize(std::max(1, int(std::lround(12 * unit))));
    painter->setFont(font);
    const QPen grid(QColor(0xE0, 0xE0, 0xE0), 0);
    const QPen axis(QColor(0x60, 0x60, 0x60), 0);
    // Win chance up: 0 % .. 50 % in steps of 10 (22 points a whole chance).
    for (int percent = 0; percent <= 50; percent += 10) {
        // For example, 30 % gives y = 6.6, three fifths of the way up to the 50 % line at 11.
        const double y = 22.0 * percent / 100.0;
        painter->setPen(grid);
        painter->drawLine(at(0, y), at(kAxisMax, y));
        painter->setPen(axis);
        const QPointF c = at(0, y);
        painter->drawText(QRectF(c.x() - 48 * unit, c.y() - 8 * unit, 42 * unit, 16 * unit),
                          Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(percent) + QStringLiteral(" %"));
    }
    // Expected return across: 0.0 .. 2.0 in steps of 0.5 (5.5 points a unit).
    for (int half = 0; half <= 4; ++half) {
        // half = 2 gives x = 5.5, labelled 1.0, where the dashed break-even line is drawn.
        const double x = 5.5 * half / 2.0;
        painter->setPen(grid);
        painter->drawLine(at(x, 0), at(x, kAxisMax));
        painter->setPen(axis);
        const QPointF c = at(x, 0);
        painter->drawText(QRectF(c.x() - 20 * unit, c.y() + 3 * unit, 40 * unit, 16 * unit),
                          Qt::AlignHCenter | Qt::AlignTop, QString::number(half / 2.0, 'f', 1));
    }
    painter->setPen(axis);
    painter->drawRect(plot);
    // Break-even: a win ticket returns what it costs.
    painter->setPen(QPen(QColor(0xC0, 0x00, 0x00), std::max(1.0, unit), Qt::DashLine));
    painter->drawLine(at(5.5, 0), at(5.5, kAxisMax));
    painter->setPen(Qt::black);
    painter->drawText(QRectF(plot.left(), rect.bottom() - 22 * unit, plot.width(), 20 * unit),
                      Qt::AlignCenter, QStringLiteral("期待値"));
    painter->save();
    // The vertical title is drawn in a turned frame. The origin moves to the left margin at the
    // plot's mid-height and turns a quarter left, so a box centred on it runs upward.
    painter->translate(rect.left() + 10 * unit, plot.center().y());
    painter->rotate(-90);
    painter->drawText(QRectF(-plot.height() / 2, -9 * unit, plot.height(), 18 * unit),
                      Qt::AlignCenter, QStringLiteral("勝率"));
    painter->restore();

    // Half a square's side: each point is a square one thirtieth of the chart's width, about 18 px
    // on screen, edged in white.
    const double side = rect.width() / 60.0;
    for (const PacePoint& p : points_) {
        const QPointF c = at(p.x, p.y);
        if (showLabels_) {
            // Text marks in place of the squares.
            painter->setPen(Qt::black);
            painter->drawText(QRectF(c.x() - 60 * unit, c.y() - 10 * unit, 120 * unit, 20 * unit),
                              Qt::AlignCenter, p.label);
        } else {
            painter->setPen(QPen(Qt::white, 0));
            painter->setBrush(p.color);
            painter->drawRect(QRectF(c.x() - side, c.y() - side, 2 * side, 2 * side));
        }
    }
    painter->restore();
}

void PaceChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The rect is one pixel smaller so the right and bottom border lines fall inside the widget.
    paintChart(&painter, QRectF(rect()).adjusted(0, 0, -1, -1));
}

void PaceChart::mousePressEvent(QMouseEvent* event) {
    // A right press is announced and goes no further; other buttons go to the base class.
    if (event->button() == Qt::RightButton) {
        emit rightPressed();
        return;
    }
    QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------- window

PaceMapWindow::PaceMapWindow(const QRect& mainGeometry, widgets::Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      prompts_(prompts) {
    setObjectName(QStringLiteral("paceMapWindow"));
    setWindowTitle(QStringLiteral("展開マップ"));
    // The window is non-modal and deleted on close, so its pointer must not be used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QHBoxLayout(this);
    chart_ = new PaceChart(this);
    layout->addWidget(chart_);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("legendPanel"));
    panel_->setFixedWidth(220);
    auto* side = new QVBoxLayout(panel_);
    side->setSpacing(2);
    // All 18 legend rows are made here and hidden; redraw shows one per runner, up to 18.
    for (int i = 0; i < 18; ++i) {
        auto* row = new QHBoxLayout;
        auto* swatch = new QLabel(QStringLiteral("■"), panel_);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        auto* name = new QLabel(panel_);
        name->setObjectName(QStringLiteral("nameLabel%1").arg(i));
        row->addWidget(swatch);
        row->addWidget(name, 1);
        side->addLayout(row);
        swatches_[size_t(i)] = swatch;
        nameLabels_[size_t(i)] = name;
        swatch->hide();
        name->hide();
    }
    side->addStretch(1);
    auto* note = new QLabel(QStringLiteral("※右クリックでも切り替え可"), panel_);
    note->setObjectName(QStringLiteral("rightClickNote"));
    side->addWidget(note);
    patternSwitch_ = new QCheckBox(QStringLiteral("展開パターンで表示(&P)"), panel_);
    patternSwitch_->setObjectName(QStringLiteral("patternSwitch"));
    side->addWidget(patternSwitch_);
    printButton_ = new QPushButton(QStringLiteral("印刷(&P)"), panel_);
    printButton_->setObjectName(QStringLiteral("printButton"));
    closeButton_ = new QPushButton(QStringLiteral("閉じる(&C)"), panel_);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setDefault(true);
    side->addWidget(printButton_);
    side->addWidget(closeButton_);
    layout->addWidget(panel_);
    setFixedSize(sizeHint());

    // clicked fires only on user clicks, not on setChecked, so restoring the stored choice below
    // draws nothing; nothing appears until redraw is called.
    connect(patternSwitch_, &QCheckBox::clicked, this, [this] { redraw(); });
    connect(chart_, &PaceChart::rightPressed, this, &PaceMapWindow::togglePattern);
    // The filters catch right presses on the panel and on the check box before those widgets
    // handle them.
    panel_->installEventFilter(this);
    patternSwitch_->installEventFilter(this);
    connect(printButton_, &QPushButton::clicked, this, &PaceMapWindow::printCommand);
    connect(closeButton_, &QPushButton::clicked, this, &PaceMapWindow::close);

    const widgets::Settings settings;
    // The stored place is used when present, otherwise the window is centred. For example, a main
    // window at left 100 and 1000 wide, with this window 800 wide, gives 100 + 500 - 400 = 200.
    const widgets::StoredPlace place = settings.place(widgets::PlacedWindow::PaceMap);
    patternSwitch_->setChecked(settings.paceMapShowsPattern());
    // Centred on the main window unless stored.
    move(place.left.value_or(mainGeometry.left() + mainGeometry.width() / 2 - width() / 2),
         place.top.value_or(mainGeometry.top() + mainGeometry.height() / 2 - height() / 2));
}

// Copies the prediction but doesn't redraw; redraw must follow for the change to show.
void PaceMapWindow::setRace(const engine::Prediction* prediction) {
    if (prediction) {
        prediction_ = *prediction;
    } else {
        prediction_.reset();
    }
}

void PaceMapWindow::redraw() {
    // Hides every legend row first so a smaller field leaves no stale rows. With no race the chart
    // is emptied and occupied_ stays empty.
    for (int i = 0; i < 18; ++i) {
        swatches_[size_t(i)]->hide();
        nameLabels_[size_t(i)]->hide();
    }
    occupied_.clear();
    if (!prediction_) {
        chart_->setPoints({}, patternSwitch_->isChecked());
        return;
    }
    PaceMapContent c = paceMapContent(*prediction_, patternSwitch_->isChecked());
    // legendNames has at most 18 entries, so indexing the 18-slot arrays stays in range.
    for (size_t i = 0; i < c.legendNames.size(); ++i) {
        // The swatch colour lives in its WindowText palette entry, which printTo reads back.
        QPalette pal = swatches_[i]->palette();
        pal.setColor(QPalette::WindowText, c.swatchColors[i]);
        swatches_[i]->setPalette(pal);
        swatches_[i]->show();
        nameLabels_[i]->setText(c.legendNames[i]);
        nameLabels_[i]->show();
    }
    // occupied_ is moved out before the points, to keep the places taken for occupied().
    occupied_ = std::move(c.occupied);
    chart_->setPoints(std::move(c.points), patternSwitch_->isChecked());
}

void PaceMapWindow::togglePattern() {
    // setChecked emits no clicked signal, so redraw is called here directly.
    patternSwitch_->setChecked(!patternSwitch_->isChecked());
    redraw();
}

void PaceMapWindow::mousePressEvent(QMouseEvent* event) {
    // Right presses that reach the dialog itself inside the panel's area also toggle; the panel's
    // geometry is in dialog coordinates, like event->pos().
    if (event->button() == Qt::RightButton && panel_->geometry().contains(event->pos())) {
        togglePattern();
        return;
    }
    QDialog::mousePressEvent(event);
}

bool PaceMapWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == panel_ || watched == patternSwitch_) &&
        event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        togglePattern();
        // Returning true ends the event here, so neither the watched widget nor the dialog gets
        // it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Stores the position and the pattern choice before the base class closes the dialog.
void PaceMapWindow::done(int result) {
    widgets::Settings settings;
    settings.setPlace(widgets::PlacedWindow::PaceMap, pos());
    settings.setPaceMapShowsPattern(patternSwitch_->isChecked());
    QDialog::done(result);
}

void PaceMapWindow::printCommand() {
    // The default printer, without a dialog (the print dialog, offering a
    // PDF file, when there is no printer at all).
    const widgets::ChosenPrinter chosen =
        prompts_.printer(this, widgets::PrinterChoice::DefaultPrinter);
    // With no printer chosen, nothing is printed.
    if (chosen.printer) {
        printTo(*chosen.printer);
    }
}

void PaceMapWindow::printTo(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return; // printing errors are ignored without a message
    }
    // For example, at 600 dpi mm(15) is int(15 × 600 / 25.4) = int(354.33) = 354 device pixels.
    const double dpi = printer.resolution();
    // Millimetres to device pixels, truncated; vertical positions use the
    // horizontal resolution too.
    auto mm = [dpi](double v) { return double(int(v * dpi / 25.4)); };
    QFont font;
    // The families are tried in the order given.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic")});
    font.setPointSize(10);
    painter.setFont(font);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    // Texts are placed by their top-left corner.
    auto text = [&painter](double x, double y, const QString& t) {
        // The 1e5 box is big enough that a line of text isn't clipped, and no wrap flag is set.
        painter.drawText(QRectF(x, y, 1e5, 1e5), Qt::AlignLeft | Qt::AlignTop, t);
    };
    if (prediction_) {
        text(mm(15), mm(15), qs(prediction_->titleText1));
        text(mm(15), mm(20), qs(prediction_->titleText2));
    }
    // The chart takes a 140 mm square whose top-left corner is 15 mm from the left and 38 mm from
    // the top.
    chart_->paintChart(&painter, QRectF(QPointF(mm(15), mm(38)), QPointF(mm(155), mm(178))));
    for (int i = 0; i < 18; ++i) {
        // Only the rows that redraw showed are printed. isVisibleTo asks relative to this window,
        // so it answers the same while the window itself is hidden.
        if (!nameLabels_[size_t(i)]->isVisibleTo(const_cast<PaceMapWindow*>(this))) {
            continue;
        }
        painter.setPen(QColor(0xCC, 0xCC, 0xCC));
        // A grey mark 0.3 mm lower and to the right goes under the coloured swatch, then the name
        // at 19 mm. Rows are 5 mm apart, so the eighteenth starts at 268 mm.
        text(mm(15.3), mm(183.3 + 5 * i), QStringLiteral("■"));
        painter.setPen(swatches_[size_t(i)]->palette().color(QPalette::WindowText));
        text(mm(15), mm(183 + 5 * i), QStringLiteral("■"));
        painter.setPen(Qt::black);
        text(mm(19), mm(183 + 5 * i), nameLabels_[size_t(i)]->text());
    }
    painter.end();
}

} // namespace velmar::views
