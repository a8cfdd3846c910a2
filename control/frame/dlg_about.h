#pragma once
// The About box: the product's title and version, the maker's web address
// as a link, and a button that starts the system information program when
// this computer has one.

#include <string>

#include "control/panels/dialogs/dlg_base.h"

class CDlgAbout : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 100;
    enum : int { IDC_TITLE = 1214, IDC_VERSION = 1347, IDC_LINK = 1346, IDC_SYSTEM_INFO = 1345, IDC_DETAILS = 1302 };

    // `title`: the machine's application name (the 3D one in that edition);
    // `version`: the program's version text, empty when unknown.
    CDlgAbout(const std::string& title, const std::string& version, QWidget* parent = nullptr);

    void OnSystemInfo();
    void OnDetails();

protected:
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgAbout"; }
    std::vector<int> TranslatedControls() const override { return {IDC_DETAILS, IDC_SYSTEM_INFO, 1}; }
};

// "Version " and the version, or "Unknown Version!" when it is empty.
std::string about_version_text(const std::string& version);

// The system information program named by the machine-wide registry: the
// "Path" of "Software\Microsoft\Shared Tools\MSInfo", else "MSInfo32.exe"
// in the "MSInfo" folder of "Software\Microsoft\Shared Tools Location".
// True (with the path) when that file exists.
bool find_msinfo_path(std::string& path);
