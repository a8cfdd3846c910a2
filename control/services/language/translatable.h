#pragma once
// What the translation of a window or a menu needs of it, so that the
// language service stays free of any window system. The user-interface layer
// adapts its dialogs and menus to these.

#include <string>

namespace shell {

class TranslatableWindow {
public:
    virtual ~TranslatableWindow() = default;
    virtual std::string caption() const = 0;
    virtual void set_caption(const std::string& text) = 0;
    virtual bool has_control(int id) const = 0;
    virtual std::string control_text(int id) const = 0;
    virtual void set_control_text(int id, const std::string& text) = 0;
};

class TranslatableMenu {
public:
    virtual ~TranslatableMenu() = default;
    virtual int item_count() const = 0;
    virtual std::string item_text(int position) const = 0;
    // The submenu an item opens, or nullptr.
    virtual TranslatableMenu* submenu(int position) = 0;
    virtual unsigned item_id(int position) const = 0;
    virtual void set_item_text_by_position(int position, const std::string& text) = 0;
    virtual void set_item_text_by_id(unsigned id, const std::string& text) = 0;
};

}  // namespace shell
