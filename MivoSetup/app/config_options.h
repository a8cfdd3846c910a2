#pragma once
// The Options page's lists without its window: the shared options list over
// the installable options of the active configuration's Machine.mcf, with
// translated texts, the check at OK, and the closing steps that save the
// plug-ins, the option flags and the rebuild mark.

#include <functional>
#include <string>
#include <vector>

#include "Kitwright/option/option_access.h"
#include "Kitwright/option/option_list.h"

class QWidget;

namespace setup {

using kitoption::OptionListItem;
using kitwright::OptionMgrPtr;
using ConfigOptionEntry = kitoption::OptionEntry;

class ConfigOptions : public kitoption::OptionList {
public:
    using ManagerFactory = std::function<platform::com::HRESULT(OptionMgrPtr*)>;
    explicit ConfigOptions(ManagerFactory makeManager = {});
    // The dialogs go before the manager they were made from.
    ~ConfigOptions() override { Clear(); }

    platform::com::HRESULT GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) override;

    // Loads the base file and every option; false after the loading message.
    bool Load(const std::string& data_folder, const std::string& base_file, bool show_hidden, QWidget* page,
              kitoption::RECT area);
    bool CheckGroupConflicts(OptionListItem& item);
    // OK's check: false keeps the sheet open.
    bool Apply();
    // The page became active: the plug-ins follow the unit of lengths.
    void SetActive(int inch);
    void SheetClosing(bool ok) { cancelled_ = !ok; }
    // The closing steps; true when the rebuild mark was written.
    bool Close();

    std::vector<OptionListItem*> RemovedItems() const;

protected:
    std::string NameOf(mivocfg::IMivoOptionObj& option) const override;
    std::string HelpOf(mivocfg::IMivoOptionObj& option) const override;
    bool ConfirmRemove(mivocfg::IMivoOptionObj& option) override;
    bool MayReinstall(OptionListItem& item) override { return CheckGroupConflicts(item); }

private:
    ManagerFactory makeManager_;
    OptionMgrPtr manager_;
    std::string baseFile_;
    bool cancelled_ = false;
    bool closed_ = false;
};

// The option's FriendlyName through [ApplicationStrings].
std::string translated_name(mivocfg::IMivoOptionObj& option);

}  // namespace setup
