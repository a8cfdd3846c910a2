#pragma once
// The Options page's lists and rules without its window: the installable
// options of the active configuration's Machine.mcf with their plug-in
// dialogs, Remove and Reinstall, the check at OK, and the closing steps
// that save the plug-ins, the option flags and the rebuild mark.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kitwright/core/option_access.h"
#include "Kitwright/option/option_list_item.h"

class QWidget;

namespace setup {

using kitoption::OptionListItem;
using kitwright::OptionMgrPtr;

struct ConfigOptionEntry {
    std::string text;  // translated FriendlyName, "..." when it has settings
    bool ticked = false;
    std::unique_ptr<OptionListItem> item;
};

class ConfigOptions : public kitoption::ITKOptionHost {
public:
    using ManagerFactory = std::function<platform::com::HRESULT(OptionMgrPtr*)>;
    explicit ConfigOptions(ManagerFactory makeManager = {});
    virtual ~ConfigOptions();

    platform::com::HRESULT GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) override;

    // Loads the base file and every option; false after the loading message.
    bool Load(const std::string& data_folder, const std::string& base_file, bool show_hidden, QWidget* page,
              kitoption::RECT area);
    void Select(int index);
    void SetTick(int index, bool ticked);
    void LoadDefaults();
    bool Remove();
    void Reinstall(const std::vector<OptionListItem*>& chosen);
    bool CheckGroupConflicts(OptionListItem& item);
    // OK's check: false keeps the sheet open.
    bool Apply();
    // The page became active: the plug-ins follow the unit of lengths.
    void SetActive(int inch);
    void SheetClosing(bool ok) { cancelled_ = !ok; }
    // The closing steps; true when the rebuild mark was written.
    bool Close();

    const std::vector<ConfigOptionEntry>& Entries() const { return entries_; }
    const std::vector<std::unique_ptr<OptionListItem>>& Removed() const { return removed_; }
    std::vector<OptionListItem*> RemovedItems() const;
    int Selected() const { return selected_; }
    bool RemoveEnabled() const;
    bool DefaultsEnabled() const { return current_ && current_->dialog(); }
    const std::string& HelpText() const { return help_; }

private:
    void AddOptionItem(const kitwright::OptionPtr& option, kitoption::IOptionDialog* dialog);
    int AddEntry(std::unique_ptr<OptionListItem> item, bool with_mark, bool ticked);

    ManagerFactory makeManager_;
    OptionMgrPtr manager_;
    std::string baseFile_;
    QWidget* page_ = nullptr;
    kitoption::RECT area_;
    std::vector<ConfigOptionEntry> entries_;
    std::vector<std::unique_ptr<OptionListItem>> removed_;
    int selected_ = -1;
    OptionListItem* current_ = nullptr;
    std::string help_;
    bool cancelled_ = false;
    bool closed_ = false;
};

// The option's FriendlyName through [ApplicationStrings].
std::string translated_name(mivocfg::IMivoOptionObj& option);

}  // namespace setup
