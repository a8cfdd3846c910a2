/*
 * Drives a platter that has no positioning axis: motor outputs turn it and swing it in or out, and
 * sensor inputs tell where it is. RotateTo() and SetPlatterIn() just switch outputs on and return.
 * TrackInputs(), hooked into the device's input pass, counts the positions going by and switches
 * the outputs off on arrival. Initialize() installs that hook and an abort that stops the motors,
 * and the destructor takes both out again.
 */
#include "control/tooling/atc_platter_sc.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_networked_kinds.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_texts.h"
#include "platform/profile/profile.h"

namespace {

constexpr double kHolderFeedDefault = 20.0;
using atc_io::kDrawbar;
using atc_io::kSpindleTurning;

// The operations table holds plain function pointers, so the changer has to be found again through
// the context. If it is no longer this kind, the abort simply answers 1.
int platter_abort(ControlContext* ctx) {
    auto* platter = ctx ? dynamic_cast<CAtcPlatterSC*>(ctx->toolChanger) : nullptr;
    return platter ? platter->Abort(ctx) : 1;
}

}  // namespace

CAtcPlatterSC::CAtcPlatterSC() : CAtcPlatterPV(kHolderFeedDefault) {}

// The input hook captures this object, so it must not outlive it.
CAtcPlatterSC::~CAtcPlatterSC() { RemoveHooks(); }

// Hides the base class's Link() rather than overriding it, as that one is not virtual. Base
// methods that are not replaced here still ask for the stepper link.
NetworkedChangerLink* CAtcPlatterSC::Link() const { return sc_changer_link(ctx_); }

bool CAtcPlatterSC::InputOn(int input) const {
    NetworkedChangerLink* link = Link();
    if (link) return link->IsInputOn(input);
    return ctx_ && ctl_input_on(ctx_, input);
}

bool CAtcPlatterSC::OutputOn(int output) const {
    NetworkedChangerLink* link = Link();
    if (link) return link->IsOutputOn(output);
    return ctx_ && ctx_->outputs.Test(output);
}

void CAtcPlatterSC::SetOutput(int output, bool on) {
    if (NetworkedChangerLink* link = Link())
        link->SetOutput(output, on);
    else if (ctx_)
        ctx_->outputs.Set(output, on);
}

int CAtcPlatterSC::Initialize() {
    if (!active) return 1;
    if (!LoadSettings()) {
        atc_message(IDS_ATC_NOT_ENABLED);
        return 0;
    }
    // The base Initialize() is not called, since it would install the other sequence and set up a
    // stepper axis.
    sequenceGenerator = atc_platter_sc_sequence;
    InstallHooks(Link());
    return 1;
}

// The tracker goes into the device's input pass in front of what was there;
// the abort switches the platter off before the back-end's own abort.
void CAtcPlatterSC::InstallHooks(NetworkedChangerLink* link) {
    // Hooking twice would save the tracker as its own predecessor, and it would then call itself
    // without end. The check on abortTable_ below prevents the same for the abort.
    if (link && !hookedLink_) {
        NetworkedChangerLink::InputHook tracker = [this] {
            TrackInputs();
            if (savedHook_) savedHook_();
        };
        savedHook_ = link->ReplaceInputHook(std::move(tracker));
        hookedLink_ = link;
    }
    if (ctx_ && !abortTable_) {
        ControllerOps* ops = ctl_writable_ops(ctx_);
        savedAbort_ = ops->ops_abort;
        ops->ops_abort = platter_abort;
        abortTable_ = ops;
    }
}

// The device may have gone before the changer (its link then went with it).
void CAtcPlatterSC::RemoveHooks() {
    // The remembered pointer is compared with the current link before it is used, because the
    // device may already be gone.
    if (hookedLink_ && networked_changer_link() == hookedLink_) hookedLink_->ReplaceInputHook(savedHook_);
    hookedLink_ = nullptr;
    // The old abort goes back just if the context still owns the same table and the entry is still
    // ours; a function installed later by someone else stays.
    if (abortTable_ && ctx_ && ctx_->ownOps.get() == abortTable_ && abortTable_->ops_abort == platter_abort)
        abortTable_->ops_abort = savedAbort_;
    abortTable_ = nullptr;
}

int CAtcPlatterSC::Abort(ControlContext* ctx) {
    // All four motor outputs go off first, so the platter is told to stop whatever the back-end's
    // abort then does.
    for (int output : {OUT_REVERSE, OUT_FORWARD, OUT_IN, OUT_OUT}) SetOutput(output, false);
    return savedAbort_ ? savedAbort_(ctx) : 1;
}

int CAtcPlatterSC::IsSpindleTurning() { return ctx_ && ctl_input_on(ctx_, kSpindleTurning) ? 1 : 0; }

int CAtcPlatterSC::IsDrawbarOpen() { return ctx_ && ctx_->outputs.Test(kDrawbar) ? 1 : 0; }

int CAtcPlatterSC::SetDrawbar(int open) {
    sc_switch_drawbar(ctx_, open);
    return 1;
}

int CAtcPlatterSC::OnEndRun(ControlContext* ctx) {
    // A run that ends between two positions leaves the count doubtful, so the next turn has to
    // find home first.
    if (!InputOn(IN_IN_POSITION)) positionKnown_ = 0;
    return CATC::OnEndRun(ctx);
}

int CAtcPlatterSC::OnPersist(ControlContext* ctx, int save) {
    if (save && active && !PersistExtra(GetConfigFile(), 1)) return 0;
    return CATC::OnPersist(ctx, save);
}

int CAtcPlatterSC::CheckClear() {
    std::string text;
    if (IsDrawbarOpen()) text = "The Draw Bar must be Closed";
    // Joins the complaints into one sentence, such as "The Draw Bar must be Closed and the Platter
    // must be In", so the operator sees them in one box.
    const auto add = [&](const char* part) {
        text += text.empty() ? std::string("The") + part : std::string(" and the") + part;
    };
    if (!InputOn(IN_IS_IN)) add(" Platter must be In");
    if (!InputOn(IN_IN_POSITION)) add(" Platter must be at a valid tool position");
    if (text.empty()) return 0;
    kernel_services().messageBox(kernel_services().translate(text), false);
    return 1;
}

void CAtcPlatterSC::SetPlatterIn(bool in) {
    // The opposite direction goes off first so that both are not switched on together.
    // TrackInputs() ends the movement when the matching end sensor comes on.
    SetOutput(in ? OUT_OUT : OUT_IN, false);
    SetOutput(in ? OUT_IN : OUT_OUT, true);
}

void CAtcPlatterSC::RotateTo(int holder) {
    const int count = Holders();
    if (holder < 0 || holder >= count) return;
    const bool known = PositionKnown();
    const int current = CurrentHolder();
    if (known && holder == current) return;
    // With an unknown position the target is stored negated until home has been passed. It is
    // stored before the motor starts, so the tracker compares with the new target.
    targetHolder_ = known ? holder : -holder;
    // Takes the shorter way round. With 12 holders, from 10 to 1 is (12 + 1 - 10) % 12 = 3 steps,
    // at most 6, so forward; from 1 to 10 is 9, so reverse. A tie goes forward.
    const bool forward = (count + holder - current) % count <= count / 2;
    SetOutput(forward ? OUT_REVERSE : OUT_FORWARD, false);
    SetOutput(forward ? OUT_FORWARD : OUT_REVERSE, true);
}

bool CAtcPlatterSC::AtTarget() const { return PositionKnown() && CurrentHolder() == TargetHolder(); }

void CAtcPlatterSC::TrackInputs() {
    const bool inPosition = InputOn(IN_IN_POSITION), isIn = InputOn(IN_IS_IN), isOut = InputOn(IN_IS_OUT);
    // Acts when the position sensor comes on, not while it stays on, so a holder resting there is
    // counted once.
    if (inPosition && !wasInPosition_) {
        const int count = Holders();
        // Home fixes the count at holder 0 and turns a negated target back into a real one, so a
        // search can now end at its holder.
        if (InputOn(IN_HOME)) {
            positionKnown_ = 1;
            targetHolder_ = std::abs(targetHolder_.load());
            currentHolder_ = 0;
        } else if (OutputOn(OUT_FORWARD)) {
            // The direction being driven decides the count, wrapping at the ends: with 12 holders,
            // forward from 11 gives 0 and reverse from 0 gives 11.
            currentHolder_ = (currentHolder_.load() + 1) % count;
        } else if (OutputOn(OUT_REVERSE)) {
            currentHolder_ = (currentHolder_.load() + count - 1) % count;
        } else {
            // A position reached with neither motor output on has no known direction, so the count
            // can't be trusted until home is seen again.
            positionKnown_ = 0;
        }
        // While the position is unknown this stays false, and the platter keeps turning past
        // holders until it meets home.
        if (AtTarget()) {
            SetOutput(OUT_FORWARD, false);
            SetOutput(OUT_REVERSE, false);
        }
    }
    if (isIn && !wasIn_)
        SetOutput(OUT_IN, false);
    else if (isOut && !wasOut_)
        SetOutput(OUT_OUT, false);
    // Kept for the next pass, which finds the changes by comparing with these values.
    wasInPosition_ = inPosition;
    wasIn_ = isIn;
    wasOut_ = isOut;
}

// Takes effect at once through z and is also written to the entry that LoadSettings() reads, so
// the height survives a restart.
void CAtcPlatterSC::SetLowerZ(double value) {
    z = value;
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    platform::write_private_profile_string("Settings", "Z", text, GetConfigFile());
}
