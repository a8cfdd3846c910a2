/*
 * Carries out the multi-step operations behind the system items and keeps summary registers in
 * step with the image. ResetController is an ordered sequence: leave the emergency stop, reset the
 * channel, mark the controller ready, enable it, then restore spindle and axis states.
 * QueryIdentity and QueryFirmware read registers and store the text in the image. LoadPlcProgram
 * starts from the current image values, lays a data file over them and waits for the loader. The
 * two flag functions compare with masks held in the Broker, so a register is written only when its
 * mask changes.
 */
#include "Lib/Nolvex/items/system_steps.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/channel_actions.h"
#include "Lib/Nolvex/items/channel_control.h"
#include "Lib/Nolvex/items/register_items.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/plc/plc_operands.h"
#include "Lib/Nolvex/stream/comm_thread.h"
#include "Lib/Nolvex/stream/tracking.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

// The identity code's own alphabet: no 0/O or 1/I to misread.
constexpr char kIdentityAlphabet[] = "23456789ACDEFHKM";

// Reduces any nonzero value to 1, so that shifting it by an axis number sets exactly one bit.
uint8_t flag(uint8_t v) { return v ? 1 : 0; }

// Each word gives four characters, lowest byte first: 0x00004241 starts the text with "AB". A zero
// byte ends the text early for whoever reads it as a C string.
void text_from_registers(const int32_t words[2], char out[9]) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(static_cast<uint32_t>(words[i / 4]) >> (8 * (i % 4)));
    out[8] = 0;
}

// The inverse of text_from_registers for one word. It needs four characters from first on; the
// casts through uint8_t keep a negative char from spreading its sign into the higher bytes.
int32_t word_of(const std::string& code, int first) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(code[first + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

}  // namespace

std::string identity_code(uint32_t number) {
    std::string code(8, '\0');
    // The test on i lets number 0 still give one symbol, "2". For 0x1F the result is "M3" followed
    // by six zero bytes, so the string's size stays 8.
    for (int i = 0; i < 8 && (number != 0 || i == 0); ++i) {
        code[i] = kIdentityAlphabet[number & 0x0F];
        number >>= 4;
    }
    return code;
}

std::string plc_data_file(const std::string& path) {
    // Only the position of the dot is checked, not the extension, so "prog.txt" also maps to
    // "prog.dtc". An empty result tells LoadPlcProgram that there is no data file to look for.
    if (path.size() <= 4 || path[path.size() - 4] != '.') return {};
    return path.substr(0, path.size() - 3) + "dtc";
}

bool SyncControllerEnable(Broker& b) {
    if (b.image->enableSelect) {
        const bool done = b.write_register(0, 0, 0);
        // In this branch a failed write still counts as success while the link is connected; the
        // branch below needs the write itself to succeed.
        return done || load_shared(b.image->connected);
    }
    const bool done = b.write_register(0, 0, 1);
    if (done) b.link->hold1.store(true);
    return done;
}

void ResetAxisStates(Broker& b) {
    // The communication thread moves the same states on every status.
    for (NCAxisRecord& axis : b.image->axes) exchange_shared(axis.motionState, 4, 2);
}

void SyncWorkOffsetFlags(Broker& b, int axis, int set) {
    const NCSharedMemory& m = *b.image;
    uint32_t mask = b.savedOffsetsMask;
    // The sixth axis (5) has no bit and leaves the mask as it is. Set 2 with axis 1 is bit 11.
    // Values within 1e-7 of zero count as empty.
    if (set >= 0 && set <= 5 && axis >= 0 && axis < 5) {
        const uint32_t bit = 1u << (5 * set + axis);
        mask = std::fabs(m.workOffsets[set][axis]) > 1e-7 ? mask | bit : mask & ~bit;
    } else if (set == 6) {
        // All five axes share bit 31, so it is worked out from the whole shift whatever axis was
        // passed; one axis going to zero must not clear it while another holds a value.
        bool any = false;
        for (int k = 0; k < 5; ++k) any = any || std::fabs(m.workShift[k]) > 1e-7;
        mask = any ? mask | 0x80000000u : mask & 0x7FFFFFFFu;
    }
    if (mask != b.savedOffsetsMask) {
        b.savedOffsetsMask = mask;
        b.write_register(8, 59, static_cast<int32_t>(mask));
    }
}

namespace {

// The items of a tool record that count as data, in item order.
double tool_item(const NCToolRecord& t, int item) {
    switch (item) {
    case 0: return t.item0Value;
    case 1: return t.group;
    case 2: return t.xGeometry;
    case 3: return t.xWear;
    case 4: return t.lifeLimit1;
    case 5: return t.lifeLimit2;
    case 6: return t.lifeMode;
    case 7: return t.toolNumber;
    case 8: return t.radiusGeometry;
    case 9: return t.radiusWear;
    case 10: return t.item10Value;
    case 11: return t.lifeUsed1;
    case 12: return t.lifeUsed2;
    case 13: return t.zGeometry;
    case 14: return t.zWear;
    default: return t.tipDirection;
    }
}

}  // namespace

void SyncToolDataFlags(Broker& b, int tool, int item) {
    // The tool is a slot counted from 0, while the tool items count from 1 and pass t - 1. The
    // range check also keeps the shift below within 32 bits.
    if (b.startUp || tool < 0 || tool >= kToolRecords) return;
    const NCToolRecord& t = b.image->tools[tool];
    bool any = false;
    // All sixteen items are looked at, because the tool's bit may be cleared only when the last of
    // them has become zero.
    for (int i = 0; i < 16; ++i) any = any || tool_item(t, i) != 0;
    const uint32_t toolMask = any ? b.toolMask | (1u << tool) : b.toolMask & ~(1u << tool);
    if (toolMask != b.toolMask) {
        b.toolMask = toolMask;
        b.write_register(8, 99, static_cast<int32_t>(toolMask));
    }
    // Item 15, the tip direction, has no flag bit here: tip_direction keeps it in the upper half
    // of the same word.
    if (item < 0 || item > 14) return;
    uint32_t& words = b.toolWords[static_cast<size_t>(tool)];
    const uint32_t bit = 1u << item;
    const uint32_t next = tool_item(t, item) != 0 ? words | bit : words & ~bit;
    if (next != words) {
        words = next;
        // This is the register that tool_register gives for item 15 of the tool: slot 0 is tool 1,
        // 16 + 184 + 15 = 215. Writing the whole word therefore carries the tip direction along
        // with the flags.
        b.write_register(8, 215 + 16 * tool, static_cast<int32_t>(next));
    }
}

int FindToolByNumber(const Broker& b, int32_t number) {
    for (int t = 0; t < kToolRecords; ++t) {
        if (b.image->tools[t].toolNumber == number) return t;
    }
    return 0;
}

namespace {

// A reset under feed hold would leave the feed override at 0 for every later
// move; the feed-hold item releases the hold and restores the override.
void release_feed_hold(Broker& b) {
    if (!load_shared(b.image->channels[0].feedHold)) return;
    uint8_t off = 0;
    FeedHoldItem(b, {NC_OP_WRITE, NC_CLASS_CHANNEL, 32, 0, 0}, &off);
}

// A spindle in positioning mode goes back to positioning once the drives are
// on again, as it is at the open.
void restore_spindle_positioning(Broker& b) {
    if (load_shared(b.image->channels[0].spindleMode) != 2) return;
    uint8_t positioning = 3;
    SpindleStateItem(b, {NC_OP_WRITE, NC_CLASS_CHANNEL, 98, 0, 0}, &positioning);
}

}  // namespace

int32_t ResetController(Broker& b) {
    NCSharedMemory& m = *b.image;
    if (load_shared(m.eStop)) {
        b.write_register(0, 0, 1);
        platform::sleep_ms(10);
        int32_t mode = 0;
        // Mode 4 read back after the pause means the stop still holds, and the reset ends there. A
        // failed read ends it only if the link is gone; otherwise the reset goes on.
        if (!b.read_register(0, 0, mode)) {
            if (!load_shared(m.connected)) {
                store_shared(m.resetPending, 0);
                return NC_ERR_LINK;
            }
        } else if (mode == 4) {
            store_shared(m.resetPending, 0);
            store_shared(m.eStop, 0);
            return NC_ERR_ESTOP;
        }
    }
    ResetChannel(b);
    release_feed_hold(b);
    b.bridge.connect(b.connected());
    bool ok = b.write_register(0, 61, 1);
    if (ok)
        store_shared(m.controllerReady, 1);
    else if (!load_shared(m.connected))
        return NC_ERR_LINK;
    ok = SyncControllerEnable(b);
    // Clearing ok here is not a failure. With the PLC enabled and its command byte 1 nonzero, it
    // skips the write to 0/1 and the steps that follow an enable, and the connected link then lets
    // the reset continue below.
    if (ok && load_shared(m.plcEnabled) && b.plc && plc::load_byte(b.plc->data.commands[1]) != 0)
        ok = false;
    else if (ok)
        ok = b.write_register(0, 1, 1);
    if (ok) {
        restore_spindle_positioning(b);
        ResetAxisStates(b);
        b.bridge.connect(b.connected());
        if (wait_for_sequence_zero(b) != 0) return NC_ERR_LINK;
        b.link->hold1.store(true);
        b.link->hold2.store(true);
    } else if (!load_shared(m.connected)) {
        return NC_ERR_LINK;
    }
    // The 5 goes to the PLC's command byte 30 when the PLC is enabled, otherwise straight to
    // M-code slot 0; build_initial_plc_image pairs the same two places.
    if (load_shared(m.plcEnabled) && b.plc)
        plc::store_byte(b.plc->data.commands[30], 5);
    else
        store_shared(m.channels[0].mCodeSlots[0], 5);
    resend_output_header(b);
    store_shared(m.resetPending, 0);
    b.link->tappingStep.store(0);
    return 0;
}

int32_t QueryIdentity(Broker& b) {
    char* text = b.image->controllerIdentity;
    // Cleared first, so a failed register read leaves an empty text although the function returns
    // 0.
    std::memset(text, 0, sizeof b.image->controllerIdentity);
    int32_t words[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!b.read_register(8, 91 + i, words[i])) return 0;
    }
    char first[9], second[9];
    text_from_registers(words, first);
    // Two zero words mean that no second half has been stored yet, so one is drawn and written to
    // 8/93 and 8/94, where later queries look for it.
    if (words[2] == 0 && words[3] == 0) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::minstd_rand random(
            static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
        // One draw of this generator stays below 2^31, so two draws supply 16 bits each to cover
        // all 32.
        const uint32_t number = (random() & 0xFFFF) * 65536u + (random() & 0xFFFF);
        const std::string code = identity_code(number);
        b.write_register(8, 93, word_of(code, 0));
        b.write_register(8, 94, word_of(code, 4));
        std::memcpy(second, code.data(), 8);
        second[8] = 0;
    } else {
        text_from_registers(words + 2, second);
    }
    std::string identity = first;
    if (!identity.empty()) identity += "-";
    identity += second;
    // 17 is the longest identity: eight characters, the dash and eight more.
    store_text(b.image->controllerIdentity, identity.substr(0, 17));
    return 0;
}

std::string identity_text(const int32_t words[4]) {
    char first[9], second[9];
    text_from_registers(words, first);
    text_from_registers(words + 2, second);
    const std::string head = first;
    return head.empty() ? std::string(second) : head + "-" + second;
}

int32_t QueryFirmware(Broker& b) {
    NCSharedMemory& m = *b.image;
    int32_t value = 0;
    // With the link still up, a failed read returns 0 and leaves the text, input mask and refill
    // threshold as they were.
    if (!b.read_register(0, 60, value)) {
        if (!load_shared(m.connected)) {
            m.firmwareVersion[0] = '0';
            return NC_ERR_LINK;
        }
        return 0;
    }
    store_text(m.firmwareVersion, std::to_string(value));
    const std::string_view text = text_of(m.firmwareVersion);
    b.link->inputMask.store(firmware_above(text, "30000000") ? 0xFF : 0x1F);
    // Both ends of the range count: 30100751 to 98000000 gives 18, anything else 11. The
    // controller and the refill threshold get the same number. Firmware 30100750 thus has input
    // mask 0xFF but 11 blocks.
    const int32_t blocks = !firmware_below(text, "30100751") && !firmware_above(text, "98000000") ? 18 : 11;
    b.write_register(0, 0xFFF4, blocks);
    b.link->refillThreshold.store(blocks);
    return 0;
}

void build_initial_plc_image(const Broker& b, PlcDataImage& d) {
    // The image must start at zero, because command bytes 50, 51 and 79 are built up by OR.
    d = PlcDataImage{};
    const NCSharedMemory& m = *b.image;
    const NCChannelRecord& c = m.channels[0];
    d.status[13] = static_cast<uint8_t>(FindToolByNumber(b, c.toolNumber));
    d.status[14] = c.toolNumber;
    // Emergency stop starts at bit 0, the wheel switch is bit 2, the step code bits 3 and 4, the
    // axis from bit 5 up. Axis 2, step code 3, wheel on and no stop give 64 + 24 + 4 = 92.
    d.commands[0] = static_cast<uint8_t>(m.handWheelAxis * 32 + m.handWheelStep * 8 + m.handWheelOn * 4 + m.eStop);
    d.commands[8] = m.plcCommand8Copy;
    d.commands[9] = m.enableSelect;
    d.commands[12] = c.currentTool;
    d.commands[14] = c.toolNumber;
    d.commands[15] = static_cast<uint8_t>(c.jogFeedSelect * 32 + c.resumeAfterSkip * 16 + c.feedHold * 8 +
                                          c.optionalStop * 4 + c.optionalBlockSkip * 2 + c.dryRun);
    d.commands[16] = static_cast<uint8_t>(c.tBypass * 4 + c.sBypass * 2 + c.mBypass);
    d.commands[17] = c.feedOverride;
    d.commands[18] = c.rapidOverride;
    d.commands[19] = c.spindleOverride;
    // Spindle states 3 and above are all passed as 16; lower ones go through unchanged.
    d.commands[20] = c.spindleState >= 3 ? 16 : c.spindleState;
    // Lowest byte first: 258 parts fill bytes 25 to 28 with 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) d.commands[25 + i] = static_cast<uint8_t>(c.partsCount >> (8 * i));
    d.commands[29] = static_cast<uint8_t>(c.bank3Register61 * 2 + c.inclinedAxisOn);
    d.commands[30] = c.mCodeSlots[0];
    d.commands[49] = c.jogOverride;
    for (int k = 0; k < 4; ++k) {
        d.commands[50] |= static_cast<uint8_t>(flag(m.axes[k].item44Value) << k);
        d.commands[51] |= static_cast<uint8_t>(flag(m.axes[k].driveEnabled) << k);
        d.commands[79] |= static_cast<uint8_t>(flag(m.axes[k].handWheelOn) << k);
    }
    // The loop covers axes 0 to 3; the axis at index 5 adds its drive bit separately, and index 4
    // has none.
    d.commands[51] |= static_cast<uint8_t>(flag(m.axes[5].driveEnabled) << 5);
}

int32_t LoadPlcProgram(Broker& b, const char* path) {
    if (!b.plc || !path) return 0;
    auto initial = std::make_unique<PlcDataImage>();
    build_initial_plc_image(b, *initial);
    const std::string data = plc_data_file(path);
    if (!data.empty()) {
        std::ifstream file(data, std::ios::binary);
        // The file lies over the values just built. A shorter file replaces only the leading
        // bytes, and a missing one leaves them all.
        if (file) file.read(reinterpret_cast<char*>(initial->data), sizeof initial->data);
    }
    if (load_plc_program(b.plc, path, *initial) != 1) return 0;
    // The scan thread completes the load within a turn or two; it is not
    // waited for without end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kControllerWaitMs);
    // State 1 means the load is still pending. After the deadline a connected link still yields 0,
    // so the return value alone does not prove that the program was loaded.
    while (load_shared(b.plc->state) == 1) {
        if (std::chrono::steady_clock::now() > deadline) {
            platform::log_printf(platform::LOG_WARNING, "The PLC program '%s' did not load within %u ms", path,
                                 kControllerWaitMs);
            return load_shared(b.image->connected) ? 0 : NC_ERR_LINK;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

}  // namespace nolvex
