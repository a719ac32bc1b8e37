/*
 * Shows one runner of a race in a fixed-size window. setRace copies each runner's entry, horse
 * line, hint and win-chance text into runners_. showDetail, or a choice in the runner list, passes
 * an index to fillDetail, which turns that runner's data into label texts and five past-race rows.
 * Labels are created once in the constructor and found again by object name, so the names in
 * kInfoFields, kRecordNames and fillDetail's table must match. fillDetail writes rowColors_, and
 * the grid's style hook reads it while painting.
 */
#include "views/detail_window.h"
#include "widgets/qt_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace velmar::views {

using widgets::qs;

namespace {

// The panel behind the labels: a dark band for the runner list, a light field
// for the captions.
class DetailPanel : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // Paints, bottom to top, a light fill over the whole panel, a 38-pixel gradient band behind
    // the runner list and the two white labels, and a vertical rule at x 262. The rule separates
    // the profile values, which end at 68 + 190 = 258, from the records, which start at x 270.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xFF, 0xF8, 0xE6));
        QLinearGradient band(0, 0, 0, 38);
        band.setColorAt(0, QColor(0x2E, 0x5E, 0x3A));
        band.setColorAt(1, QColor(0x1C, 0x3F, 0x26));
        p.fillRect(QRect(0, 0, width(), 38), band);
        p.setPen(QColor(0xD8, 0xC8, 0x98));
        p.drawLine(QPoint(262, 46), QPoint(262, height() - 8));
    }
};

// Object names of the 26 record value labels. Index i here, kRecordCaptions[i] and
// DetailTexts::records[i] describe the same record, so the three must stay in the same order.
const char* const kRecordNames[26] = {
    "recordAll",          "recordTurf",         "recordDirt",         "recordTurfHeavy",
    "recordDirtHeavy",    "recordTurfRight",    "recordTurfLeft",     "recordDirtRight",
    "recordDirtLeft",     "recordStraight",     "recordTurfUpTo1000", "recordTurfUpTo1200",
    "recordTurfUpTo1400", "recordTurfUpTo1600", "recordTurfUpTo1800", "recordTurfUpTo2000",
    "recordTurfUpTo2200", "recordTurfOver2200", "recordDirtUpTo1000", "recordDirtUpTo1200",
    "recordDirtUpTo1400", "recordDirtUpTo1600", "recordDirtUpTo1800", "recordDirtUpTo2000",
    "recordDirtUpTo2200", "recordDirtOver2200"};
const char* const kRecordCaptions[26] = {
    "全成績",       "全芝",         "全ダート",  "芝重",      "ダート重",  "芝右回り",  "芝左回り",
    "ダート右回り", "ダート左回り", "直線成績",  "芝～1000m", "芝～1200m", "芝～1400m", "芝～1600m",
    "芝～1800m",    "芝～2000m",    "芝～2200m", "芝2201m～", "ダ～1000m", "ダ～1200m", "ダ～1400m",
    "ダ～1600m",    "ダ～1800m",    "ダ～2000m", "ダ～2200m", "ダ2201m～"};

// Pairs a profile value label's object name with its caption; the name must also appear in
// fillDetail's field table, or the label is never filled.
struct InfoField {
    const char* name;
    const char* caption;
};
const InfoField kInfoFields[11] = {{"birthplace", "産地"},
                                   {"breeder", "生産者"},
                                   {"owner", "馬主"},
                                   {"trainer", "調教師"},
                                   {"totalPrize", "総賞金"},
                                   {"mainPrize", "本賞金"},
                                   {"sire", "父"},
                                   {"dam", "母"},
                                   {"damSire", "母父"},
                                   {"damDam", "母母"},
                                   {"runningStyles", "連対脚質"}};

} // namespace

DetailWindow::DetailWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      runnerList_(nullptr), pastRaceGrid_(nullptr) {
    setObjectName(QStringLiteral("detailWindow"));
    setWindowTitle(QStringLiteral("詳細情報"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = new DetailPanel(this);
    panel->setFixedSize(600, 352);
    layout->addWidget(panel);

    runnerList_ = new QComboBox(panel);
    runnerList_->setObjectName(QStringLiteral("runnerList"));
    runnerList_->setGeometry(8, 7, 230, 24);
    runnerList_->setFont(widgets::gridFont(13));
    // Refills the detail when the user picks a runner; -1 arrives when the list has no current
    // item and is ignored.
    connect(runnerList_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) {
            fillDetail(i);
        }
    });

    auto* sexAge = addLabel(panel, QStringLiteral("sexAge"), QRect(248, 10, 150, 18), true);
    auto* horseMark = addLabel(panel, QStringLiteral("horseMark"), QRect(404, 10, 190, 18), true);
    for (QLabel* white : {sexAge, horseMark}) {
        white->setStyleSheet(QStringLiteral("color: white;"));
    }

    // Profile fields on the left, records on the right, as caption and value.
    for (int i = 0; i < 11; ++i) {
        // Profile rows are 25 pixels apart: field 0 sits at y 48 and field 10 at y 298.
        const int y = 48 + i * 25;
        auto* caption = new QLabel(QString::fromUtf8(kInfoFields[i].caption), panel);
        caption->setGeometry(10, y, 56, 18);
        caption->setFont(widgets::gridFont(12));
        caption->setStyleSheet(QStringLiteral("color: #6B3A00;"));
        addLabel(panel, QString::fromLatin1(kInfoFields[i].name), QRect(68, y, 190, 18), true);
    }
    for (int i = 0; i < 26; ++i) {
        int x = 0;
        int y = 0;
        // The first ten records fill two columns of five rows, 21 pixels apart, with even indices
        // at x 270 and odd ones at x 436; record 3 goes to (436, 69).
        if (i < 10) {
            x = 270 + (i % 2) * 166;
            y = 48 + (i / 2) * 21;
        } else {
            // The distance records start 6 pixels below those five rows, at y 159. Indices 10 to
            // 17 go in the left column and 18 to 25 in the right, so record 12 lands at (270, 201)
            // and record 25 at (436, 306).
            const int k = i < 18 ? i - 10 : i - 18;
            x = 270 + (i < 18 ? 0 : 166);
            y = 48 + 5 * 21 + 6 + k * 21;
        }
        auto* caption = new QLabel(QString::fromUtf8(kRecordCaptions[i]), panel);
        caption->setGeometry(x, y, 80, 18);
        caption->setFont(widgets::gridFont(12));
        caption->setStyleSheet(QStringLiteral("color: #6B3A00;"));
        // The value sits 82 pixels right of its caption and shows zero counts until a runner is
        // filled.
        auto* value =
            addLabel(panel, QString::fromLatin1(kRecordNames[i]), QRect(x + 82, y, 80, 18), true);
        value->setText(QStringLiteral("  0  0  0  0"));
    }

    addLabel(panel, QStringLiteral("winChance"), QRect(10, 328, 580, 18), true);

    pastRaceGrid_ = new widgets::MarkupGrid(this);
    pastRaceGrid_->setObjectName(QStringLiteral("pastRaceGrid"));
    pastRaceGrid_->setColumnCount(16);
    pastRaceGrid_->setRowCount(5);
    static const char* const headers[16] = {
        "開催日", "レース", "条件",     "距離",     "タイム", "頭数",   "人気",   "着順",
        "騎手",   "斤量",   "ペース/F", "通過順位", "体重　", "馬番　", "着差　", "1（2）着馬"};
    for (int c = 0; c < 16; ++c) {
        pastRaceGrid_->setHeaderText(c, QString::fromUtf8(headers[c]));
    }
    // Rows take these headers in the given order, so row 0 carries the first of the five.
    pastRaceGrid_->setRowHeaders({QStringLiteral("5走前"), QStringLiteral("4走前"),
                                  QStringLiteral("3走前"), QStringLiteral("2走前"),
                                  QStringLiteral("1走前")},
                                 41);
    pastRaceGrid_->setColumnWidths(
        {80, 84, 56, 68, 43, 36, 34, 34, 46, 36, 64, 80, 34, 34, 34, 112});
    pastRaceGrid_->setDataRowHeight(18);
    pastRaceGrid_->setHeaderHeight(18);
    pastRaceGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pastRaceGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pastRaceGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Header cells (row < 0) are centred. Data columns are counted one higher to allow for the
    // fixed column, so columns 4 to 7 and 9 to 14 are right-aligned. Column 4 gives c 5 and goes
    // right; column 8 gives c 9 and goes left.
    pastRaceGrid_->alignmentHook = [](int row, int col) -> Qt::Alignment {
        if (row < 0) {
            return Qt::AlignHCenter | Qt::AlignVCenter;
        }
        const int c = col + 1; // columns as counted with the fixed column
        const bool right = (c >= 5 && c <= 8) || (c >= 10 && c <= 15);
        return (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    };
    // Colours a row's text by the value fillDetail stored for it; rows outside 0 to 4 and Normal
    // rows keep the default style.
    pastRaceGrid_->cellStyleHook = [this](int row, int) {
        widgets::CellStyle style;
        if (row >= 0 && row < 5) {
            if (rowColors_[size_t(row)] == engine::PastRowColor::OtherVenue) {
                style.font = QColor(128, 0, 0);
            } else if (rowColors_[size_t(row)] == engine::PastRowColor::NoTime) {
                style.font = QColor(128, 128, 128);
            }
        }
        return style;
    };
    // The height fits exactly the header, five 18-pixel rows, the always-shown horizontal scroll
    // bar and 4 pixels, so all five rows show without a vertical bar.
    const int gridHeight =
        18 + 5 * 18 + pastRaceGrid_->horizontalScrollBar()->sizeHint().height() + 4;
    pastRaceGrid_->setFixedHeight(gridHeight);
    layout->addWidget(pastRaceGrid_);
    setFixedSize(600, 330 + gridHeight);

    // Without caption buttons, Esc hides the window.
    auto* hideKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(hideKey, &QShortcut::activated, this, &QWidget::hide);
}

// Value labels share one font and show plain text, so markup-like characters in the data are
// printed as they are.
QLabel* DetailWindow::addLabel(QWidget* parent, const QString& name, const QRect& rect, bool) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setFont(widgets::gridFont(12));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* DetailWindow::label(const QString& name) const {
    return findChild<QLabel*>(name);
}

void DetailWindow::setRace(const data::RaceDay& day, const engine::Prediction& prediction) {
    runners_.clear();
    runners_.reserve(prediction.runners.size());
    for (size_t i = 0; i < prediction.runners.size(); ++i) {
        runners_.push_back(
            {engine::runnerEntry(int(i) + 1, prediction.runners[i].horseName),
             std::string(day.horseLine(prediction.firstRunner + int(i))),
             i < prediction.runnerHintText.size() ? prediction.runnerHintText[i] : std::string(),
             engine::winChanceLine(prediction.runners[i].winChance,
                                   prediction.runners[i].expectedReturn, prediction.winModel)});
    }
}

void DetailWindow::clearRace() {
    runners_.clear();
}

void DetailWindow::showDetail(int horse, bool bringForward) {
    {
        // Blocks currentIndexChanged while the list is rebuilt, so clearing and refilling do not
        // call fillDetail for each passing index. The detail is filled once below, even when the
        // index ends up the same as before.
        const QSignalBlocker block(runnerList_);
        runnerList_->clear();
        for (const Runner& runner : runners_) {
            runnerList_->addItem(qs(runner.entry));
        }
        // Horse n selects item n - 1: with 12 runners, horse 3 selects index 2, while horse 15
        // selects -1 and leaves nothing selected or filled.
        runnerList_->setCurrentIndex(horse - 1 < runnerList_->count() ? horse - 1 : -1);
    }
    if (runnerList_->currentIndex() >= 0) {
        fillDetail(runnerList_->currentIndex());
    }
    // Without bringForward the window is refilled but not shown or raised.
    if (bringForward) {
        show();
        raise();
        activateWindow();
    }
}

void DetailWindow::fillDetail(int index) {
    // Every path must reach endUpdate, the early return included, to balance this beginUpdate.
    pastRaceGrid_->beginUpdate();
    pastRaceGrid_->clearCells();
    // Rows that stay unused keep Normal, so no colour from the previous runner carries over.
    rowColors_.fill(engine::PastRowColor::Normal);
    label(QStringLiteral("winChance"))->clear();
    if (index < 0 || index >= int(runners_.size())) {
        pastRaceGrid_->endUpdate();
        return;
    }
    const Runner& runner = runners_[size_t(index)];
    // Parses the copied horse line together with the hint into every text shown below.
    const engine::DetailTexts t =
        engine::detailTexts(data::HorseLine{runner.horseLine}, runner.hint);
    // Maps each label's object name to its text; a name with no matching label is skipped by the
    // loop.
    const std::pair<const char*, const std::string*> fields[] = {
        {"sexAge", &t.sexAge},
        {"horseMark", &t.horseMark},
        {"birthplace", &t.birthplace},
        {"breeder", &t.breeder},
        {"owner", &t.owner},
        {"trainer", &t.trainer},
        {"totalPrize", &t.totalPrize},
        {"mainPrize", &t.mainPrize},
        {"sire", &t.sire},
        {"dam", &t.dam},
        {"damSire", &t.damSire},
        {"damDam", &t.damDam},
        {"runningStyles", &t.runningStyles}};
    for (const auto& [name, text] : fields) {
        if (QLabel* l = label(QString::fromLatin1(name))) {
            l->setText(qs(*text));
        }
    }
    for (int i = 0; i < 26; ++i) {
        if (QLabel* l = label(QString::fromLatin1(kRecordNames[i]))) {
            l->setText(qs(t.records[size_t(i)]));
        }
    }
    label(QStringLiteral("winChance"))->setText(qs(runner.chance));
    for (int r = 0; r < 5; ++r) {
        const engine::DetailPastRow& row = t.rows[size_t(r)];
        // Unused rows stay empty and keep the Normal colour set above.
        if (!row.used) {
            continue;
        }
        rowColors_[size_t(r)] = row.color;
        for (int c = 0; c < 16; ++c) {
            pastRaceGrid_->setCell(r, c, qs(row.cells[size_t(c)]));
        }
    }
    pastRaceGrid_->endUpdate();
    // Scrolls back to the first row and the left-most column, so each runner opens at the same
    // view.
    pastRaceGrid_->scrollToTop();
    pastRaceGrid_->horizontalScrollBar()->setValue(0);
}

void DetailWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Emitted after the base handler runs; hideEvent mirrors this with false.
    emit shownChanged(true);
}

void DetailWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

// The window can be dragged by its panel.
void DetailWindow::mousePressEvent(QMouseEvent* event) {
    // Stores the press position relative to the frame's top-left corner: a frame at (100, 100) and
    // a press at (150, 120) give (50, 20).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void DetailWindow::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // Keeps that offset under the cursor, so moving to (300, 200) places the frame at (250,
        // 180). The window moves only while the left button is held.
        move(event->globalPosition().toPoint() - dragOffset_);
    }
}

} // namespace velmar::views
