#pragma once
// The options list that both hosts show, without its window: the installed
// options sorted by text with their ticks and plug-in dialogs, the removed
// ones, the selection with its help text, Remove and Reinstall. A host adds
// where its options come from, its texts and messages, and its closing
// steps; its page shows `Entries()` and calls these on the user's actions.

#include <memory>
#include <string>
#include <vector>

#include "Kitwright/option/option_access.h"
#include "Kitwright/option/option_list_item.h"

class QWidget;

namespace kitoption {

using ItemPtr = std::unique_ptr<OptionListItem>;

struct OptionEntry {
    std::string text;  // the option's name, with "..." when it has settings
    bool ticked = false;
    ItemPtr item;
};

class OptionList : public ITKOptionHost {
public:
    struct Rules {
        // The wizard starts every dialog from its defaults; the utility shows
        // the settings the machine has.
        bool load_defaults_on_init = false;
        // Whether a reinstalled entry shows the settings mark.
        bool mark_reinstalled = true;
    };
    explicit OptionList(Rules rules) : rules_(rules) {}
    virtual ~OptionList();

    // -1 for none.
    void Select(int index);
    // The tick of an entry as drawn: an AlwaysEnabled option keeps it.
    void SetTick(int index, bool ticked);
    void LoadDefaults();
    // After the host's question; false when it was answered No or nothing
    // removable is selected.
    bool Remove();
    // Each chosen record comes back, ticked, unless the host refuses it.
    void Reinstall(const std::vector<OptionListItem*>& chosen);

    const std::vector<OptionEntry>& Entries() const { return entries_; }
    const std::vector<ItemPtr>& Removed() const { return removed_; }
    int Selected() const { return selected_; }
    bool RemoveEnabled() const;
    bool ReinstallEnabled() const { return !removed_.empty(); }
    bool DefaultsEnabled() const { return current_ && current_->dialog(); }
    const std::string& HelpText() const { return help_; }

protected:
    // The text of an entry and of its help, as the host shows them.
    virtual std::string NameOf(mivocfg::IMivoOptionObj& option) const = 0;
    virtual std::string HelpOf(mivocfg::IMivoOptionObj& option) const = 0;
    // The host's question before `option` is removed; true for Yes.
    virtual bool ConfirmRemove(mivocfg::IMivoOptionObj& option) = 0;
    // False (after the host's message) when `item` may not come back.
    virtual bool MayReinstall(OptionListItem& item) = 0;

    // Initialises the dialog handed over by the loader (null for none) on
    // `page` and files the option as installed or removed.
    void AddOptionItem(const kitwright::OptionPtr& option, IOptionDialog* dialog, QWidget* page, RECT placement);
    int AddEntry(ItemPtr item, bool with_mark, bool ticked);
    // Drops the entries (and with Clear the removed records too); their
    // dialogs are released.
    void ClearEntries();
    void Clear();
    // Moves entries whose option is no longer installed to the removed list,
    // brings back removed ones that are installed again, and selects the
    // first entry when the selected one left.
    void FollowInstalledFlags();

private:
    Rules rules_;
    std::vector<OptionEntry> entries_;
    std::vector<ItemPtr> removed_;
    int selected_ = -1;
    OptionListItem* current_ = nullptr;
    std::string help_;
};

}  // namespace kitoption
