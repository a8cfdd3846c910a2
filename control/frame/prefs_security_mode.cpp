/*
 * Keeps the page's mode in two flags: admin_ decides whether the table may change, adminPresent_
 * whether the password is still needed.
 */
#include "control/frame/prefs_security_mode.h"

#include "control/services/security/command_access_table.h"

SecurityPageMode::Toggle SecurityPageMode::ToggleCommand(shell::CommandAccessTable& table, unsigned id) {
    if (!admin_) {
        if (refusalShown_) return Toggle::Beep;
        refusalShown_ = true;
        return Toggle::ShowRefusal;
    }
    const int slot = table.Find(id);
    if (slot >= 0) table.SetFlag(slot, table.GetFlag(slot) ? 0 : 1);
    return Toggle::Toggled;
}

bool SecurityPageMode::ChangeMode(const std::function<bool()>& askPassword) {
    if (admin_) {
        admin_ = false;
        adminPresent_ = true;
        return true;
    }
    // An empty askPassword counts as a refusal, and a refusal leaves both flags as they were.
    if (!adminPresent_ && !(askPassword && askPassword())) return false;
    admin_ = adminPresent_ = true;
    return true;
}
