/*
 * Binds the changer type names to the classes that implement them. Each registration hands over a
 * factory, so no changer is built here; an object comes into being when its factory is called. The
 * tool change action goes into the kernel services, through which the kernel side can reach it.
 */
#include "control/tooling/tool_changers.h"

#include <memory>

#include "control/kernel/machine/atc.h"
#include "control/kernel/core/kernel_services.h"
#include "control/tooling/atc4_station_lpt.h"
#include "control/tooling/atc4_station_sim.h"
#include "control/tooling/atc_drawbar.h"
#include "control/tooling/atc_networked_kinds.h"
#include "control/tooling/atc_platter.h"
#include "control/tooling/atc_platter_sc.h"
#include "control/tooling/atc_table_kinds.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/atc_xt.h"

void install_tool_changers() {
    // These strings are the values "ATCType" may hold in a machine's settings, so renaming one
    // would leave existing settings without a matching changer.
    atc_register_type("4Station", [] { return std::make_unique<CAtc4StationSim>(); });
    atc_register_type("4StationLPT", [] { return std::make_unique<CAtc4StationLPT>(); });
    atc_register_type("ManualDrawbar", [] { return std::make_unique<CAtcDrawbar>(); });
    atc_register_type("12Tool-PV", [] { return std::make_unique<CAtcPlatterPV>(); });
    atc_register_type("TableMount", [] { return std::make_unique<CAtcTableNM>(); });
    atc_register_type("TableMount-PV", [] { return std::make_unique<CAtcTablePV>(); });
    atc_register_type("TableMount-SC", [] { return std::make_unique<CAtcTableSC>(); });
    atc_register_type("PowerDrawbarSC", [] { return std::make_unique<CAtcDrawbarSC>(); });
    atc_register_type("12Tool-SC", [] { return std::make_unique<CAtcPlatterSC>(); });
    atc_register_type("20StationTurret", [] { return std::make_unique<CNMXTAtc>(); });
    atc_register_type("12StationTurret", [] { return std::make_unique<CNMXT45KAtc>(); });
    atc_register_type("XTSim", [] { return std::make_unique<CAtcXTSim>(); });
    // One handler is shared by the whole program and does not depend on which of the types above
    // is chosen.
    kernel_services().atcToolChangeAction = atc_tool_change_handler;
}
