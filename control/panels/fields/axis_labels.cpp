// Templated axis labels of the set-up dialogs.
//
// A label written ".<axis><kind>rest" in the dialog is rewritten for the
// machine: <axis> is 0..3; a label of an axis the machine lacks is hidden.
// Kinds: '.' the rest of the text, 'd' the degree unit, 'l' "&X:" with the
// axis letter, 'u' the length unit (the feed unit with feedUnits), 'f' the
// feed unit (degrees per minute for the fourth axis).

#include <QLabel>

#include "control/kernel/machine/control_status.h"
#include "control/panels/common/panel_strings.h"
#include "control/panels/fields/smart_edit_site.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace {

std::string translated(unsigned id) {
    std::string text = shell::res_string_raw(id);
    shell::translate_app_string(text);
    return text;
}

std::string feed_unit(int axis, bool metric) {
    if (axis == 3) return translated(panels::IDS_FEED_UNIT_DEGREES);
    return translated(metric ? panels::IDS_FEED_UNIT_MM : panels::IDS_FEED_UNIT_INCH);
}

}  // namespace

void CSmartEditSite::SetAxisLabels(std::span<const int> ids, bool feedUnits) {
    panels::register_panel_strings();
    for (int id : ids) {
        if (id == -1) break;
        SetAxisLabel(id, feedUnits);
    }
}

void CSmartEditSite::SetAxisLabel(int id, bool feedUnits) {
    auto* label = ui::find_control_as<QLabel>(Owner(), id);
    if (label == nullptr) return;
    const std::string text = ui::std_text(label->text());
    if (text.size() < 3 || text[0] != '.' || text[1] < '0' || text[1] > '3') return;
    const int axis = text[1] - '0';
    const int axisCount = Context() != nullptr ? ctl_live_status(Context()).axisCount : 0;
    const bool metric = Context() != nullptr && ctl_live_status(Context()).metric != 0;
    if (axis >= axisCount) {
        label->hide();
        return;
    }
    std::string replacement;
    switch (text[2]) {
    case '.': replacement = text.substr(3); break;
    case 'd': replacement = translated(panels::IDS_UNIT_DEGREES); break;
    case 'l': {
        const char letter = ctl_live_status(Context()).axisLetters[axis];
        replacement = std::string("&") + (letter != 0 ? letter : "XYZA"[axis]) + ":";
        break;
    }
    case 'u': replacement = feedUnits ? feed_unit(axis, metric) : panels::get_units_suffix(metric); break;
    case 'f': replacement = feed_unit(axis, metric); break;
    default: return;
    }
    label->setText(ui::qt_text(replacement));
}
