#pragma once
// A prompt for one line of text: a caption, a text above and a text below
// the field. The caller sets the strings, runs the dialog and reads the value.

#include <string>

#include "control/panels/dialogs/dlg_base.h"

class CDlgEdit1 : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 390;
    enum : int { IDC_VALUE = 1600, IDC_ABOVE = 1601, IDC_BELOW = 1602 };

    explicit CDlgEdit1(QWidget* parent = nullptr);

    std::string section;  // the language file section the dialog is translated through
    std::string caption;
    std::string above;
    std::string below;
    std::string value;

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    std::string DialogSection() const override { return section; }
    std::vector<int> TranslatedControls() const override;
};
