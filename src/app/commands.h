#pragma once
// The main window's commands, typed: one table row per menu item (caption,
// shortcut, menu, where its shortcut reaches, when it is shown). A command
// may stand in two menus (the tools menu and a popup); every item of a
// command triggers its first item, the one its handler is connected to.
//
// Adding a command: a Command value, a row in kCommandItems (commands.cpp)
// and a handler connected to MainWindow::action(command).

#include <QAction>
#include <QMenu>

#include <map>
#include <vector>

class QMainWindow;

class QShortcut;

namespace velmar::app {

enum class Command {
    Download,        // CNX data downloaded and imported
    OpenArchive,     // an archive on disk imported
    SelectRace,      // the race list
    PreviousRace,    //
    NextRace,        //
    PaceMap,         // 展開マップ
    UserOddsMode,    // 人気手入力モード
    Print,           // the race sheet
    BetFile,         // the race's bet file
    IndexFile,       // the day's external index file
    BulkFile,        // the day's bulk bet file (developer mode)
    Newsletter,      // the developer newsletter pass
    Options,         // proxy settings
    BetDetails,      // the bet-detail window
    Help,            //
    CsvFile,         // the day's CSV file
    SupportPage,     // web pages
    DataServicePage, //
    ProductPage,     //
    About,           // バージョン情報
    TwoPastRaces,    // the grid's display mode
    ThreePastRaces,  //
    AutoResize,      // the window sized to each race
    GapMap,          // the day's gap horses
    Review,          // 成績検証: how the recorded predictions turned out
};

// Menus: the hidden menu bar's four and the popups.
enum class Menu {
    None, // a command without a menu item (a tool button reaches it)
    File,
    Race,
    Tools,
    Help,
    Output,     // the exports (tool button 7)
    HelpPopup,  // help and web pages (tool button 9)
    HomePage,   // inside HelpPopup
    Grid,       // the grid's context menu
    ToolsPopup, // not attached to any control
    Races,      // the race list of the day (filled from the day)
};

// Where an item's shortcut works: anywhere in the window, or only while its
// menu is open.
enum class Reach { Window, Menu };

// When an item is shown.
enum class Shown { Always, Never, DeveloperMode };

struct CommandItem {
    Command command;
    Menu menu;
    const char* caption;
    const char* shortcut; // "" for none
    Reach reach;
    Shown shown;
    bool separatorBefore; // shown as the item is
    bool checkable;
};

// Every item, in menu order.
const std::vector<CommandItem>& commandItems();

// The actions and menus of a window, built from the table.
class CommandSet final {
  public:
    // Developer items stay hidden until setDeveloperMode.
    explicit CommandSet(QMainWindow& window);

    // Shows or hides the items (and their separators) of developer mode.
    void setDeveloperMode(bool on);

    // The command's first item: triggering any item of the command triggers it.
    QAction* action(Command command) const;
    // The item of a command in one menu; null when the command has none there.
    QAction* action(Command command, Menu menu) const;
    QMenu* menu(Menu menu) const;

  private:
    QMenu* ensureMenu(QMainWindow& window, Menu menu);
    // A hidden item's key works as long as no shown item of the window
    // answers the same key.
    void updateHiddenKeys();

    // Qt switches off the shortcut of a hidden action, so each window-wide
    // item that is not shown answers its key through one of these.
    struct HiddenKey {
        QAction* item;
        QShortcut* key;
    };
    std::vector<HiddenKey> hiddenKeys_;
    std::vector<QAction*> windowItems_;
    std::map<Command, QAction*> first_;
    std::map<std::pair<Command, Menu>, QAction*> items_;
    std::map<Menu, QMenu*> menus_;
    std::vector<QAction*> developerItems_;
};

} // namespace velmar::app
