#pragma once
// The Run Settings command (32777): the run settings dialog over the current
// run flags; OK writes the switches back, Cancel changes nothing.

class QWidget;
struct ControlContext;

inline constexpr unsigned ID_RUN_SETTINGS = 32777;

// Runs the dialog modally over `parent`; returns the dialog's result
// (QDialog::Accepted when the flags were written).
int run_settings_command(QWidget* parent, ControlContext* ctx);
