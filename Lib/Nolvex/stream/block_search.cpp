// The block search: entries are consumed without being sent until the one
// the host looks for (by text, N number or line), which becomes the block
// the run resumes at.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/stream/tracking.h"

namespace nolvex {

namespace {

constexpr int kSearchPassesPerCycle = 100;

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

bool is_target(const NCChannelRecord& c, const ChannelLink& l, const BlockRingEntry& e) {
    const std::string wanted = upper(text_of(c.searchText));
    if (!wanted.empty() && upper(text_of(e.blockText)).find(wanted) != std::string::npos) return true;
    if (c.searchSequence != 0 && e.nNumber >= c.searchSequence) return true;
    if (c.searchLine != 0 && e.lineNumber >= c.searchLine) return true;
    return l.searchStopNow.load();
}

void end_search(Broker& b, ChannelLink& l, bool textEnded) {
    NCChannelRecord& c = channel_of(b);
    if (textEnded) {
        c.programmedFeed = 0;
        store_shared(b.image->resetPending, 1);
    }
    l.stream.stopSequence.store(-1);
    set_channel_state(b, l, kChannelStopped);
    l.toolLifeWarning.store(false);
}

// The ring has an entry to look at, refilled when it ran empty; false at
// the end of the text (the search has then ended).
bool entry_available(Broker& b, ChannelLink& l) {
    BlockStream& s = l.stream;
    if (s.sendIndex == s.writeIndex) {
        // Blocks that would wait for the host are passed over unsent, so
        // their pause does not hold the search.
        if (!(b.output && b.output->streamEnd)) s.stopSequence.store(-1);
        refill_ring(b, l);
    }
    if (s.sendIndex != s.writeIndex) return true;
    end_search(b, l, !gcode_error_at_end(b));
    return false;
}

void publish_found(Broker& b, ChannelLink& l, const BlockRingEntry& e) {
    NCChannelRecord& c = channel_of(b);
    std::memcpy(l.publishedOffsets, e.axisOffsetNumber, sizeof l.publishedOffsets);
    l.publishedSerial = -1;
    l.publishedLine = e.lineNumber;
    std::memcpy(l.publishedText, e.blockText, sizeof l.publishedText);
    std::memcpy(l.mCodeCopy, c.mCodeSlots, sizeof l.mCodeCopy);
    c.searchText[0] = 0;
    c.searchSequence = 0;
    c.searchLine = 0;
    l.searchBySequence.store(false);
    l.searchStopNow.store(false);
}

void found(Broker& b, ChannelLink& l, BlockRingEntry& e) {
    BlockStream& s = l.stream;
    NCChannelRecord& c = channel_of(b);
    store_shared(c.channelState, kChannelRunning);
    l.stopPending.store(false);
    l.hold1.store(true);
    l.hold2.store(true);
    const bool atSequence = l.searchBySequence.load() && e.nNumber >= c.searchSequence;
    if (!atSequence) {
        l.resumeFromNext.store(true);
        for (int k = 0; k < 4; ++k) c.resumePosition[k] = e.endPosition[k];
        s.sendIndex = next_ring_index(s.sendIndex);
        s.cursorIndex.store(s.sendIndex);
        if (s.sendIndex == s.writeIndex && s.stopSequence.load() < 0) refill_ring(b, l);
    }
    if (s.stopSequence.load() < e.sequence) s.stopSequence.store(-1);
    publish_found(b, l, e);
}

}  // namespace

void search_blocks(Broker& b, ChannelLink& l) {
    BlockStream& s = l.stream;
    for (int pass = 0; pass < kSearchPassesPerCycle; ++pass) {
        if (!entry_available(b, l)) return;
        BlockRingEntry& e = s.ring[s.sendIndex];
        NCChannelRecord& c = channel_of(b);
        c.currentNNumber = e.nNumber;
        c.currentLineNumber = e.lineNumber;
        c.currentSequenceNumber = e.sequence;
        if (!gcode_error_at_end(b)) publish_entry(b, l, e);
        if (is_target(c, l, e)) {
            found(b, l, e);
            return;
        }
        s.sendIndex = next_ring_index(s.sendIndex);
        s.cursorIndex.store(s.sendIndex);
    }
}

}  // namespace nolvex
