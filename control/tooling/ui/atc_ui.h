#pragma once
// Puts the changer's operator windows behind the tooling's operator calls
// (reference-tool wizard, station dialogs, waits, status bar). A call from
// the run thread waits while the user-interface thread shows the dialog.

#include <functional>
#include <string>

class QWidget;

void install_atc_operator_ui(QWidget* mainWindow, std::function<void(const std::string&)> statusText);
