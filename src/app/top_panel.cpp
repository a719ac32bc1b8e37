#include "app/top_panel.h"

#include "app/toolbar_images.h"
#include "widgets/markup_grid.h"
#include "widgets/qt_text.h"
#include "widgets/ticket_lines.h"

#include <QCursor>

#include <algorithm>

namespace velmar::app {

namespace {

constexpr int kHeight = 100;

// A tool button runs a command, or opens a popup menu under the cursor.
struct ToolButton {
    const char* hint;
    Command command;
    Menu popup; // Menu::None: runs `command`
    bool shown;
};

// Left to right; a hidden button takes no room.
const ToolButton kToolButtons[] = {
    {"CNXデータをダウンロードして読み込む (Ctrl+D)", Command::Download, Menu::None, true},
    {"既存のCNXデータを読み込む （Ctrl+O)", Command::OpenArchive, Menu::None, true},
    {"レースの選択 (Ctrl+S)", Command::SelectRace, Menu::None, true},
    {"前のレース (Ctrl+B)", Command::PreviousRace, Menu::None, true},
    {"次のレース (Ctrl+N)", Command::NextRace, Menu::None, true},
    {"展開マップを表示 (Ctrl+M)", Command::PaceMap, Menu::None, false},
    {"人気手入力モードの切り替え (Ctrl+R)", Command::UserOddsMode, Menu::None, false},
    {"出力...", Command::Print, Menu::Output, true},
    {"単勝GAP馬一覧", Command::GapMap, Menu::None, true},
    {"ヘルプ...", Command::Help, Menu::HelpPopup, true},
    {"成績検証 (Ctrl+E)", Command::Review, Menu::None, true},
};

// The bet panel's groups: quinella, trio, trifecta; the width of a group's
// frame, the height of one of its text lines, and the sizes its text may
// shrink to before it is cut.
constexpr int kGroupX[3] = {497, present::kTrioLineX, 765};
constexpr int kFrameWidth = 134;
constexpr int kBetLineHeight = 16;
constexpr int kBetPixelSize = 11;
constexpr int kMinPixelSize = 9;
// A line may take two rows before its text gets smaller.
constexpr int kMaxRows = 2;
// The frame's border and the room between it and the text.
constexpr int kFrameInset = 3;
constexpr int kTitle2PixelSize = 12;
// The width the boxes need beside the titles, and the band they take under
// the titles in a narrower window.
constexpr int kBesideWidth = kGroupX[2] + kFrameWidth;
constexpr int kBandX = 6;
constexpr int kBandY = 96;

bool groupShown(const present::BetPanel& panel, int g) {
    const present::BetPanelGroup* groups[3] = {&panel.quinella, &panel.trio, &panel.trifecta};
    return panel.shown && groups[g]->visible;
}

} // namespace

TopPanel::TopPanel(const CommandSet& commands, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("topPanel"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xF6, 0xDC));
    setPalette(pal);
    buildButtons(commands);
    buildTitles();
    buildBetPanel();
}

void TopPanel::buildButtons(const CommandSet& commands) {
    int x = 4;
    int i = 0;
    for (const ToolButton& tool : kToolButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("toolButton%1").arg(i));
        b->setToolTip(QString::fromUtf8(tool.hint));
        b->setIcon(toolbarIcon(i));
        b->setIconSize(QSize(36, 30));
        b->setAutoRaise(true);
        b->setGeometry(x, 3, 40, 36);
        if (tool.popup != Menu::None) {
            QMenu* popup = commands.menu(tool.popup);
            connect(b, &QToolButton::clicked, this, [popup] { popup->popup(QCursor::pos()); });
        } else {
            QAction* action = commands.action(tool.command);
            b->setCheckable(action->isCheckable());
            connect(b, &QToolButton::clicked, action, &QAction::trigger);
            // A switch shows its state on the button too.
            connect(action, &QAction::toggled, b, &QToolButton::setChecked);
        }
        if (tool.shown) {
            x += 42;
        } else {
            b->hide();
        }
        ++i;
    }
    buttonsRight_ = x;

    auto* link = new QToolButton(this);
    link->setObjectName(QStringLiteral("homePageLink"));
    link->setToolTip(QStringLiteral("Velmarのホームページを表示"));
    link->setIcon(homePageIcon());
    link->setIconSize(QSize(72, 30));
    link->setAutoRaise(true);
    link->setGeometry(x + 6, 3, 78, 36);
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QToolButton::clicked, commands.action(Command::ProductPage), &QAction::trigger);
}

void TopPanel::buildTitles() {
    for (int i = 0; i < 4; ++i) {
        auto* img = new QLabel(this);
        img->setObjectName(QStringLiteral("patternLight%1").arg(i));
        img->setGeometry(buttonsRight_ + 96 + i * 50, 10, 48, 22);
        img->setPixmap(patternImage(i, false));
        patternLights_[size_t(i)] = img;
    }

    title1_ = new QLabel(this);
    title1_->setObjectName(QStringLiteral("title1Label"));
    title1_->setGeometry(8, 44, 484, 24);
    QFont titleFont = widgets::gridFont(16);
    titleFont.setBold(true);
    title1_->setFont(titleFont);
    title1_->setStyleSheet(QStringLiteral("color: #5A2D00;"));
    title2_ = new QLabel(this);
    title2_->setObjectName(QStringLiteral("title2Label"));
    title2_->setGeometry(8, 72, 484, 20);
    title2_->setFont(widgets::gridFont(kTitle2PixelSize));
    for (QLabel* l : {title1_, title2_}) {
        l->setTextFormat(Qt::PlainText);
    }
}

void TopPanel::buildBetPanel() {
    // A title over two lines for each group.
    for (int g = 0; g < 4; ++g) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("betFrame%1").arg(g));
        frame->setStyleSheet(QStringLiteral("QFrame { background: #FFFBEF; border: 1px solid "
                                            "#E8C77A; border-radius: 3px; }"));
        if (g < 3) {
            frame->setGeometry(kGroupX[g] - 3, 42, 134, 55);
        }
        frame->hide();
        betFrames_[size_t(g)] = frame;
    }
    for (int i = 0; i < 19; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("betLabel%1").arg(i));
        l->setTextFormat(Qt::PlainText);
        l->setFont(widgets::gridFont(11));
        const int g = i / 5;
        const int line = i % 5;
        if (g < 3 && line < 3) {
            l->setGeometry(kGroupX[g], 44 + line * 17, 133, 16);
            if (line == 0) {
                QFont bold = widgets::gridFont(11);
                bold.setBold(true);
                l->setFont(bold);
                l->setStyleSheet(QStringLiteral("color: #A03000;"));
            }
        }
        l->hide();
        betLabels_[size_t(i)] = l;
    }
}

void TopPanel::layOutBetPanel(const present::BetPanel& panel) {
    // Each group's frame holds its lines whole: a line breaks between ticket
    // numbers and the frame grows down; where a piece cannot get a row of
    // its own width its text gets smaller. The trio lines move a few pixels
    // left in pattern 大穴, and its frame with them, so the quinella frame
    // ends before it.
    const int lineX[3][3] = {{kGroupX[0], kGroupX[0], kGroupX[0]},
                             {kGroupX[1], panel.trioLine1X, panel.trioLine2X},
                             {kGroupX[2], kGroupX[2], kGroupX[2]}};
    int frameLeft[4];
    for (int g = 0; g < 3; ++g) {
        frameLeft[g] = std::min({lineX[g][0], lineX[g][1], lineX[g][2]}) - kFrameInset;
    }
    frameLeft[3] = frameLeft[2] + kFrameWidth;
    // A window too narrow for the boxes beside the titles (a small screen,
    // or a large scale factor) gets them in a band under the titles.
    below_ = width() < kBesideWidth;
    const int dx = below_ ? kBandX - frameLeft[0] : 0;
    const int top = below_ ? kBandY : 42;
    int bottom = 0;
    for (int g = 0; g < 3; ++g) {
        const int frameRight = frameLeft[g + 1]; // the next frame's first column
        int y = top + 2;
        for (int line = 0; line < 3; ++line) {
            QLabel* label = betLabels_[size_t(g * 5 + line)];
            const QString& text = betTexts_[size_t(g * 5 + line)];
            const int width = frameRight - (kFrameInset - 1) - lineX[g][line];
            QFont font = widgets::gridFont(kBetPixelSize);
            font.setBold(line == 0);
            const widgets::TicketLayout fitted =
                line == 0
                    ? widgets::fitOneLine(text, font, width, kMinPixelSize, label)
                    : widgets::layOutTickets(text, font, width, kMaxRows, kMinPixelSize, label);
            label->setFont(fitted.font);
            label->setText(fitted.rows.join(QLatin1Char('\n')));
            const QFontMetrics metrics(fitted.font, label);
            const int height =
                std::max(kBetLineHeight, int(fitted.rows.size()) * metrics.lineSpacing());
            label->setGeometry(lineX[g][line] + dx, y, width, height);
            y += height + 1;
        }
        betFrames_[size_t(g)]->setGeometry(frameLeft[g] + dx, top, frameRight - frameLeft[g],
                                           y - top + kFrameInset - 1);
        if (groupShown(panel, g)) {
            bottom = std::max(bottom, y + kFrameInset - 1);
        }
    }
    setFixedHeight(std::max(kHeight, bottom + 3));
}

void TopPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool below = width() < kBesideWidth;
    if (below != below_) {
        const int before = height();
        layOutBetPanel(panel_);
        if (height() != before) {
            emit heightChanged();
        }
    }
}

void TopPanel::showTitles(const std::string& title1, const std::string& title2) {
    // A long race name gives way, never the post time after it: the name is
    // cut with "…" and the whole title stays in the hint.
    const QString full = widgets::qs(title1);
    const QFontMetrics metrics(title1_->font());
    const int room = title1_->contentsRect().width();
    QString shown = full;
    const qsizetype post = full.lastIndexOf(QStringLiteral("  発走"));
    if (metrics.horizontalAdvance(full) > room && post > 0) {
        const QString tail = full.mid(post);
        shown = metrics.elidedText(full.left(post), Qt::ElideRight,
                                   room - metrics.horizontalAdvance(tail)) +
                tail;
    }
    title1_->setText(shown);
    title1_->setToolTip(shown == full ? QString() : full);
    // The condition line gets smaller rather than run under the bet panel.
    const widgets::TicketLayout condition =
        widgets::fitOneLine(widgets::qs(title2), widgets::gridFont(kTitle2PixelSize),
                            title2_->contentsRect().width(), kMinPixelSize, title2_);
    title2_->setFont(condition.font);
    title2_->setText(condition.rows.value(0));
    title2_->setToolTip(condition.cut ? widgets::qs(title2) : QString());
}

void TopPanel::showPattern(engine::RacePattern shown) {
    const int pattern = static_cast<int>(shown);
    for (int i = 0; i < 4; ++i) {
        patternLights_[size_t(i)]->setPixmap(patternImage(i, pattern == i + 1));
        patternLights_[size_t(i)]->setProperty("lit", pattern == i + 1);
    }
}

void TopPanel::showBetPanel(const present::BetPanel& panel) {
    const present::BetPanelGroup* groups[3] = {&panel.quinella, &panel.trio, &panel.trifecta};
    for (int g = 0; g < 3; ++g) {
        betTexts_[size_t(g * 5)] = widgets::qs(groups[g]->title);
        betTexts_[size_t(g * 5 + 1)] = widgets::qs(groups[g]->line1);
        betTexts_[size_t(g * 5 + 2)] = widgets::qs(groups[g]->line2);
    }
    panel_ = panel;
    layOutBetPanel(panel);
    for (QLabel* l : betLabels_) {
        l->hide();
    }
    for (QWidget* k : betFrames_) {
        k->hide();
    }
    if (!panel.shown) {
        return;
    }
    for (int g = 0; g < 3; ++g) {
        if (!groups[g]->visible) {
            continue;
        }
        for (int line = 0; line < 3; ++line) {
            betLabels_[size_t(g * 5 + line)]->show();
        }
        betFrames_[size_t(g)]->show();
    }
}

} // namespace velmar::app
