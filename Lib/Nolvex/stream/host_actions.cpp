// What the broker does at a block that needs the host or the PLC: tapping,
// cycle steps, skip and dwell, then T, S and M functions, one request at a
// time; streaming goes on once nothing is pending.
#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/plc/plc_operands.h"
#include "Lib/Nolvex/stream/stream_dialect.h"
#include "Lib/Nolvex/stream/tool_life.h"
#include "Lib/Nolvex/stream/tracking.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

constexpr int32_t kSisterSearch = 32767;
constexpr uint16_t kHandledMark = 0xFF00;

// The host poll serves a request under the state it finds with it: the
// state is set before the request is raised.
void request(Broker& b, uint8_t kind, int32_t code) {
    NCChannelRecord& c = channel_of(b);
    store_shared(c.requestCode, code);
    store_shared(c.requestKind, kind);
}

bool electronic_tag(const Broker& b) { return b.image->protocolTag[0] == 'E'; }

}  // namespace

// A worn tool gives way to the first other tool of its group with life
// left. Only records 1-32 exist: any other offset number keeps its slot and
// its T.
void choose_sister(Broker& b, ChannelLink& l, int32_t& slot, int32_t& tool) {
    const NCSharedMemory& m = *b.image;
    if (slot < 1 || slot > kToolRecords) return;
    const NCToolRecord& worn = m.tools[slot - 1];
    const ToolLife life = life_of(m, worn);
    if (life.limit <= 0 || life.remaining() > 0) {
        tool = worn.toolNumber;
        return;
    }
    if (worn.group > 0) {
        for (int i = 0; i < kToolRecords; ++i) {
            const NCToolRecord& other = m.tools[i];
            const ToolLife sister = life_of(m, other);
            if (i != slot - 1 && other.group == worn.group && sister.limit > 0 && sister.remaining() > 0) {
                slot = i + 1;
                tool = other.toolNumber;
                return;
            }
        }
    }
    l.toolLifeWarning.store(true);
    tool = worn.toolNumber;
}

namespace {

bool tool_function(Broker& b, ChannelLink& l, BlockRingEntry& e) {
    if (e.toolNumber < 1 || e.toolNumber > kSisterSearch || channel_of(b).tBypass) return false;
    int32_t slot = 0, tool = 0;
    resolve_tool_request(b, l, e, slot, tool);
    set_channel_state(b, l, kChannelWaiting);
    if (b.plc) {
        plc::store_byte(b.plc->data.status[13], static_cast<uint8_t>(slot));
        plc::store_byte(b.plc->data.status[14], static_cast<uint8_t>(tool));
    }
    if (!electronic_tag(b)) store_shared(channel_of(b).requestCode, tool);
    store_shared(channel_of(b).requestKind, kRequestT);
    e.toolNumber = static_cast<int16_t>(static_cast<uint16_t>(e.toolNumber) | 0x8000);
    return true;
}

// A spindle value is handled once: it is negated when taken.
void spindle_function(Broker& b, ChannelLink& l, BlockRingEntry& e) {
    if (e.spindle <= 0) return;
    NCChannelRecord& c = channel_of(b);
    if (firmware_below(text_of(b.image->firmwareVersion), "30000000") && !c.sBypass) {
        set_channel_state(b, l, kChannelWaiting);
        request(b, kRequestS, static_cast<int32_t>(e.spindle * 1000));
        e.spindle = -e.spindle;
        return;
    }
    if (e.group[turning::kOneShot] != 92) store_shared(c.spindleSpeed, e.spindle);
    e.spindle = -e.spindle;
}

void end_of_program(Broker& b, ChannelLink& l, uint16_t code) {
    NCChannelRecord& c = channel_of(b);
    store_shared(c.programmedFeed, 0);
    set_channel_state(b, l, kChannelStopped);
    if (!c.mBypass)
        request(b, kRequestM, code);
    else if (code != 2)
        store_shared(b.image->resetPending, 1);
}

// The first unhandled M code of the block, if any, raises its request.
void m_functions(Broker& b, ChannelLink& l, BlockRingEntry& e) {
    NCChannelRecord& c = channel_of(b);
    for (int16_t& slot : e.mCode) {
        const uint16_t code = static_cast<uint16_t>(slot);
        if (code >= 255) continue;
        slot = static_cast<int16_t>(code | kHandledMark);
        if (code == 29) {
            l.tappingStep.store(2);
            set_channel_state(b, l, kChannelWaiting);
            request(b, kRequestM, 29);
            return;
        }
        if (code == 2 || code == 20 || code == 30) {
            end_of_program(b, l, code);
            return;
        }
        if (code == 1 && !c.optionalStop) continue;
        if (!c.mBypass) {
            set_channel_state(b, l, kChannelWaiting);
            request(b, kRequestM, code);
            return;
        }
    }
}

bool has_g80(const BlockRingEntry& e) { return std::strstr(text_of(e.blockText).data(), "G80") != nullptr; }

// Actions that take more than one cycle: true while one is started or awaited.
bool step_actions(Broker& b, ChannelLink& l, BlockRingEntry& e) {
    const int cycle = e.group[turning::kCycle];
    const int shot = e.group[turning::kOneShot];
    const int32_t step = l.actionStep.load();
    if (l.tappingStep.load() == 2 && cycle != 74 && cycle != 84 && (cycle != 80 || has_g80(e))) {
        set_channel_state(b, l, kChannelWaiting);
        l.tappingStep.store(3);
    }
    if (cycle == 131 && step == 0) {
        l.actionStep.store(1);
        set_channel_state(b, l, kChannelWaiting);
    } else if (cycle == 130 && step % 2 == 0 && step < 3) {
        l.actionStep.store(3);
        set_channel_state(b, l, kChannelWaiting);
    } else if (shot == 31 && e.block.byte69 < 0x80 && step % 2 == 0 && step < 5) {
        if (l.controllerMode.load() == 10) {
            store_shared(channel_of(b).skipArmed, 0);
            l.skipEnded.store(true);
            l.actionStep.store(5);
            set_channel_state(b, l, kChannelWaiting);
        } else if (l.runCountdown.load() == 0) {
            l.actionStep.store(6);
        }
    } else if (shot == 4 && e.dwell > 0 && step % 2 == 0 && step < 7) {
        l.actionStep.store(7);
        l.dwellDeadline.store(platform::tick_count() + static_cast<uint32_t>(std::lround(e.dwell * 1000)));
        l.dwellArmed.store(true);
        set_channel_state(b, l, kChannelWaiting);
        e.dwell = -e.dwell;
        l.skipRegisterValue.store(e.block.byte69);
    }
    return l.actionStep.load() % 2 == 1;
}

}  // namespace

void perform_host_actions(Broker& b, ChannelLink& l, BlockRingEntry& e) {
    if (step_actions(b, l, e)) return;
    if (!tool_function(b, l, e)) spindle_function(b, l, e);
    if (load_shared(channel_of(b).requestKind) == kRequestNone) m_functions(b, l, e);
    if (load_shared(channel_of(b).requestKind) == kRequestNone) {
        l.stream.stopSequence.store(-1);
        l.actionStep.store(0);
    }
}

}  // namespace nolvex
