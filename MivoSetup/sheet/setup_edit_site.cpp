#include "MivoSetup/sheet/setup_edit_site.h"

#include <QLineEdit>

#include "MivoSetup/app/inch_units.h"
#include "control/kernel/parse/expression.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/services/language/translate.h"
#include "ui/controls/control_id.h"

namespace setup {

SetupPropertyPage::SetupPropertyPage(int templateId, QWidget* parent)
    : CPropertyPageBase(templateId, 0, parent, nullptr) {}

bool SetupPropertyPage::Metric() const { return inch_units() == 0; }

void SetupPropertyPage::ExchangeField(DataExchange& dx, int id, double& value) {
    SmartField* field = FindField(id);
    if (dx.saving && field && field->modified) {
        // A refused entry stays modified: the next exchange must not take
        // the old value while the bad text is still shown.
        if (const int error = ParseFieldValue(*field); error != 0) {
            shell::message_box_tr(expression_error_text(error), shell::MB_OK);
            dx.Fail(ui::find_control(this, id));
            return;
        }
        field->modified = 0;
        ShowFieldValue(*field);
    }
    DDX_Field(dx, id, value);
}

}  // namespace setup
