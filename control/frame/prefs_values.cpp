/*
 * Takes a snapshot of the program's settings, and hands an edited snapshot back to a sink one
 * group at a time. When applying, only the software overrides and the current folder are compared
 * with the opening values; the other groups are sent whether they changed or not, the Control
 * page's only if controlPage is set. The remaining functions convert between log masks, tick boxes
 * and the "~" texts of the level table.
 */
#include "control/frame/prefs_values.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "platform/files/files.h"

namespace {
// Set, Zero Position acts without asking.
}  // namespace

// Index i here is index i of LogTicks, so both conversions depend on this order. The bits do not
// ascend with it.
const std::array<LogLevelEntry, kLogLevelCount> kLogLevelEntries = {{
    {35000, "Verbose~LogDesc: Verbose~", 0x10000},
    {35001, "Warning~LogDesc: Warning~", 0x20000},
    {35002, "Error~LogDesc: Error~", 0x40000},
    {35003, "Debug~LogDesc: Debug~", 0x200000},
    {35004, "Debug Warning~LogDesc: Debug Warning~", 0x100000},
    {35005, "Debug Error~LogDesc: Debug Error~", 0x80000},
    {35006, "Sieg API~LocDesc: Sieg API~", 0x400000},
}};

PrefsValues read_preferences(const PrefsSources& sources) {
    PrefsValues values;
    if (const ControlContext* ctx = sources.ctx) {
        // Loaded once, so that the running test and both rapid settings come from the same moment.
        const uint32_t run = ctx->runFlags.load();
        values.controlPage = (run & RUN_RUNNING) == 0;
        values.rapidOverride = (run & RUN_RAPID_OVERRIDE) ? 1 : 0;
        values.safeRapid = (run & RUN_RAPID_Z_SAFE) ? 1 : 0;
        values.softOverrides = (ctx->state.load() & STATE_SOFT_OVERRIDES_OFF) ? 0 : 1;
        values.confirmZero = (ctx->optionFlags.load() & OPTION_NO_ZERO_CONFIRM) ? 0 : 1;
    } else {
        // The page's other fields keep their defaults, and false here makes apply_preferences
        // leave the controller's flags alone.
        values.controlPage = false;
    }
    if (sources.prefs) values.editor = *sources.prefs;
    values.colorEditor = sources.colorEditor;
    if (sources.colors) values.colors = *sources.colors;
    if (sources.access) {
        values.access.CopyFrom(*sources.access);
        values.adminMode = sources.access->GetAllowAll();
    }
    values.faultMask = sources.faultMask;
    values.logMask = sources.logMask;
    return values;
}

void apply_preferences(const PrefsValues& edited, const PrefsValues& current, uint32_t runFlags, PrefsSink& sink) {
    if (edited.controlPage) {
        // Only the two rapid bits are rebuilt; the others go back as they came in. For example,
        // 0x200001 with rapidOverride 0 and safeRapid 1 becomes 0x40001.
        uint32_t flags = runFlags & ~(RUN_RAPID_OVERRIDE | RUN_RAPID_Z_SAFE);
        if (edited.rapidOverride) flags |= RUN_RAPID_OVERRIDE;
        if (edited.safeRapid) flags |= RUN_RAPID_Z_SAFE;
        sink.ReplaceRunFlags(flags);
        if ((edited.softOverrides != 0) != (current.softOverrides != 0)) {
            sink.SetSoftOverridesOff(edited.softOverrides == 0);
            sink.WriteEnableSoftwareOverrides(edited.softOverrides ? 1 : 0);
        }
    }
    sink.SetEditor(edited.editor, edited.colorEditor, edited.colors);
    // Sent only on a change, so that pressing OK for some other setting does not move the current
    // folder.
    if (edited.editor.defaultDir != current.editor.defaultDir) sink.SetCurrentFolder(edited.editor.defaultDir);
    sink.SetAccess(edited.access, edited.adminMode, edited.editor.initialMode);
    sink.SetBackupFolder(backup_folder_with_separator(edited.editor.autoSaveDir));
    sink.SetOptionNoZeroConfirm(edited.confirmZero == 0);
    sink.SetMasks(edited.faultMask, edited.logMask);
    sink.NotifyWindows();
}

std::string log_level_name(const char* text) {
    const std::string all(text);
    // Without a "~" find returns npos, and the whole text is the name.
    return all.substr(0, all.find('~'));
}

std::string log_level_description(const char* text) {
    const std::string all(text);
    const size_t first = all.find('~');
    if (first == std::string::npos) return {};
    const size_t second = all.find('~', first + 1);
    // In "Error~LogDesc: Error~" the marks are at 5 and 20, so 14 characters from position 6 are
    // taken: "LogDesc: Error". Without a second mark the rest of the text is taken.
    return all.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

LogTicks log_ticks_from_mask(uint32_t mask) {
    LogTicks ticks{};
    // A mask of 0x60000 ticks indexes 1 and 2, Warning and Error.
    for (int i = 0; i < kLogLevelCount; ++i)
        ticks[static_cast<size_t>(i)] = (mask & kLogLevelEntries[static_cast<size_t>(i)].bit) != 0;
    return ticks;
}

uint32_t log_mask_from_ticks(const LogTicks& ticks) {
    uint32_t mask = 0;
    for (int i = 0; i < kLogLevelCount; ++i)
        if (ticks[static_cast<size_t>(i)]) mask |= kLogLevelEntries[static_cast<size_t>(i)].bit;
    return mask;
}

std::string backup_folder_with_separator(const std::string& folder) {
    // An empty choice stays empty: "/" would send backups to the root.
    return folder.empty() ? folder : platform::add_trailing_separator(folder);
}
