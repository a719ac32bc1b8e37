/*
 * Builds the main window's menus and actions from one static table of command items. The
 * CommandSet constructor walks that table in order, creating each menu on first use through
 * ensureMenu, and adding one action per item. The first action of each command becomes its target,
 * and every later action of that command forwards its trigger to it. Hidden window-wide items get
 * separate QShortcut objects, and updateHiddenKeys decides which of them are live;
 * setDeveloperMode shows or hides the developer items and then runs it again.
 */
#include "app/commands.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>

#include <algorithm>

namespace velmar::app {

namespace {

using C = Command;
using M = Menu;
// W items are added to the window and answer their key anywhere in it; P items get
// Qt::WidgetShortcut, so the key is only shown in the menu and does not fire window-wide.
constexpr Reach W = Reach::Window;
constexpr Reach P = Reach::Menu;
constexpr Shown A = Shown::Always;

// A menu: where it hangs (the menu bar, nothing for a popup, or another
// menu), its title and object name.
struct MenuInfo {
    // An Inside menu is added to its parent menu, which ensureMenu creates first if it does not
    // exist yet.
    enum class Hangs { Bar, Popup, Inside } hangs;
    Menu parent;
    const char* title;
    const char* objectName;
};

// Races, None and any value not listed fall through to a popup named "popMenu".
MenuInfo menuInfo(Menu menu) {
    using H = MenuInfo::Hangs;
    switch (menu) {
    case M::File:
        return {H::Bar, M::None, "ファイル(&F)", "fileMenu"};
    case M::Race:
        return {H::Bar, M::None, "レース(&R)", "raceMenu"};
    case M::Tools:
        return {H::Bar, M::None, "ツール(&T)", "toolsMenu"};
    case M::Help:
        return {H::Bar, M::None, "ヘルプ(&H)", "helpMenu"};
    case M::Output:
        return {H::Popup, M::None, "", "popOutput"};
    case M::HelpPopup:
        return {H::Popup, M::None, "", "pop3"};
    case M::HomePage:
        return {H::Inside, M::HelpPopup, "ホームページ(&H)...", "popHomePage"};
    case M::Grid:
        return {H::Popup, M::None, "", "popGrid"};
    case M::ToolsPopup:
        return {H::Popup, M::None, "", "popTools"};
    case M::Races:
    case M::None:
        break;
    }
    return {H::Popup, M::None, "", "popMenu"};
}

} // namespace

// Built once, and the same vector is returned on every call. Row order matters: the first row of a
// command is the one later rows forward to, so the window-wide Tools row of Print is the target of
// the Output row.
const std::vector<CommandItem>& commandItems() {
    // The menu bar is hidden: its items answer their shortcuts anywhere in the
    // window. Popup items show their key; the window-wide item of the same
    // command is the one that reacts to it.
    static const std::vector<CommandItem> items = {
        {C::Download, M::File, "CNXデータをダウンロードして読み込む(&D)...", "Ctrl+D", W, A, false,
         false},
        {C::OpenArchive, M::File, "既存のCNXデータを読み込む(&O)...", "Ctrl+O", W, A, false, false},
        {C::SelectRace, M::Race, "予想レースの選択(&S)...", "Ctrl+S", W, A, false, false},
        {C::PreviousRace, M::Race, "前のレース(&B)", "Ctrl+B", W, A, false, false},
        {C::NextRace, M::Race, "次のレース(&N)", "Ctrl+N", W, A, false, false},
        {C::PaceMap, M::Tools, "展開マップを表示", "Ctrl+M", W, A, false, false},
        {C::UserOddsMode, M::Tools, "人気手入力モード切替", "Ctrl+R", W, A, false, true},
        {C::Print, M::Tools, "印刷(&P)", "Ctrl+P", W, A, true, false},
        {C::BetFile, M::Tools, "CorvaneVantageシリーズ用買い目ファイルを出力(&G)...", "Ctrl+G", W,
         A, false, false},
        {C::IndexFile, M::Tools, "CorvaneVantage4用外部指数ファイルを出力(&I)...", "Ctrl+I", W, A,
         false, false},
        // Never shown; the bulk file follows the developer switch through
        // its popup item, whose shortcut reaches it.
        {C::BulkFile, M::Tools, "(開発者用)Brimfast!用買い目一括ファイル(&K)", "Ctrl+K", W,
         Shown::Never, false, false},
        {C::Newsletter, M::Tools, "(開発者用)メルマガ用HTMLを出力(&H)...", "Ctrl+H", W,
         Shown::Never, false, false},
        {C::Options, M::Tools, "オプション(&O)...", "Ctrl+T", W, A, true, false},
        {C::BetDetails, M::Tools, "買い目の詳細ウインドウを表示(&S)", "Ctrl+W", W, A, false, false},
        {C::Help, M::Help, "ヘルプを表示(&H)", "F1", W, A, false, false},

        {C::Print, M::Output, "印刷(&P)", "Ctrl+P", P, A, false, false},
        {C::BetFile, M::Output, "CorvaneVantage用買い目ファイルを出力(&G)...", "Ctrl+G", P, A,
         false, false},
        {C::IndexFile, M::Output, "CorvaneVantage用外部指数ファイルを出力(&I)...", "Ctrl+I", P, A,
         false, false},
        // The CSV file has no main menu item: this one answers Ctrl+V itself.
        {C::CsvFile, M::Output, "CSVファイルの書き出し(&V)...", "Ctrl+V", W, A, false, false},
        {C::BulkFile, M::Output, "(開発者用)Brimfast!用買い目一括ファイル(&K)...", "Ctrl+K", W,
         Shown::DeveloperMode, true, false},
        {C::Newsletter, M::Output, "(開発者用)メルマガ用HTMLを出力(&H)...", "Ctrl+H", P,
         Shown::Never, false, false},

        {C::Help, M::HelpPopup, "ヘルプを表示(&H)", "F1", P, A, false, false},
        {C::SupportPage, M::HomePage, "ソフトの購入・サポート(&S)", "", P, A, false, false},
        {C::DataServicePage, M::HomePage, "CorvaneOnLine(&K)", "", P, A, false, false},
        {C::About, M::HelpPopup, "バージョン情報(&A)...", "", P, A, false, false},

        {C::TwoPastRaces, M::Grid, "2走前まで表示する(&T)", "", P, A, false, true},
        {C::ThreePastRaces, M::Grid, "3走前まで表示する(&H)", "", P, A, false, true},
        {C::AutoResize, M::Grid, "予想時にウインドウを自動リサイズ(&R)", "", P, A, true, true},

        {C::Options, M::ToolsPopup, "オプション(&O)...", "Ctrl+T", P, A, false, false},
        {C::BetDetails, M::ToolsPopup, "買い目の詳細ウインドウを表示(&S)", "Ctrl+W", P, A, false,
         false},

        // Reached by the top panel only.
        {C::ProductPage, M::None, "", "", P, A, false, false},
        {C::GapMap, M::None, "", "", P, A, false, false},
        {C::Review, M::None, "成績検証", "Ctrl+E", W, A, false, false},
    };
    return items;
}

CommandSet::CommandSet(QMainWindow& window) {
    window.menuBar()->setObjectName(QStringLiteral("mainMenu"));
    for (const CommandItem& item : commandItems()) {
        // Items under Menu::None get an action but sit in no menu.
        QMenu* menu = item.menu == Menu::None ? nullptr : ensureMenu(window, item.menu);
        // Only Always items start visible, so DeveloperMode items stay hidden until
        // setDeveloperMode(true).
        const bool shown = item.shown == Shown::Always;
        if (menu && item.separatorBefore) {
            QAction* separator = menu->addSeparator();
            separator->setVisible(shown);
            // A developer item's separator is tracked too, so it shows and hides together with its
            // item.
            if (item.shown == Shown::DeveloperMode) {
                developerItems_.push_back(separator);
            }
        }
        auto* action = new QAction(QString::fromUtf8(item.caption), &window);
        // An empty shortcut string means the action gets no key at all.
        if (*item.shortcut) {
            action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
            action->setShortcutContext(item.reach == Reach::Window ? Qt::WindowShortcut
                                                                   : Qt::WidgetShortcut);
        }
        action->setCheckable(item.checkable);
        if (menu) {
            menu->addAction(action);
        }
        if (item.reach == Reach::Window) {
            window.addAction(action);
            windowItems_.push_back(action);
            // A hidden action's own shortcut does not fire, so a QShortcut on the window triggers
            // it instead; whether that key is enabled is left to updateHiddenKeys.
            if (item.shown != Shown::Always && *item.shortcut) {
                auto* key = new QShortcut(action->shortcut(), &window);
                QObject::connect(key, &QShortcut::activated, action, &QAction::trigger);
                hiddenKeys_.push_back({action, key});
            }
        }
        action->setVisible(shown);
        if (item.shown == Shown::DeveloperMode) {
            developerItems_.push_back(action);
        }
        // emplace keeps the action already stored, so a later row's action only forwards to the
        // first. For example, the Output row of Print triggers the Tools row of Print.
        const auto [first, isFirst] = first_.emplace(item.command, action);
        if (!isFirst) {
            QAction* target = first->second;
            QObject::connect(action, &QAction::triggered, target, [target] { target->trigger(); });
        }
        items_[{item.command, item.menu}] = action;
    }
    // No row uses Races, so it is created here as the "popMenu" popup.
    ensureMenu(window, Menu::Races);
    window.menuBar()->setVisible(false);
    // Sets the hidden keys for the starting visibility, where developer mode is off.
    updateHiddenKeys();
}

void CommandSet::setDeveloperMode(bool on) {
    for (QAction* item : developerItems_) {
        item->setVisible(on);
    }
    updateHiddenKeys();
}

// Keys of visible window-wide items are taken first. A hidden item's QShortcut is enabled only if
// no visible item and no earlier hidden item holds the same key. With developer mode off, both
// Ctrl+K rows are hidden and only the Tools row's QShortcut is enabled. With developer mode on,
// the Output row is visible and takes Ctrl+K, so both of those QShortcuts are disabled and the
// Output action's own shortcut answers.
void CommandSet::updateHiddenKeys() {
    // One answer per key: a shown item's own shortcut, else the first
    // hidden item's.
    std::vector<QKeySequence> taken;
    for (const QAction* item : windowItems_) {
        if (item->isVisible()) {
            taken.push_back(item->shortcut());
        }
    }
    for (const HiddenKey& hidden : hiddenKeys_) {
        const QKeySequence keys = hidden.item->shortcut();
        const bool free =
            !hidden.item->isVisible() && std::find(taken.begin(), taken.end(), keys) == taken.end();
        hidden.key->setEnabled(free);
        if (free) {
            taken.push_back(keys);
        }
    }
}

// Results are kept in menus_, so each menu is created once. For example, a request for HomePage
// first creates HelpPopup.
QMenu* CommandSet::ensureMenu(QMainWindow& window, Menu menu) {
    if (QMenu* existing = this->menu(menu)) {
        return existing;
    }
    const MenuInfo info = menuInfo(menu);
    QMenu* created = nullptr;
    switch (info.hangs) {
    case MenuInfo::Hangs::Bar:
        created = window.menuBar()->addMenu(QString::fromUtf8(info.title));
        break;
    case MenuInfo::Hangs::Inside:
        created = ensureMenu(window, info.parent)->addMenu(QString::fromUtf8(info.title));
        break;
    case MenuInfo::Hangs::Popup:
        created = new QMenu(&window);
        break;
    }
    created->setObjectName(QString::fromLatin1(info.objectName));
    menus_[menu] = created;
    return created;
}

// Returns the first row's action for the command, or nullptr if the command has no row.
QAction* CommandSet::action(Command command) const {
    const auto it = first_.find(command);
    return it == first_.end() ? nullptr : it->second;
}

// Looks up the action of one specific row. Rows with no menu, such as Review, are found under
// Menu::None.
QAction* CommandSet::action(Command command, Menu menu) const {
    const auto it = items_.find({command, menu});
    return it == items_.end() ? nullptr : it->second;
}

QMenu* CommandSet::menu(Menu menu) const {
    const auto it = menus_.find(menu);
    return it == menus_.end() ? nullptr : it->second;
}

} // namespace velmar::app
