/*
 * Turns moves, arcs and tool changes into byte records in the shared store, and reads them back
 * one at a time into a player. Writing ends in Write, which fails while recording is on but Start
 * has not opened the file. Reading begins in Replay, which takes one header byte and leaves the
 * rest to the reader for that kind. The caller keeps the read offset and the position and passes
 * both to each Replay. The replay side caches outlines by tool number, so later tool records can
 * come without points.
 */
#include "control/lathe/verify/turn_recorder.h"

#include <algorithm>

#include "control/lathe/verify/turn_player.h"
#include "control/lathe/verify/turn_records.h"

namespace lathe_verify {

using verify::decode_length;
using verify::get_i16;
using verify::get_i32;

namespace {

// The largest outline a record may announce: the tool library's outlines
// have tens of points; a bigger count is a damaged record, not an allocation.
constexpr int kMaxOutlinePoints = 4096;

}  // namespace

CTurnVerifyRecorder::CTurnVerifyRecorder(std::string path, bool recording)
    : store_(nullptr, std::move(path), recording), recording_(recording) {}

CTurnVerifyRecorder::~CTurnVerifyRecorder() = default;

void CTurnVerifyRecorder::SetOrigin(const double origin[4]) {
    for (int i = 0; i < 4; ++i) origin_[i] = origin[i];
}

void CTurnVerifyRecorder::SetCurrentPosition(const double position[4]) {
    for (int i = 0; i < 4; ++i) current_[i] = position[i];
}

// The tool mask goes together with the old contents: a bit left set would make RecordTool leave
// out an outline that the emptied file no longer holds.
int CTurnVerifyRecorder::Start() {
    toolsMask_ = 0;
    outlines_.clear();
    const int started = store_.Start();
    fileOpen_.store(started != 0);
    return started;
}

// With recording off this reports success, so the record functions need no test of their own.
int CTurnVerifyRecorder::Write(const std::vector<uint8_t>& bytes) {
    if (!recording_) return 1;
    if (!fileOpen_.load()) return 0;
    return store_.Write(bytes.data(), bytes.size());
}

void CTurnVerifyRecorder::TakeEnd(const double end[4], uint8_t mask) {
    for (int i = 0; i < 3; ++i)
        if (mask & (1 << i)) current_[i] = end[i];
}

// The current position takes the new end before the write, and keeps it when the write fails.
int CTurnVerifyRecorder::RecordMove(verify::RecordKind kind, const double end[4], uint8_t mask) {
    mask &= verify::kAxisBits;
    if (!mask) return 1;
    TakeEnd(end, mask);
    return Write(move_record(kind, end, mask));
}

int CTurnVerifyRecorder::RecordArc(const double end[4], const double centre[4], uint8_t mask, uint8_t plane,
                                   bool clockwise) {
    mask &= verify::kAxisBits;
    if (!mask) return 1;
    TakeEnd(end, mask);
    const double c[2] = {centre[0], centre[1]};
    return Write(arc_record(end, c, mask, plane, clockwise));
}

// Tools 5 and 37 both use bit 5. Once 37 is recorded, toolOfBit_[5] is 37 and the answer for 5 is
// false again.
bool CTurnVerifyRecorder::ToolRecorded(int number) const {
    const int bit = number & 31;
    return ((toolsMask_ >> bit) & 1u) && toolOfBit_[bit] == static_cast<int16_t>(number);
}

// A count of 0 in the head tells the replay that no points follow and that it must use the outline
// it has cached, if there is one.
int CTurnVerifyRecorder::RecordTool(int number, int count, const double* points, int32_t flags) {
    const bool withPoints = !ToolRecorded(number) && points && count > 0;
    if (!Write(tool_record_head(static_cast<int16_t>(number), static_cast<int16_t>(withPoints ? count : 0), flags)))
        return 0;
    if (!withPoints) return 1;
    toolsMask_ |= 1u << (number & 31);
    toolOfBit_[number & 31] = static_cast<int16_t>(number);
    // The loop counts values, not points: 12 points are 24 values, written as chunks of 10, 10 and
    // 4.
    for (int first = 0; first < 2 * count; first += kPointChunkValues)
        if (!Write(tool_point_chunk(points, 2 * count, first))) return 0;
    return 1;
}

// A length of zero succeeds without touching the store, which an empty data block relies on.
bool CTurnVerifyRecorder::Read(int64_t& offset, uint8_t* buffer, std::size_t length) {
    return length == 0 || store_.ReadAt(offset, buffer, length) != 0;
}

int CTurnVerifyRecorder::Replay(int64_t& offset, double position[4], CTurnVerifyPlayer* player) {
    if (!player) player = player_;
    // The end of the data also returns 1, so a caller recognises it by the offset being 0, not by
    // the result.
    if (!player || !recording_ || offset >= Tell()) {
        offset = 0;
        return 1;
    }
    uint8_t header = 0;
    if (!Read(offset, &header, 1)) return 0;
    // The low nibble selects the reader: 0x32 is kind 2, a rapid, with three values.
    switch (header & 0xF) {
    case verify::REC_FEED:
    case verify::REC_RAPID: return ReplayMove(offset, header, position, player);
    case verify::REC_ARC: return ReplayArc(offset, header, position, player);
    case verify::REC_TOOL: return ReplayTool(offset, player);
    case verify::REC_DATA: return ReplayData(offset, player);
    default: return 0;
    }
}

namespace {

// The values of the present axes into `position`; false when the header's
// count is not the mask's (`extra` values follow the axes).
bool take_axes(const uint8_t* values, int count, uint8_t mask, int extra, double position[4]) {
    // A count that disagrees with the mask would shift the start of the next record, so it is
    // refused. An arc over two axes must announce 4 values.
    if (count != verify::axis_count_of(mask & verify::kAxisBits) + extra) return false;
    int at = 0;
    // Present axes are packed without gaps: with mask 0b101 the second value belongs to axis 2,
    // and axis 1 keeps what it had.
    for (int i = 0; i < 3; ++i)
        if (mask & (1 << i)) position[i] = decode_length(get_i32(values + 4 * at++));
    return true;
}

}  // namespace

int CTurnVerifyRecorder::ReplayMove(int64_t& offset, uint8_t header, double position[4], CTurnVerifyPlayer* player) {
    const int count = header >> 4;
    // Fifteen is the largest count a nibble can hold, so the buffer fits whatever the header says.
    uint8_t body[1 + 4 * 15];
    if (!Read(offset, body, 1 + 4 * count)) return 0;
    if (!take_axes(body + 1, count, body[0], 0, position)) return 0;
    if ((header & 0xF) == verify::REC_FEED) return player->Feed(position, body[0]), 1;
    return player->Rapid(position, body[0]), 1;
}

int CTurnVerifyRecorder::ReplayArc(int64_t& offset, uint8_t header, double position[4], CTurnVerifyPlayer* player) {
    const int count = header >> 4;
    uint8_t body[3 + 4 * 15];
    if (!Read(offset, body, 3 + 4 * count)) return 0;
    if (!take_axes(body + 3, count, body[0], 2, position)) return 0;
    // The centre is the last two values. take_axes has already proved that count is at least 2, so
    // this cannot point before the values.
    const uint8_t* c = body + 3 + 4 * (count - 2);
    const double centre[4] = {decode_length(get_i32(c)), decode_length(get_i32(c + 4)), 0, 0};
    player->Arc(position, centre, body[0], body[1], body[2] != 0);
    return 1;
}

int CTurnVerifyRecorder::ReplayTool(int64_t& offset, CTurnVerifyPlayer* player) {
    uint8_t head[8];
    if (!Read(offset, head, 8)) return 0;
    const int16_t number = get_i16(head);
    const int count = get_i16(head + 2);
    const int32_t flags = get_i32(head + 4);
    if (count < 0 || count > kMaxOutlinePoints) return 0;
    if (count > 0) {
        if (outlines_.count(number)) {
            // The outline comes twice when another tool took this tool's bit in between, as with
            // 5, 37, 5. Its points, 8 bytes each, are stepped over so that the offset lands on the
            // next record.
            offset += 8 * static_cast<int64_t>(count);
        } else {
            Outline outline;
            outline.count = count;
            outline.points.resize(2 * static_cast<std::size_t>(count));
            uint8_t chunk[4 * kPointChunkValues];
            for (int first = 0; first < 2 * count; first += kPointChunkValues) {
                const int n = std::min(kPointChunkValues, 2 * count - first);
                if (!Read(offset, chunk, 4 * static_cast<std::size_t>(n))) return 0;
                for (int i = 0; i < n; ++i) outline.points[first + i] = decode_length(get_i32(chunk + 4 * i));
            }
            // The outline enters the cache only after its last chunk was read, so a short read
            // leaves no partial one behind.
            outlines_[number] = std::move(outline);
        }
    }
    const auto it = outlines_.find(number);
    if (it == outlines_.end()) {
        player->Tool(number, 0, nullptr, flags);
    } else {
        player->Tool(number, it->second.count, it->second.points.data(), flags);
    }
    return 1;
}

int CTurnVerifyRecorder::ReplayData(int64_t& offset, CTurnVerifyPlayer* player) {
    uint8_t head[3];
    if (!Read(offset, head, 3)) return 0;
    // The length is 16 bits, low byte first, and unsigned: 0x10 0x27 is 10000. The third byte goes
    // to the player as it stands.
    const int length = static_cast<uint16_t>(head[0] | (head[1] << 8));
    std::vector<uint8_t> block(static_cast<std::size_t>(length));
    if (!Read(offset, block.data(), block.size())) return 0;
    player->DataBlock(head[2], block.data(), length);
    return 1;
}

}  // namespace lathe_verify
