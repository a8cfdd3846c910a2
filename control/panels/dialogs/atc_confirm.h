#pragma once
// The guard before commands whose result depends on knowing the tool in the
// spindle: with an automatic tool changer whose stations the operator never
// confirmed, the operator must agree first.

struct ControlContext;

inline constexpr unsigned IDS_ATC_UNCONFIGURED = 2143;

// The edition's own warning (the lathe calls its changer a turret); the
// mill's 2143 until then.
void use_changer_warning(unsigned id, const char* text);

// True when no automatic changer is active, its stations are confirmed, or
// the operator answers Yes (No is the default).
bool confirm_atc_unconfigured(ControlContext* ctx);
