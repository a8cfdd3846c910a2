#pragma once
// The operator panel's right-button menu: the run commands of the main
// window, translated through the language file section "OperatorMenu".

#include <functional>

class QMenu;
class QWidget;

namespace operator_panel {

// Each item gives its command to `give`. The caller owns the menu.
QMenu* make_operator_menu(QWidget* parent, std::function<void(unsigned command)> give);

}  // namespace operator_panel
