/*
 * Holds one settings object, created on first use, whose callbacks are optional: without them the
 * controller comes from ctl_get_context and status text is dropped.
 */
#include "control/editor/nc_environment.h"

#include "control/kernel/machine/ctl_functions.h"

NCDocEnvironment& nc_doc_environment() {
    static NCDocEnvironment environment;
    return environment;
}

ControlContext* nc_context() {
    const NCDocEnvironment& env = nc_doc_environment();
    return env.context ? env.context() : ctl_get_context();
}

void nc_status_text(const std::string& text) {
    const NCDocEnvironment& env = nc_doc_environment();
    if (env.statusText) env.statusText(text);
}
