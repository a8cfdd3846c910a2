/*
 * Wraps a Qt menu so that the language service can walk it and replace its texts. Every call reads
 * the widget's current action list, so positions count separators and submenus too, and they shift
 * when actions are added or removed.
 */
#include "control/frame/menu_translation.h"

#include <QAction>
#include <QMenu>

#include "control/services/language/translate.h"
#include "ui/text/qt_strings.h"

QString menu_text(const char* text) {
    std::string out = text;
    shell::translate_app_string(out);
    return ui::qt_text(out);
}

QtMenuTranslation::QtMenuTranslation(QWidget* menu) : menu_(menu) {}

int QtMenuTranslation::item_count() const { return static_cast<int>(menu_->actions().size()); }

std::string QtMenuTranslation::item_text(int position) const {
    return ui::std_text(menu_->actions().at(position)->text());
}

shell::TranslatableMenu* QtMenuTranslation::submenu(int position) {
    QMenu* sub = menu_->actions().at(position)->menu();
    if (!sub) return nullptr;
    // Each call adds a new wrapper, even for a position asked before. The returned pointer lives
    // as long as this object, since growth of the vector moves only the unique_ptrs.
    submenus_.push_back(std::make_unique<QtMenuTranslation>(sub));
    return submenus_.back().get();
}

unsigned QtMenuTranslation::item_id(int position) const {
    const QAction* action = menu_->actions().at(position);
    return action->menu() || action->isSeparator() ? 0u : action->data().toUInt();
}

void QtMenuTranslation::set_item_text_by_position(int position, const std::string& text) {
    menu_->actions().at(position)->setText(ui::qt_text(text));
}

void QtMenuTranslation::set_item_text_by_id(unsigned id, const std::string& text) {
    // No early exit: every action that carries the id gets the text.
    for (QAction* action : menu_->actions())
        if (!action->isSeparator() && !action->menu() && action->data().toUInt() == id)
            action->setText(ui::qt_text(text));
}
