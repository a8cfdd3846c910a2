#pragma once
// The utility's managed numeric fields: lengths follow inch_units rather
// than a machine control, values always show 6 decimals, and every field
// keeps to plus or minus one million.

#include "control/panels/dialogs/property_page_base.h"

namespace setup {

class SetupPropertyPage : public CPropertyPageBase {
    Q_OBJECT
public:
    SetupPropertyPage(int templateId, QWidget* parent);

    int GetPrecision(int id) override { return 6; }
    double GetMaxValue(int id) override { return 1e6; }
    double GetMinValue(int id) override { return -1e6; }

protected:
    bool Metric() const override;
    // DDX_Field that refuses the exchange at a field whose entry does not
    // parse, after the evaluator's message, so the sheet stays open.
    void ExchangeField(DataExchange& dx, int id, double& value);
};

}  // namespace setup
