#pragma once
// The operate dialog of the context's tool changer, chosen by the changer's
// kind; 1 when it ended with OK, 0 when it was cancelled or the kind has
// none.

struct ControlContext;
class QWidget;

int run_operate_dialog(ControlContext* ctx, QWidget* parent);
