/*
 * Supplies the default behaviour of an option page, which derived pages override to load, save and
 * build their window. The window is made on the first Show(), from the parent and rectangle given
 * to Initialize(), so Initialize() comes first. SaveAndClose() saves and then deletes it.
 */
#include "Kitwright/option/option.h"

#include <QWidget>

namespace kitoption {

COption::COption() = default;

COption::COption(const COption& other)
    : rect_(other.rect_), flags_(other.flags_), parent_(other.parent_), window_(other.window_) {}

COption& COption::operator=(const COption& other) {
    rect_ = other.rect_;
    flags_ = other.flags_;
    parent_ = other.parent_;
    window_ = other.window_;
    return *this;
}

COption::~COption() = default;

int COption::CreateOptWindow(void*) { return 1; }
int COption::LoadSettings() { return 1; }
int COption::LoadDefaults() { return 1; }
int COption::SaveSettings(int, int, int, int&) { return 1; }

int COption::Enable(int enable) { return EnableAll(enable); }

int COption::EnableAll(int enable) {
    if (!window_) return 0;
    // Direct children are enough, since Qt disables nested widgets along with their parent.
    for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setEnabled(enable != 0);
    return 1;
}

int COption::Initialize(void* parent, const RECT* placement) {
    // A null placement keeps the earlier rectangle.
    if (placement) rect_ = *placement;
    parent_ = parent;
    return 1;
}

int COption::IsVisible() const { return flags_ & kVisible; }

int COption::SaveAndClose(int enabled, int installed, int commit, int& changed) {
    SaveSettings(enabled, installed, commit, changed);
    if (window_) {
        delete window_;
        window_ = nullptr;
    }
    return 1;
}

int COption::Show(int show, int enable) {
    if ((IsVisible() != 0) == (show != 0)) return 1;
    if (!window_) {
        // Settings are loaded before the window that shows them is created. The base
        // CreateOptWindow() makes no window, so Show() returns 0 unless a derived page does.
        if (!LoadSettings() || !CreateOptWindow(parent_) || !window_) return 0;
        window_->setGeometry(rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top);
        if (!enable) EnableAll(0);
    }
    window_->setVisible(show != 0);
    if (show)
        flags_ |= kVisible;
    else
        flags_ &= ~kVisible;
    return 1;
}

}  // namespace kitoption
