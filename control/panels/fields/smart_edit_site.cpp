/*
 * Carries numbers between line edits and stored internal values. Attach binds the window and
 * machine and empties the field list, so it has to come before AddField. OnEditNotify marks a
 * field modified on a change and hands it to Commit on focus loss; Commit parses, converts and
 * clamps the text through ParseFieldValue and writes the accepted value back through
 * ShowFieldValue. DDX_Field links the same fields to a dialog's variables and commits a pending
 * entry before saving.
 */
#include "control/panels/fields/smart_edit_site.h"

#include <QLineEdit>
#include <QWidget>

#include "control/kernel/parse/expression.h"
#include "control/kernel/machine/control_status.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/fields/field_text.h"
#include "control/services/language/translate.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/text/qt_strings.h"

namespace {
// Display multiplies by the first factor and parsing by the second, so they must stay reciprocals;
// otherwise each edit would shift the value.
constexpr double kMillimetresPerInch = 25.4;
constexpr double kInchesPerMillimetre = 0.03937007874015748;
}  // namespace

// The limits apply to internal units: in metric mode a length may therefore reach 25400000 on the
// screen.
double CSmartEditSite::GetMaxValue(int) { return kDefaultMaxValue; }
double CSmartEditSite::GetMinValue(int) { return -kDefaultMaxValue; }
int CSmartEditSite::GetPrecision(int) { return valuePrecision_; }

void CSmartEditSite::Attach(QWidget* owner, ControlContext* context) {
    owner_ = owner;
    context_ = context;
    fields_.clear();
    // The field list is empty here, so this only loads the decimals.
    LoadPrecision(0);
}

// The control's text is not written here; the value appears with the next ShowFieldValue.
int CSmartEditSite::AddField(int id, unsigned flags, double initial) {
    fields_[id] = SmartField{id, static_cast<std::uint16_t>(flags), 0, initial};
    return 1;
}

SmartField* CSmartEditSite::FindField(int id) {
    auto found = fields_.find(id);
    return found == fields_.end() ? nullptr : &found->second;
}

QLineEdit* CSmartEditSite::EditOf(int id) const { return ui::find_control_as<QLineEdit>(owner_, id); }

bool CSmartEditSite::Metric() const { return context_ != nullptr && ctl_live_status(context_).metric; }

double CSmartEditSite::DegreesPerUnit() const {
    // A machine without a valid factor would divide by zero on every entry.
    const double dpi = context_ != nullptr ? ctl_live_status(context_).dpi : 0.0;
    return dpi > 0 ? dpi : kDefaultDpi;
}

// With four decimals configured, 1.5 inches shows in metric mode as 38.1 with three decimals, and
// 2 units of an axis with 50 degrees per unit show as 100 with the angle decimals.
void CSmartEditSite::ShowFieldValue(SmartField& field) {
    int decimals = GetPrecision(field.id);
    double shown = field.value;
    if ((field.flags & SF_LENGTH) && Metric()) {
        shown *= kMillimetresPerInch;
        if (decimals > 0) --decimals;
    } else if (field.flags & SF_ANGLE) {
        shown *= DegreesPerUnit();
        decimals = anglePrecision_;
    }
    if (QLineEdit* edit = EditOf(field.id)) edit->setText(ui::qt_text(format_field_value(shown, decimals)));
    // Writing the text reports a change; only now is the field unmodified.
    field.modified = 0;
}

void CSmartEditSite::ShowAllFields() {
    for (auto& [id, field] : fields_) ShowFieldValue(field);
}

int CSmartEditSite::ParseFieldValue(SmartField& field) {
    QLineEdit* edit = EditOf(field.id);
    const std::string text = edit != nullptr ? ui::std_text(edit->text()) : std::string();
    double value = field.value;
    // An empty edit keeps the stored value, which is already internal and must skip the
    // conversion.
    if (!text.empty()) {
        if (field.flags & SF_EXPRESSION) {
            int error = 0;
            value = evaluate_expression(text, error);
            if (error != 0) return error;
        } else {
            value = read_leading_number(text);
        }
        // Undoes ShowFieldValue's scaling under the same conditions: a metric 25.4 becomes 1 inch,
        // an angle of 100 at 50 degrees per unit becomes 2.
        if ((field.flags & SF_LENGTH) && Metric()) {
            value *= kInchesPerMillimetre;
        } else if (field.flags & SF_ANGLE) {
            value /= DegreesPerUnit();
        }
    }
    const double maximum = GetMaxValue(field.id);
    const double minimum = GetMinValue(field.id);
    const bool clamped = value > maximum || value < minimum;
    if (value > maximum) {
        value = maximum;
    } else if (value < minimum) {
        value = minimum;
    }
    field.value = value;
    if (clamped) ShowFieldValue(field);
    return 0;
}

void CSmartEditSite::Commit(SmartField& field) {
    const int error = ParseFieldValue(field);
    // Cleared before any message: the box takes the focus, and the field must
    // not be read a second time for the same entry.
    field.modified = 0;
    if (error != 0) {
        shell::message_box_tr(expression_error_text(error), shell::MB_OK);
        return;  // the operator's text stays for correcting
    }
    field.changed = 1;
    ShowFieldValue(field);
}

int CSmartEditSite::IsFieldChanged(int id) const {
    const auto found = fields_.find(id);
    return found != fields_.end() && found->second.changed ? 1 : 0;
}

int CSmartEditSite::OnEditNotify(ui::WParam command, ui::LParam) {
    SmartField* field = FindField(static_cast<int>(ui::low_word(command)));
    if (field == nullptr) return 0;
    const unsigned notification = ui::high_word(command);
    if (notification == ui::EN_CHANGE) {
        field->modified = 1;
    } else if (notification == ui::EN_KILLFOCUS && field->modified) {
        // An untouched field is not parsed again, since its text holds only the shown decimals and
        // would replace the fuller stored value.
        Commit(*field);
    }
    return 0;
}

void CSmartEditSite::DDX_Field(DataExchange& dx, int id, double& value) {
    SmartField* field = FindField(id);
    if (field == nullptr) return DDX_Text(dx, id, value);
    if (!dx.saving) {
        field->value = value;
        ShowFieldValue(*field);
        return;
    }
    // Enter may close the dialog while the typed field still has the focus.
    if (field->modified) Commit(*field);
    value = field->value;
}

void CSmartEditSite::LoadPrecision(int mode) {
    if (mode != 0) return;
    const DisplayPrecision precision = read_display_precision();
    valuePrecision_ = precision.value;
    anglePrecision_ = precision.angle;
    // Redrawing replaces the text in the edits by the stored values at the new decimals.
    ShowAllFields();
}
