// Packing of the card's commands: one packer per argument layout and the
// operations whose packing is their own.
#include <algorithm>
#include <cstring>

#include "control/nextmove/controller.h"
#include "control/nextmove/wire/frame.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {
// Each packer turns its arguments into 32-bit values, hands them to Send or SendBytes, and narrows
// or reinterprets the reply for the caller. The lettered packers zero their reply first and store
// it even when the call fails, so callers must check the status before using an output. invoke_key
// picks a lettered packer from a key's layout. Parameter access takes two commands in a row and
// holds the command lock across both.
int16_t low16(uint32_t value) { return static_cast<int16_t>(value & 0xFFFF); }
// Keeps argument lists short: a real fills one 32-bit value, just like a widened word.
uint32_t real(float value) { return float_bits(value); }
}  // namespace

// Only the low 16 bits of the reply count, read as signed, so 0xFFFF gives -1. A null out drops
// the reply.
uint16_t CController::SendA(uint16_t code, int16_t axis, int16_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis)}, &reply, 1);
    if (out) *out = low16(reply);
    return status;
}

// The reply's bits are reinterpreted as a float, not converted from an integer.
uint16_t CController::SendB(uint16_t code, int16_t axis, float* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis)}, &reply, 1);
    if (out) *out = bits_float(reply);
    return status;
}

uint16_t CController::SendC(uint16_t code, int16_t axis, float value) {
    return Send(code, {widen(axis), real(value)}, nullptr, 0);
}

uint16_t CController::SendD(uint16_t code, int16_t axis, int16_t word) {
    return Send(code, {widen(axis), widen(word)}, nullptr, 0);
}

// Keeps all 32 bits of the reply as a signed long, unlike SendJ.
uint16_t CController::SendE(uint16_t code, int16_t axis, int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis)}, &reply, 1);
    if (out) *out = static_cast<int32_t>(reply);
    return status;
}

// The cast keeps the bit pattern, so -1 travels as 0xFFFFFFFF.
uint16_t CController::SendF(uint16_t code, int16_t axis, int32_t value) {
    return Send(code, {widen(axis), static_cast<uint32_t>(value)}, nullptr, 0);
}

uint16_t CController::SendG(uint16_t code, int16_t axis) { return Send(code, {widen(axis)}, nullptr, 0); }

uint16_t CController::SendH(uint16_t code, int32_t value) {
    return Send(code, {static_cast<uint32_t>(value)}, nullptr, 0);
}

uint16_t CController::SendI(uint16_t code, int16_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {}, &reply, 1);
    if (out) *out = low16(reply);
    return status;
}

// The output is a long, but only the low word is used and its sign is extended: a reply of
// 0x0001FFFF gives -1 here and 131071 through SendE.
uint16_t CController::SendJ(uint16_t code, int16_t axis, int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis)}, &reply, 1);
    if (out) *out = low16(reply);
    return status;
}

uint16_t CController::SendK(uint16_t code, int16_t axis, int16_t word, int16_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis), widen(word)}, &reply, 1);
    if (out) *out = low16(reply);
    return status;
}

uint16_t CController::SendL(uint16_t code, int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {}, &reply, 1);
    if (out) *out = static_cast<int32_t>(reply);
    return status;
}

uint16_t CController::SendM(uint16_t code, int16_t axis, int16_t w1, int16_t w2) {
    return Send(code, {widen(axis), widen(w1), widen(w2)}, nullptr, 0);
}

uint16_t CController::SendN(uint16_t code, float* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {}, &reply, 1);
    if (out) *out = bits_float(reply);
    return status;
}

uint16_t CController::SendO(uint16_t code, float value) { return Send(code, {real(value)}, nullptr, 0); }

uint16_t CController::SendP(uint16_t code, int16_t axis, int16_t word, int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis), widen(word)}, &reply, 1);
    if (out) *out = static_cast<int32_t>(reply);
    return status;
}

uint16_t CController::SendQ(uint16_t code) { return Send(code, {}, nullptr, 0); }

uint16_t CController::SendR(uint16_t code, int16_t axis, int16_t word, int32_t value) {
    return Send(code, {widen(axis), widen(word), static_cast<uint32_t>(value)}, nullptr, 0);
}

uint16_t CController::SendS(uint16_t code, int16_t axis, int16_t w1, int16_t w2, int16_t w3) {
    return Send(code, {widen(axis), widen(w1), widen(w2), widen(w3)}, nullptr, 0);
}

// Carries the same two values as SendC but goes through SendBytes with its last argument true, as
// MoveArc and MoveMulti do. Keep the two layouts apart.
uint16_t CController::SendT(uint16_t code, int16_t axis, float value) {
    const uint32_t transmit[2] = {widen(axis), real(value)};
    return SendBytes(code, transmit, 2, nullptr, 0, true);
}

uint16_t CController::SendU(uint16_t code, int16_t axis, int16_t w1, int16_t w2, float value) {
    return Send(code, {widen(axis), widen(w1), widen(w2), real(value)}, nullptr, 0);
}

uint16_t CController::SendV(uint16_t code, int16_t axis, int16_t w1, int16_t w2, int16_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis), widen(w1), widen(w2)}, &reply, 1);
    if (out) *out = low16(reply);
    return status;
}

// There is no separate axis argument; w must point to five readable words, and all of them are
// sent.
uint16_t CController::SendW(uint16_t code, const int16_t w[5], int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(w[0]), widen(w[1]), widen(w[2]), widen(w[3]), widen(w[4])}, &reply, 1);
    if (out) *out = static_cast<int32_t>(reply);
    return status;
}

uint16_t CController::SendX(uint16_t code, const int16_t w[5], int32_t value) {
    return Send(code, {widen(w[0]), widen(w[1]), widen(w[2]), widen(w[3]), widen(w[4]), static_cast<uint32_t>(value)},
                nullptr, 0);
}

// ---- special packings ----

uint16_t CController::MoveArc(int16_t axis1, int16_t axis2, float centre1, float centre2, float angle) {
    // The order is fixed: both axes, both centre coordinates, then the angle, one 32-bit value
    // each.
    const uint32_t transmit[5] = {widen(axis1), widen(axis2), real(centre1), real(centre2), real(angle)};
    return SendBytes(69, transmit, 5, nullptr, 0, true);
}

uint16_t CController::ReadSystemBlock(int32_t block[26]) {
    uint32_t reply[26] = {};
    const uint16_t status = Send(15, {}, reply, 26);
    // All 26 values are copied whatever the status, so the caller's previous block is overwritten
    // even after a failed read.
    std::memcpy(block, reply, sizeof(reply));
    return status;
}

uint16_t CController::WriteSystemBlock(const int32_t block[26]) {
    uint32_t transmit[26];
    std::memcpy(transmit, block, sizeof(transmit));
    // The length passed to SendBytes counts 32-bit values, not bytes: 26 values make 104 bytes.
    return SendBytes(16, transmit, 26, nullptr, 0, false);
}

uint16_t CController::Go(int16_t count, const int16_t* axes) {
    // Always the count and twelve axis slots: 52 bytes.
    uint32_t transmit[13] = {};
    // The clamp keeps the loop inside both the twelve slots and the caller's array; a negative
    // count copies no axes. Slots beyond the count stay zero.
    const int16_t used = std::clamp<int16_t>(count, 0, 12);
    transmit[0] = widen(count);
    for (int i = 0; i < used; ++i) transmit[1 + i] = widen(axes[i]);
    return SendBytes(168, transmit, 13, nullptr, 0, false);
}

uint16_t CController::MoveMulti(uint16_t code, int16_t count, const int16_t* axes, const float* values) {
    // The count and up to twelve (axis, real) pairs in a 100-byte block.
    uint32_t transmit[25] = {};
    const int16_t used = std::clamp<int16_t>(count, 0, 12);
    transmit[0] = widen(used);
    for (int i = 0; i < used; ++i) {
        // Pairs start after the count: pair 0 fills values 1 and 2, pair 1 fills 3 and 4, and pair
        // 11 ends at 24, the last value of the block.
        transmit[1 + 2 * i] = widen(axes[i]);
        transmit[2 + 2 * i] = real(values[i]);
    }
    return SendBytes(code, transmit, 25, nullptr, 0, true);
}

uint16_t CController::WriteCanOutputs(int16_t bus, int16_t node, int16_t word, int32_t value) {
    return Send(357, {widen(bus), widen(node), widen(word), static_cast<uint32_t>(value)}, nullptr, 0);
}

// table1 starts with its point count n and holds n + 1 values; table2 is optional and has n values
// with no count of its own. With table1[0] = 3 the extra buffers hold 4 and 3 values. A count
// outside 0 to kMaxTablePoints is refused here, whereas table_size clamps it.
uint16_t CController::SetParam317(int16_t axis, const float* table1, const float* table2) {
    if (table1 == nullptr) return kBadPointer;
    const int n = static_cast<int>(table1[0]);
    if (n < 0 || n > kMaxTablePoints) return kBadPointer;
    // The third value tells the card whether a second table follows, so it has to agree with
    // extra_count below.
    const uint32_t transmit[3] = {widen(axis), static_cast<uint32_t>(n + 1), table2 ? 1u : 0u};
    ControllerRequest request;
    request.code = 317;
    // This length is in bytes: three 32-bit values.
    request.transmit_length = 12;
    request.transmit = transmit;
    request.extra_count = table2 ? 2 : 1;
    request.extra[0] = table1;
    request.extra_words[0] = static_cast<uint16_t>(n + 1);
    if (table2) {
        request.extra[1] = table2;
        request.extra_words[1] = static_cast<uint16_t>(n);
    }
    return Transact(request, 0);
}

// Any nonzero argument is sent as 1.
uint16_t CController::EnableEvent13(int16_t on) { return Send(272, {on ? 1u : 0u}, nullptr, 0); }

// Parameter access: code 501 names the parameter, code 500 collects the
// answer while the card reports itself busy (92), all under the command lock.
namespace {
// Repeats ask until it returns something other than kCardBusy, be it success or an error, and
// passes that status on. ask runs at least once, and a card that stays busy for kHardwareWaitMs
// ends in kTimeout.
uint16_t collect_parameter(CController& controller, uint32_t* reply, const std::function<uint16_t()>& ask) {
    const uint32_t start = controller.GetTimeMs();
    for (;;) {
        const uint16_t status = ask();
        if (status != kCardBusy) return status;
        if (controller.GetTimeMs() - start >= kHardwareWaitMs) {
            platform::log_message(platform::LOG_ERROR, "NextMove: parameter answer still busy after 5000 ms");
            return kTimeout;
        }
        platform::sleep_ms(1);
    }
}
}  // namespace

uint16_t CController::ReadParameter(int16_t number, float first, float* value) {
    // The lock spans both commands. Otherwise another thread could name a different parameter
    // between 501 and 500, and this call would collect the wrong answer.
    CommandLockScope lock(sync());
    // The second value gives the direction, 1 for a read and 0 for a write. A read has no value to
    // pass, so the last real is zero.
    uint16_t status = Send(501, {widen(number), 1u, real(first), real(0.0f)}, nullptr, 0);
    if (status != kOk) return status;
    uint32_t reply = 0;
    status = collect_parameter(*this, &reply, [&] { return Send(500, {}, &reply, 1); });
    // Reached only once 501 was accepted: if naming the parameter fails, *value keeps its old
    // content, but a failed collection still overwrites it.
    if (value) *value = bits_float(reply);
    return status;
}

uint16_t CController::WriteParameter(int16_t number, float first, float value) {
    CommandLockScope lock(sync());
    uint16_t status = Send(501, {widen(number), 0u, real(first), real(value)}, nullptr, 0);
    if (status != kOk) return status;
    uint32_t reply = 0;
    // A write collects an answer too, because its outcome arrives with code 500; the reply value
    // itself is dropped.
    return collect_parameter(*this, &reply, [&] { return Send(500, {}, &reply, 1); });
}

// ---- calls by key ----

uint16_t invoke_key(CController& c, const CommandKey& key, const KeyArguments& in, KeyResults& out) {
    const uint16_t code = key.code;
    const int16_t a = in.axis;
    const int16_t* w = in.words;
    // At most one field of out is written, and the others keep what the caller put there. Layouts
    // H, I, L, N, O, Q, W and X ignore in.axis. The slot is not consulted, and a Special key sends
    // nothing and returns kUnsupported.
    switch (key.layout) {
    case Layout::A: return c.SendA(code, a, &out.word);
    case Layout::B: return c.SendB(code, a, &out.real);
    case Layout::C: return c.SendC(code, a, in.real);
    case Layout::D: return c.SendD(code, a, w[0]);
    case Layout::E: return c.SendE(code, a, &out.long_value);
    case Layout::F: return c.SendF(code, a, in.long_value);
    case Layout::G: return c.SendG(code, a);
    case Layout::H: return c.SendH(code, in.long_value);
    case Layout::I: return c.SendI(code, &out.word);
    case Layout::J: return c.SendJ(code, a, &out.long_value);
    case Layout::K: return c.SendK(code, a, w[0], &out.word);
    case Layout::L: return c.SendL(code, &out.long_value);
    case Layout::M: return c.SendM(code, a, w[0], w[1]);
    case Layout::N: return c.SendN(code, &out.real);
    case Layout::O: return c.SendO(code, in.real);
    case Layout::P: return c.SendP(code, a, w[0], &out.long_value);
    case Layout::Q: return c.SendQ(code);
    case Layout::R: return c.SendR(code, a, w[0], in.long_value);
    case Layout::S: return c.SendS(code, a, w[0], w[1], w[2]);
    case Layout::T: return c.SendT(code, a, in.real);
    case Layout::U: return c.SendU(code, a, w[0], w[1], in.real);
    case Layout::V: return c.SendV(code, a, w[0], w[1], &out.word);
    case Layout::W: return c.SendW(code, w, &out.long_value);
    case Layout::X: return c.SendX(code, w, in.long_value);
    case Layout::Special: break;
    }
    return kUnsupported;
}

}  // namespace nextmove
