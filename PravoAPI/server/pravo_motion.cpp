// CPravo: buffered motion, backlash, homing and the tool-changer axis.

#include <algorithm>
#include <cmath>

#include "PravoAPI/server/pravo_object.h"
#include "PravoAPI/server/pravo_values.h"

namespace pravo {

using namespace pravo03;
using platform::com::S_OK;

namespace {

// The lowest axes of `axes`, up to the highest set bit (at most eight).
template <class F>
void forEachAxis(std::uint32_t axes, F&& f) {
    // Stops once no set bits remain: a mask of 5 tries n = 0, 1, 2 and calls f for 0 and 2. The
    // bound of eight keeps n inside the eight-slot arrays, so higher mask bits are ignored.
    for (std::uint32_t n = 0; n < 8 && (axes >> n) != 0; ++n) {
        if ((axes >> n) & 1) f(n);
    }
}

}  // namespace

// With axes = 5 and a two-element array whose first element is 1.5, the slots become 1.5, 0, 0 and
// so on: element 1 is never looked at, and element 2 is absent. Because unselected elements are
// skipped, a non-numeric one there does no harm.
ComResult slotsFromVariant(const Variant& value, std::uint32_t axes, double* slots) {
    // Filled before any check, so the caller's array is fully set even when an error is returned.
    std::fill(slots, slots + 8, 0.0);
    const auto* items = value.deref().get_if<platform::com::VariantArray>();
    if (!items) return kE_INVALIDARG;
    ComResult hr = S_OK;
    forEachAxis(axes, [&](std::uint32_t n) {
        // forEachAxis cannot be left early, so after the first bad element the remaining calls
        // fall through here and keep the error.
        if (hr != S_OK || n >= items->size()) return;  // an element not there stays 0.0
        double converted = 0.0;
        if (platform::com::failed((*items)[n].to(converted))) {
            hr = kE_INVALIDARG;
            return;
        }
        slots[n] = converted;
    });
    return hr;
}

ComResult CPravo::bufferLinear(std::uint32_t CmdID, std::uint32_t Axes, double Feedrate, std::int32_t Mode,
                               const Variant& Position) {
    double slots[8];
    // Conversion comes before the connection check in bufferLinearX, so a malformed array gives
    // E_INVALIDARG even with no card.
    if (const ComResult hr = slotsFromVariant(Position, Axes, slots); hr != S_OK) return hr;
    return bufferLinearX(CmdID, Axes, Feedrate, Mode, slots);
}

ComResult CPravo::bufferLinearX(std::uint32_t CmdID, std::uint32_t Axes, double Feedrate, std::int32_t Mode,
                                const double* Position) {
    // send would also notice a missing card, but checking first makes that error win over a bad
    // number.
    if (!device()) return kNotConnected;
    // NaN and infinities never reach the engine: it would read them as the
    // ends of the step range. Positions too far to count are the engine's to
    // refuse, as only it knows the axes' steps per unit.
    bool finite = std::isfinite(Feedrate);
    // Only selected axes are tested. The caller may leave anything in the other positions.
    forEachAxis(Axes, [&](std::uint32_t n) { finite = finite && std::isfinite(Position[n]); });
    if (!finite) return kE_INVALIDARG;
    Block b = block(STEP_CMD_BUFFER_LINEAR, CmdID, Axes);
    // Positions have fixed places by axis number: axis 0 at bytes 12-19, axis 7 at bytes 68-75.
    // The feedrate follows at 76 and the mode in word 21, bytes 84-87, which makes 88 bytes.
    forEachAxis(Axes, [&](std::uint32_t n) { b.set_real(12 + 8 * n, Position[n]); });
    b.set_real(76, Feedrate);
    b.set_word(21, static_cast<std::uint32_t>(Mode));
    return send(b, 88, false);
}

ComResult CPravo::setBacklash(std::uint32_t Axes, const Variant& Dist, const Variant& Feed) {
    double dist[8];
    double feed[8];
    if (const ComResult hr = slotsFromVariant(Dist, Axes, dist); hr != S_OK) return hr;
    // Both arrays are converted before anything is sent, so a bad Feed cannot leave the distances
    // half applied.
    if (const ComResult hr = slotsFromVariant(Feed, Axes, feed); hr != S_OK) return hr;
    return setBacklashX(Axes, dist, feed);
}

// Two tables of eight doubles follow the mask: distances at bytes 8-71, feeds at 72-135. Axis 2,
// for example, uses bytes 24 and 88.
ComResult CPravo::setBacklashX(std::uint32_t Axes, const double* Dist, const double* Feed) {
    if (!device()) return kNotConnected;
    Block b = block(STEP_CMD_SET_BACKLASH, Axes);
    forEachAxis(Axes, [&](std::uint32_t n) {
        b.set_real(8 + 8 * n, Dist[n]);
        b.set_real(72 + 8 * n, Feed[n]);
    });
    return send(b, 136, false);
}

// On failure the mask is zero and both arrays are untouched. On success only slots of axes named
// in the returned mask are written, so the caller must read the mask first.
ComResult CPravo::getBacklash(std::uint32_t* Axes, double* Dist, double* Feed) {
    *Axes = 0;
    Block b = block(STEP_CMD_GET_BACKLASH);
    const ComResult hr = send(b, 136, true);
    if (hr != S_OK) return hr;
    *Axes = b.word(1);
    forEachAxis(*Axes, [&](std::uint32_t n) {
        Dist[n] = b.real(8 + 8 * n);
        Feed[n] = b.real(72 + 8 * n);
    });
    return hr;
}

ComResult CPravo::bufferHomeAxis(std::uint32_t CmdID, std::int32_t Axis) {
    // The command id takes word 1, which pushes the axis to word 2. configureAxisHoming has no id
    // and puts its axis in word 1.
    Block b = block(STEP_CMD_BUFFER_HOME_AXIS, CmdID, static_cast<std::uint32_t>(Axis));
    return send(b, 12, false);
}

ComResult CPravo::configureAxisHoming(std::int32_t Which, double FeedIn1, double FeedIn2, double FeedOut,
                                      double RetractDist, VARIANT_BOOL bHomeNegDir) {
    Block b = block(STEP_CMD_CONFIGURE_AXIS_HOMING, static_cast<std::uint32_t>(Which));
    b.set_real(8, FeedIn1);
    b.set_real(16, FeedIn2);
    b.set_real(24, FeedOut);
    b.set_real(32, RetractDist);
    // The flag is a single byte after the four doubles at 8-39. The length of 44 rounds the block
    // up to a whole word.
    b.bytes[40] = bHomeNegDir ? 1 : 0;
    return send(b, 44, false);
}

ComResult CPravo::get_AxesHomed(std::uint32_t* pVal) { return getWord1(STEP_CMD_GET_AXES_HOMED_MASK, pVal, 0); }

// Sends a complete mask, whereas setAxesHomed sends a selection of axes together with one state
// for them.
ComResult CPravo::put_AxesHomed(std::uint32_t newVal) {
    Block b = block(STEP_CMD_SET_AXES_HOMED_MASK, newVal);
    return send(b, 8, false);
}

ComResult CPravo::setAxesHomed(std::uint32_t Axes, VARIANT_BOOL Homed) {
    Block b = block(STEP_CMD_SET_AXES_HOMED, Axes, flagWord(Homed));
    return send(b, 12, false);
}

// The shared word is an axis number for assignATCAxis and a command id for the two buffered
// tool-changer moves.
ComResult CPravo::sendWordAndReal(std::uint32_t code, std::uint32_t word, double value) {
    Block b = block(code, word);
    b.set_real(8, value);
    return send(b, 16, false);
}

ComResult CPravo::assignATCAxis(std::int32_t nAxis, double rEncoderSPU) {
    return sendWordAndReal(STEP_CMD_ASSIGN_ATC_AXIS, static_cast<std::uint32_t>(nAxis), rEncoderSPU);
}

ComResult CPravo::assignATCAxis2(std::int32_t nAxis, double rEncoderSPU, std::int32_t eHomeInput,
                                 std::int32_t dwFlags) {
    Block b = block(STEP_CMD_ASSIGN_ATC_AXIS2, static_cast<std::uint32_t>(nAxis));
    b.set_real(8, rEncoderSPU);
    // Words 4 and 5 are bytes 16-23, directly behind the double. Up to there the layout matches
    // assignATCAxis.
    b.set_word(4, static_cast<std::uint32_t>(eHomeInput));
    b.set_word(5, static_cast<std::uint32_t>(dwFlags));
    return send(b, 24, false);
}

ComResult CPravo::get_ATCEnabled(VARIANT_BOOL* pVal) {
    std::uint32_t value = 0;
    // The local starts at zero and getWord1 stores zero on failure, so the flag reads as false
    // whenever the call fails.
    const ComResult hr = getWord1(STEP_CMD_GET_ATC_ENABLED, &value, 0);
    *pVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

ComResult CPravo::put_ATCEnabled(VARIANT_BOOL newVal) {
    Block b = block(STEP_CMD_SET_ATC_ENABLED, flagWord(newVal));
    return send(b, 8, false);
}

ComResult CPravo::bufferATCRelative(std::uint32_t CmdID, double rPos) {
    // The finite check applies only with a card present. Otherwise send gets to report
    // kNotConnected, the same order of errors as in bufferLinearX.
    if (device() && !std::isfinite(rPos)) return kE_INVALIDARG;
    return sendWordAndReal(STEP_CMD_BUFFER_ATC_RELATIVE, CmdID, rPos);
}

ComResult CPravo::bufferATCAbsolute(std::uint32_t CmdID, double rPos) {
    if (device() && !std::isfinite(rPos)) return kE_INVALIDARG;
    return sendWordAndReal(STEP_CMD_BUFFER_ATC_ABSOLUTE, CmdID, rPos);
}

ComResult CPravo::getATCPosition(double* Pos) {
    *Pos = 0.0;
    Block b = block(STEP_CMD_GET_ATC_POSITION);
    const ComResult hr = send(b, 12, true);
    // The position follows the code word directly, at bytes 4-11, not at byte 8 as in
    // getAxisPosition.
    if (hr == S_OK) *Pos = b.real(4);
    return hr;
}

ComResult CPravo::bufferATCHome(std::uint32_t CmdID) {
    Block b = block(STEP_CMD_BUFFER_ATC_HOME, CmdID);
    return send(b, 8, false);
}

ComResult CPravo::resetATCHomed() {
    Block b = block(STEP_CMD_RESET_ATC_HOMED);
    // The code word alone is the whole command, hence four bytes.
    return send(b, 4, false);
}

ComResult CPravo::get_MicroSteps(std::int32_t* pVal) {
    std::uint32_t value = 0;
    const ComResult hr = getWord1(STEP_CMD_GET_MICRO_STEPS, &value, 0);
    *pVal = static_cast<std::int32_t>(value);
    return hr;
}

ComResult CPravo::put_MicroSteps(std::int32_t newVal) {
    // The signed value keeps its bit pattern through the cast, and get_MicroSteps casts it back
    // the same way.
    Block b = block(STEP_CMD_SET_MICRO_STEPS, static_cast<std::uint32_t>(newVal));
    return send(b, 8, false);
}

}  // namespace pravo
