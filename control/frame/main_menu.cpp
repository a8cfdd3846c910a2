// The main menu: its submenus in fixed places (PrepareMainMenu removes
// items by those places), the items' texts, and the menu's translation
// through section "MainMenu".

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <span>

#include "control/frame/app_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/menu_translation.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"
#include "ui/text/qt_strings.h"

namespace {

// One row of the menu tables below. The text is passed through menu_text when the menu is built,
// and its "&" marks the mnemonic letter.
struct MenuItem {
    unsigned id;  // 0: a separator
    const char* text;
};

// The places PrepareMainMenu knows, counted with the Edit menu in place.
enum MenuPlace : int { kSetupMenu = 5, k3DMenu = 6, kWindowMenu = 7 };

// Rows appear in the menu in table order and may be moved, but an id ties its row to the action
// and command registered under the same number, so changing one cuts that link.
constexpr MenuItem kRunItems[] = {
    {32773, "&Run"},
    {32858, "&Quick Run"},
    {32774, "&Verify"},
    {0, ""},
    {32775, "&Pause"},
    {32792, "&Feedhold"},
    {32776, "&Stop"},
    {0, ""},
    {32777, "Run &Settings..."},
    {32816, "Verify Se&ttings..."},
    {0, ""},
    {32821, "Re&draw"},
    {32822, "Stop Redra&w"},
    {32798, "R&eset Stock"},
};
constexpr MenuItem kMachineItems[] = {
    {32855, "&Home..."},
    {32784, "Set &Position..."},
    {32785, "&Zero Position"},
    {32786, "&Goto Position..."},
    {0, ""},
    {32866, "&Inch"},
    {32867, "&Metric"},
    {0, ""},
    {32809, "&Work Coordinates"},
    {32810, "User CS &1"},
    {32811, "User CS &2"},
    {32812, "User CS &3"},
    {32813, "User CS &4"},
    {32814, "User CS &5"},
    {32815, "User CS &6"},
    {0, ""},
    {32987, "&Light"},
    {32826, "Activate &Jog"},
    {0, ""},
    {33018, "&On-Line"},
    {33019, "Si&mulation"},
};
// PrepareMainMenu takes 33021 out of this menu on a lathe.
constexpr MenuItem kSetupItems[] = {
    {32828, "&Offsets..."},
    {32790, "&Coord. Systems..."},
    {32829, "&Spindle..."},
    {32857, "Soft &Limits..."},
    {32827, "&Backlash..."},
    {33021, "Set &Axis To Zero..."},
    {32787, "&Jog Settings..."},
    {0, ""},
    {32981, "C&hoose Machine..."},
    {33020, "Save a Cop&y of Current Configuration..."},
    {0, ""},
    {32788, "&Preferences..."},
};
// For edition 0 PrepareMainMenu takes this whole menu off the bar, though its slot in mainMenus_
// remains.
constexpr MenuItem k3DItems[] = {
    {33007, "&Show 3D Image"},
    {0, ""},
    {33010, "&Redirect Camera"},
    {33011, "&Follow Me Camera"},
    {33012, "&Drag Image"},
    {33013, "Sa&ve Camera"},
    {33032, "Res&tore Camera"},
    {0, ""},
    {33014, "Send Tool to &Corner"},
    {33015, "Send Tool to &Point"},
    {0, ""},
    {33016, "&Workpiece"},
    {33017, "Save W&orkpiece"},
    {33022, "R&eset Workpiece"},
    {32999, "Re&load Machine"},
    {0, ""},
    {33008, "Setup Ce&ll..."},
    {33009, "Setup &Machine..."},
};
// Fanuc Screen and its separator come first: without the emulation both go.
constexpr MenuItem kWindowItems[] = {
    {33033, "&Fanuc Screen"},
    {0, ""},
    {32998, "&Preparation Screen"},
    {33000, "Run And &Edit Screen"},
    {33001, "&Run Screen"},
    {33002, "&Graphic Screen"},
    {33024, "&Verify Screen"},
    {0, ""},
    {33003, "Tile &Horizontally"},
    {33004, "&Tile Vertically"},
    {33005, "&Cascade"},
    {33023, "Close &All Windows"},
};
// On a lathe 32886, 32984 and 32943 are removed again. The two station submenus are not listed
// here; CreateMenus appends them after these rows.
constexpr MenuItem kToolItems[] = {
    {32789, "Tool &Library..."},
    {32865, "&Select Tool..."},
    {32886, "Tool &Wizard..."},
    {32984, "Tool &Height Offset Probe"},
    {0, ""},
    {32791, "&Operate ATC..."},
    {32849, "&Configure ATC..."},
    {32943, "&Drawbar"},
};
constexpr MenuItem kHelpItems[] = {
    {57670, "&Help Topics"}, {57666, "Help &Index"}, {104, "&Tip of the Day..."}, {0, ""}, {57664, "&About..."}};

}  // namespace

// The order of the calls is part of the contract, since each top-level menu takes the next slot in
// mainMenus_: File 0, Edit 1, View 2, Run 3, Machine 4, Setup 5, 3D 6, Window 7, Tools 8, Help 9.
// A menu added or moved ahead of Window shifts the slots, and MenuPlace must change with them.
void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    // Makes a top-level menu from a table and records it in the next slot. File and View pass an
    // empty table, because their items are added by hand afterwards.
    auto addMenu = [this, bar](const char* title, std::span<const MenuItem> items) {
        QMenu* menu = bar->addMenu(menu_text(title));
        for (const MenuItem& item : items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            // An action that exists already is shared and only gets the menu's text, so its
            // enabled and checked state is the same wherever it is shown.
            QAction* action = ActionFor(item.id);
            if (!action)
                action = MakeAction(item.id, menu_text(item.text));
            else
                action->setText(menu_text(item.text));
            menu->addAction(action);
        }
        mainMenus_.push_back(menu);
        return menu;
    };
    QMenu* file = addMenu("&File", {});
    struct FileItem {
        unsigned id;
        const char* text;
        QKeySequence keys;  // the desktop's standard keys, as every program has them
    };
    const FileItem fileItems[] = {{ID_FILE_NEW, "&New", QKeySequence::New},
                                  {ID_FILE_OPEN, "&Open...", QKeySequence::Open},
                                  {ID_FILE_CLOSE, "&Close", {}},
                                  {ID_FILE_SAVE, "&Save", QKeySequence::Save},
                                  {ID_FILE_SAVE_AS, "Save &As...", {}}};
    for (const FileItem& item : fileItems) {
        // The toolbar made some of these already; the menu shares its action.
        QAction* action = ActionFor(item.id);
        if (!action)
            action = MakeAction(item.id, menu_text(item.text));
        else
            action->setText(menu_text(item.text));
        // Close and Save As have no keys here, and a shortcut their actions might already have is
        // left alone.
        if (!item.keys.isEmpty()) action->setShortcut(item.keys);
        file->addAction(action);
    }
    file->addSeparator();
    // AddDocumentMenus relies on this pair, a separator with Exit right after it, to find where
    // printing and the recent files go.
    file->addAction(MakeAction(ID_APP_EXIT, menu_text("E&xit")));
    // The null keeps the later menus at their places. Code that walks mainMenus_ must accept it,
    // as removeItem does in PrepareMainMenu.
    mainMenus_.push_back(nullptr);  // the Edit menu's place (AddDocumentMenus)

    // Kept in a member as well, because CreateVerifyBar appends its own entry to this menu;
    // without the menu it adds none.
    QMenu* view = viewMenu_ = addMenu("&View", {});
    const MenuItem bars[] = {{ID_VIEW_STANDARD_TOOLBAR, "&Standard Toolbar"},
                             {ID_VIEW_ATC_TOOLBAR, "&ATC Control Toolbar"},
                             {59399, "&Inputs Toolbar"},
                             {59398, "&Outputs Toolbar"},
                             {ID_VIEW_STATUS_BAR, "Status &Bar"}};
    for (const MenuItem& item : bars) view->addAction(MakeAction(item.id, menu_text(item.text)));
    view->addSeparator();
    view->addAction(MakeAction(ID_ALWAYS_ON_TOP, menu_text("Always on Top")));
    // What CreateVerifyBar appends later comes after this separator.
    view->addSeparator();
    addMenu("&Run", kRunItems);
    addMenu("&Machine", kMachineItems);
    addMenu("&Setup", kSetupItems);
    addMenu("&3D", k3DItems);
    QMenu* window = addMenu("&Window", kWindowItems);
    // The open programs follow the layouts, as in every MDI program's Window menu.
    connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowList(window); });
    QMenu* tools = addMenu("&Tools", kToolItems);
    tools->addSeparator();
    // Starts with a single entry; FillStationMenu is called each time the submenu opens, with that
    // entry's id, so the stations are settled then and not here. The second submenu works the same
    // way.
    QMenu* stations = tools->addMenu(menu_text("&Change Tool"));
    stations->addAction(MakeAction(32983, menu_text("No ATC")));
    connect(stations, &QMenu::aboutToShow, this, [this, stations] { FillStationMenu(stations, 32983, 38501); });
    QMenu* teach = tools->addMenu(menu_text("&Init Station Location"));
    teach->addAction(MakeAction(32982, menu_text("N/A")));
    connect(teach, &QMenu::aboutToShow, this, [this, teach] { FillStationMenu(teach, 32982, 38601); });
    addMenu("&Help", kHelpItems);
}

// Trims the complete menu to the machine, the edition and the emulation, then translates what is
// left. It needs the slots filled by CreateMenus. Removing an action from a menu does not delete
// it, so ActionFor still finds it and a toolbar can go on showing it.
void CMainFrame::PrepareMainMenu() {
    // Places are those of the whole menu, whatever an earlier step removed.
    auto menuAt = [this](int place) -> QMenu* {
        // Slot 1 holds null, so the Edit menu is looked up on the bar itself.
        if (place == 1) return menuBar()->actions().value(1) ? menuBar()->actions().value(1)->menu() : nullptr;
        // Slots are never taken out, so a place stays valid even after its menu has left the bar;
        // a place beyond the end gives null.
        return place < static_cast<int>(mainMenus_.size()) ? mainMenus_[static_cast<size_t>(place)] : nullptr;
    };
    // A missing menu or action is skipped, and Qt ignores removing an action the menu does not
    // hold. That lets the loops below try an id on every menu without knowing which one has it.
    auto removeItem = [this](QMenu* menu, unsigned id) {
        QAction* action = ActionFor(id);
        if (menu && action) menu->removeAction(action);
    };
    if (host_.IsLathe()) {
        removeItem(menuAt(kSetupMenu), 33021);
        // No drawbar, no mill tool wizard and no tool-height sensor on a lathe.
        for (QMenu* menu : mainMenus_)
            for (unsigned id : {32943u, 32886u, 32984u}) removeItem(menu, id);
    }
    QMenu* window = menuAt(kWindowMenu);
    // 33001 goes in both cases; edition 0 loses 32998 and 33002 as well.
    if (host_.Edition() != 0) {
        removeItem(window, 33001);
    } else {
        for (unsigned id : {32998u, 33001u, 33002u}) removeItem(window, id);
    }
    if (!host_.HasEmulation()) {
        for (QMenu* menu : mainMenus_) removeItem(menu, 33033);
        // With 33033 gone, the first item left is the separator that followed it. This holds only
        // while those two head kWindowItems and 33033 is removed first; otherwise a real item
        // would go.
        if (window && !window->actions().isEmpty()) window->removeAction(window->actions().first());
    }
    // Only the bar's entry is removed. The menu object and its slot stay, so kWindowMenu still
    // finds the Window menu.
    if (host_.Edition() == 0)
        if (QMenu* menu3d = menuAt(k3DMenu)) menuBar()->removeAction(menu3d->menuAction());
    // Translation comes last, so the adapter works on the bar as it stands after the removals. The
    // section has to be chosen before TranslateMenu is called.
    shell::INIFile ini;
    ini.SetSection("MainMenu");
    QtMenuTranslation adapter(menuBar());
    ini.TranslateMenu(adapter);
}
