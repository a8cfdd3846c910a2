/*
 * Maps one integer, scheme, onto a pair of radio buttons and back through a single exchange method
 * that serves both directions.
 */
#include "control/panels/small_windows/dlg_emul_colors.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/small_windows/ok_cancel_row.h"
#include "ui/controls/control_id.h"

CDlgEmulColors::CDlgEmulColors(QWidget* parent) : CDlgBase(kTemplateId, parent) {
    setWindowTitle("Setup Colors");
    auto* group = new QGroupBox("Screen Colors", this);
    auto* radios = new QVBoxLayout(group);
    // Both radio buttons have the group box as parent, which makes Qt treat them as exclusive:
    // checking one unchecks the other.
    auto* oldStyle = new QRadioButton("Old Style", group);
    ui::set_control_id(oldStyle, IDC_OLD_STYLE);
    auto* newStyle = new QRadioButton("New Style", group);
    ui::set_control_id(newStyle, IDC_NEW_STYLE);
    radios->addWidget(oldStyle);
    radios->addWidget(newStyle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ok_cancel_row(this));
}

void CDlgEmulColors::DoDataExchange(DataExchange& dx) {
    int oldStyle = scheme == 0 ? 1 : 0;
    int newStyle = 1 - oldStyle;
    DDX_Check(dx, IDC_OLD_STYLE, oldStyle);
    DDX_Check(dx, IDC_NEW_STYLE, newStyle);
    // Loading scheme 1 gives oldStyle 0 and newStyle 1. When saving, DDX_Check has replaced both
    // locals and newStyle alone decides, so the stored scheme is 0 or 1.
    if (dx.saving) scheme = newStyle ? 1 : 0;
}
