#pragma once
// Pages outside the program are opened by the desktop's browser or mail
// program, and only for the schemes that are safe to hand over: http, https
// and mailto. Nothing is ever started through a shell command.

#include <QUrl>
#include <functional>

namespace ui {

bool is_outside_link(const QUrl& url);

// Hands the link to the desktop; false (nothing opened) for another scheme
// or when the desktop could not open it.
bool open_outside_link(const QUrl& url);

// Replaces the desktop for tests; an empty function restores it.
void set_outside_link_opener(std::function<bool(const QUrl&)> opener);

}  // namespace ui
