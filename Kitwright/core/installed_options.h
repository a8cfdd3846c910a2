#pragma once
// The installed-options page's lists and rules without its window: the
// ticked list of installed options (sorted by text) with their plug-in
// dialogs, the removed list, the selection, Remove, Reinstall and Next.
// The page shows `Entries()` and calls these on the technician's actions.

#include <memory>
#include <string>
#include <vector>

#include "Kitwright/core/kitwright_app.h"
#include "Kitwright/option/option_list_item.h"

class QWidget;

namespace kitwright {

using kitoption::OptionListItem;
using ItemPtr = std::unique_ptr<OptionListItem>;

struct OptionEntry {
    std::string text;  // FriendlyName, with "..." when the option has settings
    bool ticked = false;
    ItemPtr item;
};

class InstalledOptions : public kitoption::ITKOptionHost {
public:
    InstalledOptions(CKitwrightApp& app, QWidget* page, kitoption::RECT placement)
        : app_(app), page_(page), placement_(placement) {}
    virtual ~InstalledOptions();

    platform::com::HRESULT GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) override;

    // Builds the lists for the manager's platform unless they are its own
    // (the same platform and the same manager).
    void LoadOptionList(bool show_hidden);
    // The page became active: entries whose option was uninstalled elsewhere
    // move to the removed list and installed removed ones come back.
    void Activate();
    // -1 for none.
    void Select(int index);
    // The tick of the selected entry as drawn: an AlwaysEnabled option keeps it.
    void SetTick(int index, bool ticked);
    void LoadDefaults();
    // After the question; false when the technician said No or nothing is selected.
    bool Remove();
    // The removed records that the reinstall dialog offers for the platform.
    std::vector<OptionListItem*> Reinstallable() const;
    // Each chosen record comes back unless its group is taken.
    void Reinstall(const std::vector<OptionListItem*>& chosen);
    bool CheckGroupConflicts(mivocfg::IMivoOptionObj& option);
    bool ValidateSelection();
    // Next: validation, the machine's keys, each dialog's save and the base
    // file; false keeps the wizard on the page.
    bool Next();

    const std::vector<OptionEntry>& Entries() const { return entries_; }
    const std::vector<ItemPtr>& Removed() const { return removed_; }
    int Selected() const { return selected_; }
    bool RemoveEnabled() const;
    bool ReinstallEnabled() const { return !removed_.empty(); }
    bool DefaultsEnabled() const { return current_ && current_->dialog(); }
    std::string HelpText() const { return help_; }

private:
    void Clear();
    // Takes over the dialog's reference (null for none).
    void AddOptionItem(const OptionPtr& option, kitoption::IOptionDialog* dialog);
    int AddEntry(ItemPtr item, bool with_mark);
    static std::string EntryText(OptionListItem& item, bool with_mark);

    CKitwrightApp& app_;
    QWidget* page_;
    kitoption::RECT placement_;
    std::string platform_;
    OptionMgrPtr manager_;
    bool built_ = false;
    std::vector<OptionEntry> entries_;
    std::vector<ItemPtr> removed_;
    int selected_ = -1;
    OptionListItem* current_ = nullptr;
    std::string help_;
};

}  // namespace kitwright
