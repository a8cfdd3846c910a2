#pragma once
// 311 "Spindle Warmup Required": what to do with a cold high-speed spindle
// (6 warm up now, 7 continue speed limited, 2 cancel), and 312 "Spindle
// Warmup Options": whether to ask at all and what follows a warm-up.

#include <functional>

#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/panels/dialogs/dlg_base.h"

class QCheckBox;
class QRadioButton;

class CDlg45KWarmupOptions : public CDlgBase {
public:
    static constexpr int kTemplateId = 312;
    static constexpr int kPrompt = 1322, kSpeedLimited = 1323, kWarmup = 1324, kContinue = 1325, kRestore = 1326;

    explicit CDlg45KWarmupOptions(nextmove::WarmupOptionsModel& model, QWidget* parent = nullptr);

protected:
    std::string DialogSection() const override { return "Spindle Warmup Options"; }
    std::vector<int> TranslatedControls() const override;
    void done(int result) override;

private:
    nextmove::WarmupOptionsModel& model_;
    QRadioButton* modes_[3] = {};
    QCheckBox* continue_ = nullptr;
    QCheckBox* restore_ = nullptr;
};

class CDlg45KWarmupPrompt : public CDlgBase {
public:
    static constexpr int kTemplateId = 311;
    static constexpr int kTitle = 1321, kWarmupNow = 1327, kSpeedLimited = 1328, kOptions = 1329;
    enum : int { ANSWER_WARMUP = 6, ANSWER_LIMITED = 7, ANSWER_CANCEL = 2 };

    // `editOptions` runs the options window; empty hides "&Options...".
    explicit CDlg45KWarmupPrompt(std::function<int()> editOptions, QWidget* parent = nullptr);
    void done(int result) override;

protected:
    std::string DialogSection() const override { return "Spindle Warmup Required"; }
    std::vector<int> TranslatedControls() const override;
};

// The windows as the high-speed spindle runs them (user-interface thread).
int run_spindle_warmup_options(nextmove::WarmupOptionsModel& model);
int run_spindle_warmup_prompt();
