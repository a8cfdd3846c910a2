// The emulated control's alarms: the machine's state turned into the alarm
// list, the dated alarm history and the switch to the MESSAGE screen.

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"

namespace emul {
namespace {

// The order here is the order in the alarm list. The history gets its entries inserted at the
// front, so there alarms raised together stand in reverse.
constexpr struct {
    int bit;
    const char* text;
} kAlarmTexts[] = {
    {kAlarmNotReferenced, "Reference Machine !"},
    {kAlarmEStop, "Unable to continue until the E-Stop is released !"},
    {kAlarmShield, "Unable to continue until the Shield is closed !"},
};

enum : unsigned { IDS_NEGATIVE = 2036, IDS_POSITIVE = 2037, IDS_SOFTWARE = 2038, IDS_LIMIT_HIT = 2039 };

void add_limit_strings() {
    // The static initializer runs once, at the first limit alarm, so later calls add nothing.
    static const bool added = [] {
        shell::add_res_strings({{IDS_NEGATIVE, "Negative "},
                                {IDS_POSITIVE, "Positive "},
                                {IDS_SOFTWARE, " Software"},
                                {IDS_LIMIT_HIT, " Limit Hit - Move away from limit."}});
        return true;
    }();
    (void)added;
}

// Collects the alarm bits and packs the limit details into limitWord: bits 0 and up for the axes
// at a limit, from bit 4 those at the negative end, from bit 8 those at a software limit. With
// limitMask 2, negLimitMask 2 and softLimitMask 0 the word is 2 + 32 = 34. The shield alarm is
// held back while its override state is set.
int alarm_bits(const ControlContext& ctx, int& limitWord) {
    int bits = 0;
    if (!ctx.HasRunFlags(RUN_HOMED)) bits |= kAlarmNotReferenced;
    const uint32_t status = ctx.interlocks.load();
    if ((status & 2) && !(ctx.state.load() & STATE_INTERLOCK1_OVERRIDE)) bits |= kAlarmShield;
    if (status & 1) bits |= kAlarmEStop;
    const int m = ctx.limitMask.load();
    limitWord = 0;
    if (m) {
        limitWord = m | ((m & ctx.negLimitMask.load()) << 4) | ((m & ctx.softLimitMask.load()) << 8);
        bits |= m & 7;
    }
    return bits;
}

}  // namespace

// Returns true when it has set the screen again, false when nothing changed or there is no
// context. The poll comes first so that the bits come from the current machine state.
bool CEmulDoc::CheckAlarms() {
    if (!m_pContext) return false;
    ctl_poll(m_pContext);
    int limitWord = 0;
    const int bits = alarm_bits(*m_pContext, limitWord);
    if (bits == m_nAlarmBits) {
        // With the alarms unchanged, the one thing left to notice is the end of homing: once the
        // run has stopped, the mode goes to JOG, and clearing the flag makes this happen once.
        if (m_bHoming && !m_pContext->HasRunFlags(RUN_RUNNING)) {
            m_bHoming = 0;
            SetScreen(m_nScreen, MODE_JOG, true);
            return true;
        }
        return false;
    }
    m_alarms.clear();
    // Brings the history to its fixed size; the resize after the inserts cuts it back, so the
    // oldest entries drop off the end.
    m_alarmHistory.resize(kAlarmHistorySize);
    const std::string stamp = shell::format_date_time(true) + " - ";
    // Logs only alarms that were not set before: if the shield opens while the E-Stop is still
    // pressed, only the shield is logged. This needs the old m_nAlarmBits, so the new bits are
    // stored afterwards.
    for (const auto& alarm : kAlarmTexts)
        if ((bits & alarm.bit) && !(m_nAlarmBits & alarm.bit))
            m_alarmHistory.insert(m_alarmHistory.begin(), stamp + alarm.text);
    m_nAlarmBits = bits;
    if (bits) {
        for (const auto& alarm : kAlarmTexts)
            if (bits & alarm.bit) m_alarms.push_back(alarm.text);
        if (limitWord) AddLimitAlarms(limitWord, stamp);
    }
    m_alarmHistory.resize(kAlarmHistorySize);
    // Also taken when the last alarm clears while MESSAGE is showing, so the screen is set again
    // with the empty list.
    if (!m_alarms.empty() || m_nScreen == SCREEN_MESSAGE) SetScreen(SCREEN_MESSAGE, m_nMode, true);
    return true;
}

void CEmulDoc::AddLimitAlarms(int limitWord, const std::string& stamp) {
    add_limit_strings();
    const std::string negative = shell::load_res_string(IDS_NEGATIVE);
    const std::string positive = shell::load_res_string(IDS_POSITIVE);
    const std::string software = shell::load_res_string(IDS_SOFTWARE);
    const std::string hit = shell::load_res_string(IDS_LIMIT_HIT);
    // For limitWord 546 (2 + 32 + 512) only axis 1 is at a limit, negative and software. If its
    // letter is Y, the text is "Negative Y Software Limit Hit - Move away from limit."
    for (int axis = 0; axis < 3; ++axis) {
        if (!(limitWord & (1 << axis))) continue;
        std::string text = (limitWord & (1 << (4 + axis))) ? negative : positive;
        text += m_pContext->axisLetters[axis];
        if (limitWord & (1 << (8 + axis))) text += software;
        text += hit;
        m_alarms.push_back(text);
        if (!(m_nLimitBits & (1 << axis))) m_alarmHistory.insert(m_alarmHistory.begin(), stamp + text);
    }
    m_nLimitBits = limitWord;
}

}  // namespace emul
