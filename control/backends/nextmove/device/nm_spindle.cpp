/*
 * Picks the device's spindle kind and drives the plain one. The factory reads "Technology" from
 * the section that nm_spindle_section() names. Initialize readies the card axis, and SetSpeed then
 * sends drive values: signed to card axis 4 in closed loop, or to an analogue output with separate
 * run and direction outputs in open loop. Both work through owner, which the factory does not set,
 * so it must be set before either is called.
 */
#include "control/backends/nextmove/device/nm_spindle.h"

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/backends/nextmove/device/nm_texts.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "platform/log/logger.h"

namespace nextmove {

void CLoopSpindle::ConfigureClosedLoopAxis() {
    owner->CheckResultIfError(owner->Wrapper().SetAxisConfig(kClosedLoopSpindleAxis, 3));
    owner->CheckResultIfError(owner->Wrapper().SetParam324(kClosedLoopSpindleAxis));
}

int CNMSpindle::Initialize(const NMConfig&) {
    if (closedLoop_) {
        ConfigureClosedLoopAxis();
        return 1;
    }
    const ControlContext* ctx = owner->Context();
    // The count doubles as the index behind the linear axes: with 3 axes, numbered 0 to 2, the
    // spindle is axis 3.
    const int axis = ctx ? ctx->axisCount.load() : owner->ConfiguredAxes();
    owner->SetSpindleAxis(axis, owner->CardAxis(axis));
    return 1;
}

int CNMSpindle::SetSpeed(int value, int forward) {
    if (closedLoop_) {
        owner->CheckResultIfError(owner->Wrapper().SetParam322(kClosedLoopSpindleAxis, forward ? value : -value));
        return 1;
    }
    const bool run = value != 0;
    if (owner->IsOutputOn(107) != run) owner->SetOutput(107, run);
    if (owner->IsOutputOn(8) != !forward) owner->SetOutput(8, !forward);
    // The value goes out unsigned, since output 8 carries the direction: 500 in reverse is still
    // sent as 500.
    owner->CheckResultIfError(owner->Wrapper().SetDacOutput(owner->SpindleCardAxis(), value));
    return 1;
}

std::string nm_spindle_section() {
    SettingSectionScope general(DEFAULT_SETTING_SECTION);
    return app_settings().GetSettingString("SpindleType", "Spindle");
}

std::unique_ptr<CSpindle> nm_create_spindle(CNM& device) {
    int technology = 0;
    {
        const std::string section = nm_spindle_section();
        SettingSectionScope spindle(section.c_str());
        technology = app_settings().GetSettingInt("Technology", 0);
    }
    switch (technology) {
    case 0: return std::make_unique<CNMSpindle>(true);
    case 1: return std::make_unique<CXTSpindle>();
    case 2: return std::make_unique<CXT45KSpindle>(false);
    case 3: return std::make_unique<CXT45KSpindle>(true);
    case 4: return std::make_unique<CNMSpindle>(false);
    default:
        shell::show_message(platform::format_printf(kUnknownSpindleText, technology),
                            shell::MB_OK | shell::MB_ICONWARNING);
        // An unknown number still yields a spindle, so the caller gets no null pointer.
        return std::make_unique<CNMSpindle>(false);
    }
}

}  // namespace nextmove
