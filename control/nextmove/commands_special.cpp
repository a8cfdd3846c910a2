// Commands whose packing is their own: tables of reals as extra buffers,
// texts one character per value, paired outputs and versioned access.
#include <algorithm>
#include <cstring>

#include "control/nextmove/controller.h"
#include "control/nextmove/wire/frame.h"

namespace nextmove {

namespace {
// Simple calls pack words and reals through Send and decode the reply, while tables of reals
// travel as extra buffers of a ControllerRequest passed to Transact. Texts use one 32-bit value
// per character in both directions. Many readers store their outputs even when the call fails;
// those named IfOk leave them alone. The versioned pair tries one command first and falls back to
// another by axis when it is refused.
int16_t low_half(uint32_t value) { return static_cast<int16_t>(value & 0xFFFF); }
// Extends the sign of the low word: 0x0000FFFF becomes -1, and the upper half of the reply is
// ignored.
int32_t widened(uint32_t value) { return low_half(value); }
uint32_t real_bits(float value) { return float_bits(value); }
// A table of reals starts with its count n and holds n + 1 values.
int table_size(const float* table) {
    // The result includes the count itself, so a table starting with 3 gives 4, and null gives 0.
    // The clamp bounds how much is read from a table with a bad count.
    return table ? std::clamp(static_cast<int>(table[0]), 0, kMaxTablePoints) + 1 : 0;
}
}  // namespace

uint16_t CController::AxisWordToReal(uint16_t code, int16_t axis, int16_t word, float* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis), widen(word)}, &reply, 1);
    if (out) *out = bits_float(reply);
    return status;
}

uint16_t CController::AxisWordReal(uint16_t code, int16_t axis, int16_t word, float value) {
    return Send(code, {widen(axis), widen(word), real_bits(value)}, nullptr, 0);
}

uint16_t CController::AxisWordsToReal(uint16_t code, int16_t axis, int16_t w1, int16_t w2, float* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis), widen(w1), widen(w2)}, &reply, 1);
    if (out) *out = bits_float(reply);
    return status;
}

uint16_t CController::AxisWordToWidened(uint16_t code, int16_t axis, int16_t word, int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis), widen(word)}, &reply, 1);
    if (out) *out = widened(reply);
    return status;
}

uint16_t CController::AxisWordsToWidened(uint16_t code, int16_t axis, int16_t w1, int16_t w2, int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {widen(axis), widen(w1), widen(w2)}, &reply, 1);
    if (out) *out = widened(reply);
    return status;
}

uint16_t CController::ReadWidened(uint16_t code, int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {}, &reply, 1);
    if (out) *out = widened(reply);
    return status;
}

// On failure *out keeps its value, so a caller can preset a default.
uint16_t CController::ReadWordIfOk(uint16_t code, int16_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {}, &reply, 1);
    if (status == kOk && out) *out = low_half(reply);
    return status;
}

uint16_t CController::ReadLongIfOk(uint16_t code, int32_t* out) {
    uint32_t reply = 0;
    const uint16_t status = Send(code, {}, &reply, 1);
    if (status == kOk && out) *out = static_cast<int32_t>(reply);
    return status;
}

// Both pointers must be valid; they are written whatever the status.
uint16_t CController::ReadTwoWords(int16_t* first, int16_t* second) {
    uint32_t reply[2] = {};
    const uint16_t status = Send(595, {}, reply, 2);
    *first = low_half(reply[0]);
    *second = low_half(reply[1]);
    return status;
}

uint16_t CController::ReadAxisTwoWords(int16_t axis, int16_t* first, int16_t* second) {
    uint32_t reply[2] = {};
    const uint16_t status = Send(598, {widen(axis)}, reply, 2);
    *first = low_half(reply[0]);
    *second = low_half(reply[1]);
    return status;
}

uint16_t CController::ReadEightWords(int16_t axis, int16_t word, int16_t values[8]) {
    uint32_t reply[8] = {};
    const uint16_t status = Send(601, {widen(axis), widen(word)}, reply, 8);
    // All eight outputs are overwritten even on failure, so values must have room for eight words.
    for (int i = 0; i < 8; ++i) values[i] = low_half(reply[i]);
    return status;
}

// Builds its request by hand because it passes 1 as Transact's second argument, where the table
// commands pass 0.
uint16_t CController::SendAxisFlagged(int16_t axis) {
    const uint32_t transmit[1] = {widen(axis)};
    ControllerRequest request;
    request.code = 446;
    request.transmit_length = 4;
    request.transmit = transmit;
    return Transact(request, 1);
}

// Sends the same thirteen-value block as Go, under its own code and with a long as reply.
uint16_t CController::GoWithResult(int16_t count, const int16_t* axes, int32_t* out) {
    uint32_t transmit[13] = {};
    transmit[0] = widen(count);
    for (int i = 0; i < std::clamp<int16_t>(count, 0, 12); ++i) transmit[1 + i] = widen(axes[i]);
    uint32_t reply = 0;
    const uint16_t status = SendBytes(291, transmit, 13, &reply, 1, false);
    if (out) *out = static_cast<int32_t>(reply);
    return status;
}

namespace {
ControllerRequest table_request(uint16_t code, const uint32_t* transmit, int values) {
    ControllerRequest request;
    request.code = code;
    // Converts a number of 32-bit values to bytes. The request keeps only the pointer, so the
    // caller's array must live until Transact returns.
    request.transmit_length = static_cast<uint16_t>(4 * values);
    request.transmit = transmit;
    return request;
}

void add_extra(ControllerRequest& request, const float* table, int values) {
    // Skipping an absent or empty table leaves no gap, as extra_count moves only when a buffer is
    // stored.
    if (!table || values <= 0) return;
    request.extra[request.extra_count] = table;
    request.extra_words[request.extra_count] = static_cast<uint16_t>(values);
    ++request.extra_count;
}
}  // namespace

uint16_t CController::SendTable(uint16_t code, int16_t axis, int16_t w1, int16_t w2, const float* table) {
    if (!table) return kBadPointer;
    const int n1 = table_size(table);
    // The card is told the full length with the leading count: a table {2, a, b} sends 3 here and
    // three values as the extra buffer.
    const uint32_t transmit[4] = {widen(axis), widen(w1), widen(w2), static_cast<uint32_t>(n1)};
    ControllerRequest request = table_request(code, transmit, 4);
    add_extra(request, table, n1);
    return Transact(request, 0);
}

uint16_t CController::SendTables(int16_t axis, const float* table1, const float* table2) {
    if (!table1) return kBadPointer;
    const int n1 = table_size(table1);
    const uint32_t transmit[1] = {widen(axis)};
    ControllerRequest request = table_request(52, transmit, 1);
    add_extra(request, table1, n1);
    // The second table has no count, so its length is one less than the first's. A negative first
    // value marks it as absent, just as null does.
    if (table2 && table2[0] >= 0.0f) add_extra(request, table2, n1 - 1);
    return Transact(request, 0);
}

uint16_t CController::SendThreeTables(int16_t axis, const float* t1, const float* t2, const float* t3) {
    if (!t1) return kBadPointer;
    const int n1 = table_size(t1);
    const uint32_t transmit[1] = {widen(axis)};
    ControllerRequest request = table_request(393, transmit, 1);
    add_extra(request, t1, n1);
    // t2 and t3 take their length from t1 and must each hold that many points; only t3 can also be
    // left out by a negative first value.
    add_extra(request, t2, n1 - 1);
    if (t3 && t3[0] >= 0.0f) add_extra(request, t3, n1 - 1);
    return Transact(request, 0);
}

// Asks for the length first and then for that many values. If the buffer is null or too small, it
// returns kBadPointer with the table untouched.
uint16_t CController::ReadTable(int16_t axis, int16_t word, float* table, size_t capacity) {
    uint32_t length_reply = 0;
    uint16_t status = Send(457, {widen(axis)}, &length_reply, 1);
    if (status != kOk) return status;
    const size_t length = static_cast<uint16_t>(length_reply);
    if (!table || capacity < length) return kBadPointer;
    std::vector<uint32_t> reply(length);
    status = Send(456, {widen(axis), widen(word)}, reply.data(), static_cast<int>(length));
    for (size_t i = 0; i < length; ++i) table[i] = bits_float(reply[i]);
    return status;
}

uint16_t CController::ReadName(int16_t axis, char* text, size_t capacity) {
    // Nineteen characters and the terminator need 20 bytes, so a smaller buffer is refused before
    // anything is sent.
    if (!text || capacity < 20) return kNotWritable;
    uint32_t reply[20] = {};
    const uint16_t status = Send(507, {widen(axis)}, reply, 20);
    for (int i = 0; i < 19; ++i) text[i] = static_cast<char>(reply[i]);
    text[19] = '\0';
    return status;
}

uint16_t CController::WriteName(int16_t axis, const char* text) {
    uint32_t transmit[20] = {};
    // Longer names are cut at 19 characters, which leaves the last value zero as terminator. The
    // uint8_t cast stops a character above 127 from being sign-extended into the upper bytes.
    for (int i = 0; i < 19 && text[i]; ++i) transmit[i] = static_cast<uint8_t>(text[i]);
    return SendBytes(508, transmit, 20, nullptr, 0, false);
}

// The length follows the text: index 4 with "AB" sends 4, 65, 66, 0. text must not be null, and
// nothing shortens it.
uint16_t CController::SendIndexedText(int16_t index, const char* text, int16_t* out) {
    std::vector<uint32_t> transmit{widen(index)};
    for (const char* c = text; *c; ++c) transmit.push_back(static_cast<uint8_t>(*c));
    transmit.push_back(0);
    uint32_t reply = 0;
    const uint16_t status = SendBytes(411, transmit.data(), static_cast<int>(transmit.size()), &reply, 1, false);
    if (out) *out = low_half(reply);
    return status;
}

uint16_t CController::ReadAxisRecord(int16_t axis, int32_t values[3], char first[16], char second[9]) {
    uint32_t reply[26] = {};
    const uint16_t status = Send(359, {widen(axis)}, reply, 26);
    // The 26 reply values split into 3 longs, 15 characters from value 3 and 8 characters from
    // value 18. The arrays are one longer than their text to hold the terminator.
    for (int i = 0; i < 3; ++i) values[i] = static_cast<int32_t>(reply[i]);
    for (int i = 0; i < 15; ++i) first[i] = static_cast<char>(reply[3 + i]);
    first[15] = '\0';
    for (int i = 0; i < 8; ++i) second[i] = static_cast<char>(reply[18 + i]);
    second[8] = '\0';
    return status;
}

// None of the four pointers may be null, as they are written without a check even when the call
// fails.
uint16_t CController::ReadWordRealRealWord(int16_t* w1, float* r1, float* r2, int16_t* w2) {
    uint32_t reply[4] = {};
    const uint16_t status = Send(499, {}, reply, 4);
    *w1 = low_half(reply[0]);
    *r1 = bits_float(reply[1]);
    *r2 = bits_float(reply[2]);
    *w2 = low_half(reply[3]);
    return status;
}

uint16_t CController::ReadParameterWord(int16_t number, int16_t* value) {
    float real_value = 0.0f;
    const uint16_t status = ReadParameter(number, 0.0f, &real_value);
    // The real is truncated toward zero, so 7.9 gives 7; on failure *value is left alone.
    if (status == kOk) *value = static_cast<int16_t>(real_value);
    return status;
}

uint16_t CController::WriteParameterWord(int16_t number, int16_t value) {
    return WriteParameter(number, static_cast<float>(value), 0.0f);
}

uint16_t CController::ReadAxisParameter(int16_t axis, float* value) {
    // Parameter 61 is chosen per axis, so the axis number goes in as the first real.
    return ReadParameter(61, static_cast<float>(axis), value);
}

uint16_t CController::WriteAxisParameter(int16_t axis, float value) {
    return WriteParameter(61, static_cast<float>(axis), value);
}

uint16_t CController::ReadVersioned(int16_t axis, int32_t* value) {
    uint32_t reply = 0;
    // Any failure of 603, not just an unknown command, leads to the fallback, and only the
    // fallback uses the axis.
    if (Send(603, {0u}, &reply, 1) != kOk) {
        uint32_t older = 0;
        const uint16_t status = Send(292, {widen(axis)}, &older, 1);
        *value = static_cast<int32_t>(older);
        return status;
    }
    float parameter = 0.0f;
    const uint16_t status = ReadParameter(75, 0.0f, &parameter);
    // Parameter 75 supplies the bits from 5 upward: a reply of 0x11 and a parameter of 2 give
    // 0x51. If the parameter cannot be read, *value stays unchanged.
    if (status == kOk) *value = static_cast<int32_t>(reply | (static_cast<uint32_t>(parameter) << 5));
    return status;
}

uint16_t CController::WriteVersioned(int16_t axis, int32_t value) {
    if (Send(604, {0u, static_cast<uint32_t>(value)}, nullptr, 0) != kOk) {
        return Send(293, {widen(axis), static_cast<uint32_t>(value)}, nullptr, 0);
    }
    // Bits 5 to 8 are written again through parameter 75, matching the shift in ReadVersioned:
    // 0x51 sends 2. The mask limits the parameter to 0 to 15, so 600 >> 5 = 18 is sent as 2.
    return WriteParameter(75, 0.0f, static_cast<float>((value >> 5) & 0xF));
}

}  // namespace nextmove
