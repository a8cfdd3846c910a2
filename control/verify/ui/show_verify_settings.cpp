#include "control/verify/ui/show_verify_settings.h"

#include "control/verify/ui/verify_setup_sheet.h"
#include "control/verify/ui/verify_view.h"

namespace verify {
namespace {

// The page open when the sheet last closed, per mode, for this run of the
// program.
int& last_page(bool automatic) {
    static int pages[2] = {0, 0};
    return pages[automatic ? 1 : 0];
}

VerifySetupGroups load_groups(const VerifySettingsRequest& r, VerifySession* session) {
    VerifySetupGroups groups;
    groups.settings.Load(r.profilePath, r.axisCount);
    groups.cline.Load(r.profilePath);
    groups.solid.Load(r.profilePath);
    Vec3 runStart{};
    if (session && session->RunStartToolPosition(runStart)) groups.settings.initialToolPos = runStart;
    return groups;
}

void save_groups(const VerifySettingsRequest& r, const VerifySetupGroups& groups) {
    groups.settings.Save(r.profilePath, r.axisCount);
    groups.cline.Save(r.profilePath);
    groups.solid.Save(r.profilePath);
}

// Steps 5 and 6: the window takes the saved settings, keeping its own view
// origin and player type; a change switches the player and replays, none
// lets the stopped replay go on.
void apply_to_window(VerifySession& session, const CDlgVerSetup& sheet) {
    const Vec3 origin = session.Settings().viewOrigin;
    const int type = session.Settings().playerType;
    session.LoadSettings(true);
    VerifySettings& s = session.Settings();
    s.viewOrigin = origin;
    s.playerType = type;
    if (s.stockSize[0] > 0) s.viewScale = s.relativeScale * 2 * origin[1] / s.stockSize[0];
    if (sheet.SheetChanged()) {
        session.SetPlayerType(sheet.Groups().settings.playerType);
        return;
    }
    session.ApplySettingsToPlayer();
    session.ResumeReplay();
}

}  // namespace

bool ShowVerifySettings(const VerifySettingsRequest& r) {
    VerifySession* session = r.view ? r.view->Session() : nullptr;
    if (session) {
        session->StopReplay(true);
        session->SaveSettings();
    }
    CDlgVerSetup sheet(load_groups(r, session), r.automatic ? CDlgVerSetup::kAutomaticFit : CDlgVerSetup::kInteractive,
                       last_page(r.automatic), r.lockedStock, r.context, r.parent);
    if (sheet.DoModal() != QDialog::Accepted) {
        if (session) session->ResumeReplay();
        return false;
    }
    last_page(r.automatic) = sheet.ActivePage();
    save_groups(r, sheet.Groups());
    if (session) apply_to_window(*session, sheet);
    return true;
}

}  // namespace verify
