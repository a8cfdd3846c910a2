#pragma once
// The tip of the day: one tip at a time from the tips file, continuing
// where the last one stopped. Where it stopped, whether tips show at
// start-up and which file was read last are kept in the model's Model.ini
// [Tip] ("StartUp", "FilePos", "TimeStamp").

#include <string>

#include "control/panels/dialogs/dlg_base.h"
#include "control/panels/small_windows/tips_reader.h"

class QLabel;

class CTipDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 261;
    enum : int { IDC_BULB = 1260, IDC_NEXT = 1261, IDC_STARTUP = 1262, IDC_TIP = 1263 };
    static constexpr unsigned kNoTipsFile = 107, kTipsReadError = 108;

    // `modelIni`: the file with the [Tip] section; `tipsPath`: the tips file
    // found, or empty when there is none.
    CTipDlg(const std::string& modelIni, const std::string& tipsPath, QWidget* parent = nullptr);
    ~CTipDlg() override;

    int showAtStartup = 1;
    std::string tip;

    void OnNextTip();
    bool HasFile() const { return reader_.IsOpen(); }

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgTip"; }
    std::vector<int> TranslatedControls() const override { return {1744, IDC_STARTUP, IDC_NEXT, 1}; }

private:
    void ReadNextTip();

    std::string modelIni_;
    TipsReader reader_;
};

// The strings of the tip of the day (107, 108).
void add_tip_strings();
