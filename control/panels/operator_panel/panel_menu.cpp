/*
 * Builds a popup menu from a fixed table and hands it to the language service for translation.
 * Each action carries its command number as data, which the adapter reports as the item's id, and
 * the same number goes to the caller's callback when the action is triggered.
 */
#include "control/panels/operator_panel/panel_menu.h"

#include <QMenu>

#include "control/panels/operator_panel/operator_panel_ids.h"
#include "control/services/language/ini_file.h"
#include "ui/text/qt_strings.h"

namespace operator_panel {

namespace {

struct Item {
    unsigned command;  // 0: separator
    const char* text;
};
constexpr Item kItems[] = {
    {CMD_RUN, "&Run"},     {CMD_VERIFY, "&Verify"},     {0, ""},
    {CMD_PAUSE, "&Pause"}, {CMD_FEEDHOLD, "&Feedhold"}, {CMD_STOP, "&Stop"},
};

// The menu as the language service sees it (one level, items by command).
class QtMenuAdapter : public shell::TranslatableMenu {
public:
    explicit QtMenuAdapter(QMenu* menu) : menu_(menu) {}
    // Separators count as positions too; they carry no data, so item_id gives 0 for them.
    int item_count() const override { return static_cast<int>(menu_->actions().size()); }
    std::string item_text(int position) const override { return ui::std_text(action(position)->text()); }
    TranslatableMenu* submenu(int) override { return nullptr; }
    unsigned item_id(int position) const override { return action(position)->data().toUInt(); }
    void set_item_text_by_position(int position, const std::string& text) override {
        action(position)->setText(ui::qt_text(text));
    }
    void set_item_text_by_id(unsigned id, const std::string& text) override {
        for (QAction* a : menu_->actions())
            if (!a->isSeparator() && a->data().toUInt() == id) a->setText(ui::qt_text(text));
    }

private:
    // The position must lie between 0 and item_count() - 1, since QList::at does not handle one
    // outside that range.
    QAction* action(int position) const { return menu_->actions().at(position); }
    QMenu* menu_;
};

}  // namespace

QMenu* make_operator_menu(QWidget* parent, std::function<void(unsigned)> give) {
    auto* menu = new QMenu(parent);
    for (const Item& item : kItems) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.command);
        const unsigned command = item.command;
        // The callback is captured by value because it is used long after this function returns.
        // With the menu as context object, the connection ends when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [give, command] { give(command); });
    }
    shell::INIFile ini;
    ini.SetSection(kMenuSection);
    QtMenuAdapter adapter(menu);
    // Translation comes last, since the adapter shows only the items already added.
    ini.TranslateMenu(adapter);
    return menu;
}

}  // namespace operator_panel
