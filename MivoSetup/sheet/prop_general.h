#pragma once
// The General page: offline start, the tool shaft height, the NC
// programming limits, the arc tolerance, the L-factor and the run feedrate.

#include "MivoSetup/app/general_settings.h"
#include "MivoSetup/sheet/setup_edit_site.h"

class QSpinBox;

namespace setup {

class CPropGeneral : public SetupPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 9188;
    enum ControlId : int {
        kRunOffline = 1013,
        kMaxSubs = 1005,
        kMaxSubDepth = 1006,
        kMaxArcRadiiDif = 1007,
        kDefaultLFactor = 1008,
        kDefaultRunFeed = 1009,
        kValueDispPrec = 1010,
        kValueDispPrecSpin = 1011,
        kShaftHeight = 1012,
        kMaxSubsSpin = 1014,
        kMaxSubDepthSpin = 1015,
        kDefaults = 1016,
        kShaftHeightLabel = 1350,
        kValueDispPrecLabel = 1358,
    };

    // `lathe`: the machine has no tool shaft height to set.
    CPropGeneral(GeneralSettings& values, bool lathe, QWidget* parent = nullptr);

    void OnDefaults();
    // Shows every managed field in the current unit.
    void OnSetActive();

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    std::string DialogSection() const override { return "DlgGeneral"; }
    std::vector<int> TranslatedControls() const override;

private:
    GeneralSettings& values_;
    bool lathe_;
};

}  // namespace setup
