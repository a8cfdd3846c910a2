#pragma once
// The installed-options page's lists without its window: the shared options
// list over the wizard's option manager, with the platform's options only,
// the wizard's messages, and Next.

#include <string>
#include <vector>

#include "Kitwright/core/kitwright_app.h"
#include "Kitwright/option/option_list.h"

class QWidget;

namespace kitwright {

using kitoption::ItemPtr;
using kitoption::OptionEntry;
using kitoption::OptionListItem;

class InstalledOptions : public kitoption::OptionList {
public:
    InstalledOptions(CKitwrightApp& app, QWidget* page, kitoption::RECT placement)
        : OptionList({.load_defaults_on_init = true, .mark_reinstalled = true}),
          app_(app),
          page_(page),
          placement_(placement) {}

    platform::com::HRESULT GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) override;

    // Builds the lists for the manager's platform unless they are its own
    // (the same platform and the same manager).
    void LoadOptionList(bool show_hidden);
    // The page became active: entries whose option was uninstalled elsewhere
    // move to the removed list and installed removed ones come back.
    void Activate() { FollowInstalledFlags(); }
    // The removed records that the reinstall dialog offers for the platform.
    std::vector<OptionListItem*> Reinstallable() const;
    bool CheckGroupConflicts(mivocfg::IMivoOptionObj& option);
    bool ValidateSelection();
    // Next: validation, the machine's keys, each dialog's save and the base
    // file; false keeps the wizard on the page.
    bool Next();

protected:
    std::string NameOf(mivocfg::IMivoOptionObj& option) const override { return friendly_name(option); }
    std::string HelpOf(mivocfg::IMivoOptionObj& option) const override { return help_text(option); }
    bool ConfirmRemove(mivocfg::IMivoOptionObj& option) override;
    bool MayReinstall(OptionListItem& item) override { return CheckGroupConflicts(item.option()); }

private:
    CKitwrightApp& app_;
    QWidget* page_;
    kitoption::RECT placement_;
    std::string platform_;
    OptionMgrPtr manager_;
    bool built_ = false;
};

}  // namespace kitwright
