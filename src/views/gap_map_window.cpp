/*
 * Shows a bets::GapMap in a three-column grid inside a window that is deleted on close. showMap
 * replaces the stored map, fills the grid, sizes the frame to the map's height and places the
 * window on the first map only. Clicks on anchors in the grid become raceRequested or
 * horseRequested. The toolbar button writes the map's bet file through files_ and
 * session::writeGapBetFile. The position is saved on close and read back by the next window's
 * first showMap.
 */
#include "views/gap_map_window.h"

#include "session/session.h"
#include "widgets/qt_text.h"
#include "widgets/screen.h"
#include "widgets/settings.h"
#include "widgets/window_keys.h"

#include <QCloseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace velmar::views {

using widgets::qs;

namespace {

// A cell that holds text, a single space included.
bool hasText(const QString& cell) {
    // Any non-empty string counts, so the border hook tests for a lone space separately.
    return !cell.isEmpty();
}

} // namespace

GapMapWindow::GapMapWindow(widgets::Prompts& prompts, widgets::ExportFileChooser& files,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts), files_(files) {
    setObjectName(QStringLiteral("gapMapWindow"));
    // Each window is deleted when it closes, so map_ and placed_ start afresh in the next one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(bets::kGapMapDefaultCaption));
    widgets::closeOnEscape(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("buttonPanel"));
    top->setFixedHeight(40);
    bulkBetButton_ = new QToolButton(top);
    bulkBetButton_->setObjectName(QStringLiteral("bulkBetButton"));
    bulkBetButton_->setToolTip(QString::fromUtf8(bets::kGapMapButtonHint));
    bulkBetButton_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    bulkBetButton_->setIconSize(QSize(28, 28));
    bulkBetButton_->setAutoRaise(true);
    bulkBetButton_->setGeometry(4, 2, 36, 36);
    layout->addWidget(top);

    grid_ = new widgets::MarkupGrid(this);
    grid_->setObjectName(QStringLiteral("gapGrid"));
    grid_->setColumnCount(3);
    for (int c = 0; c < 3; ++c) {
        grid_->setHeaderText(c, QString::fromUtf8(bets::kGapMapHeaders[size_t(c)]));
    }
    grid_->setColumnWidths({bets::kGapMapColumnWidths.begin(), bets::kGapMapColumnWidths.end()});
    grid_->setDataRowHeight(bets::kGapMapRowHeight);
    grid_->setHeaderHeight(bets::kGapMapRowHeight);
    layout->addWidget(grid_, 1);

    // Text cells black on white; the header and the venue column centred;
    // a silver line above every venue but the first.
    grid_->cellStyleHook = [this](int row, int col) {
        if (hasText(grid_->cell(row, col))) {
            return widgets::CellStyle{Qt::white, Qt::black};
        }
        return widgets::CellStyle{};
    };
    grid_->alignmentHook = [](int row, int col) -> Qt::Alignment {
        if (row < 0 || col == 0) {
            return Qt::AlignHCenter | Qt::AlignVCenter;
        }
        return Qt::AlignLeft | Qt::AlignVCenter;
    };
    grid_->cellBorderHook = [this](int row, int) {
        widgets::CellBorder border;
        const QString venue = grid_->cell(row, 0);
        // Row 0 never gets a line; a venue cell that is empty or holds just a space gets none
        // either.
        if (row > 0 && hasText(venue) && venue != QStringLiteral(" ")) {
            border.top = true;
            border.width = 2;
            border.color = QColor(192, 192, 192);
        }
        return border;
    };
    connect(grid_, &widgets::MarkupGrid::anchorClicked, this, &GapMapWindow::onAnchor);
    connect(bulkBetButton_, &QToolButton::clicked, this, &GapMapWindow::bulkBetFileCommand);

    // The window's width and height rules are those of its frame.
    frame_ = new widgets::FrameSize(this);
    // Until the first map arrives the frame is 115 pixels tall.
    frame_->resize(QSize(bets::kGapMapWidth, 115));
}

void GapMapWindow::showMap(bets::GapMap map) {
    map_ = std::move(map);
    setWindowTitle(qs(map_.caption));
    grid_->beginUpdate();
    // The row count follows the new map, so rows left over from a longer previous map are dropped.
    grid_->setRowCount(int(map_.rows.size()));
    for (int r = 0; r < int(map_.rows.size()); ++r) {
        for (int c = 0; c < 3; ++c) {
            grid_->setCell(r, c, qs(map_.rows[size_t(r)][size_t(c)]));
        }
    }
    grid_->endUpdate();
    frame_->resize(QSize(bets::kGapMapWidth, map_.windowHeight));
    // placed_ makes this run on the first map only; later maps leave the window where it is.
    if (!placed_) {
        // Centred on the screen for the height it opens with, unless stored.
        placed_ = true;
        const QRect screen = widgets::primaryScreenGeometry();
        const widgets::StoredPlace place = widgets::Settings().place(widgets::PlacedWindow::GapMap);
        // Each stored coordinate is used on its own, and a missing one falls back to centring the
        // frame: on a 1920 × 1080 screen, a 400 × 300 frame goes to (760, 390).
        move(place.left.value_or(screen.width() / 2 - frame_->frame().width() / 2),
             place.top.value_or(screen.height() / 2 - frame_->frame().height() / 2));
    }
}

void GapMapWindow::onAnchor(int, int col, const QString& value) {
    // gapMapLink decides from the column and cell text whether the anchor names a race, a race and
    // a horse, or nothing; nothing is ignored.
    const auto link = bets::gapMapLink(col, widgets::utf8(value));
    if (!link) {
        return;
    }
    if (link->horse) {
        emit horseRequested(link->race, *link->horse);
    } else {
        emit raceRequested(link->race);
    }
}

void GapMapWindow::bulkBetFileCommand() {
    // An empty date means no map has been shown, so there is nothing to write.
    if (map_.date.empty()) {
        return;
    }
    // Only the part before the first '|' of the filter text is offered to the chooser.
    const QString filter = QString::fromUtf8(bets::kGapBetFileFilter).section('|', 0, 0);
    const QString path = files_.ask(parentWidget(), QStringLiteral("名前を付けて保存"), filter,
                                    qs(bets::gapBetFileName(map_)), QStringLiteral(".kmi"));
    // An empty path means the user cancelled the chooser.
    if (path.isEmpty()) {
        return;
    }
    if (const Status written = session::writeGapBetFile(map_, widgets::pathOf(path)); !written) {
        prompts_.message(parentWidget(), qs(written.error().message));
    }
}

void GapMapWindow::closeEvent(QCloseEvent* event) {
    // Saved before the base handler; WA_DeleteOnClose then deletes the window.
    widgets::Settings().setPlace(widgets::PlacedWindow::GapMap, pos());
    QWidget::closeEvent(event);
}

} // namespace velmar::views
