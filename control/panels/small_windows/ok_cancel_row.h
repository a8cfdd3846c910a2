#pragma once
// The OK and Cancel buttons (control ids 1 and 2) at the right of a row.

#include <QHBoxLayout>
#include <QPushButton>

#include "ui/controls/control_id.h"

inline QHBoxLayout* ok_cancel_row(QWidget* dialog) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton("OK", dialog);
    ui::set_control_id(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", dialog);
    ui::set_control_id(cancel, 2);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
