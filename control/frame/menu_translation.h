#pragma once
// A menu bar or a menu as the language service's translatable menu: items
// by position, their submenus, and their command ids (the action's data).

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "control/services/language/translatable.h"

// A menu item's English text, translated by the language file.
QString menu_text(const char* text);

class QtMenuTranslation : public shell::TranslatableMenu {
public:
    // `menu` is a QMenuBar or a QMenu.
    explicit QtMenuTranslation(QWidget* menu);
    int item_count() const override;
    std::string item_text(int position) const override;
    TranslatableMenu* submenu(int position) override;
    unsigned item_id(int position) const override;
    void set_item_text_by_position(int position, const std::string& text) override;
    void set_item_text_by_id(unsigned id, const std::string& text) override;

private:
    QWidget* menu_;
    std::vector<std::unique_ptr<QtMenuTranslation>> submenus_;
};
