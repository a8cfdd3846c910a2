/*
 * Turns moves, arcs and tools into records, and records back into player calls. While recording,
 * the masked axes are merged into the current position, the attached player is shown it unless
 * replayOnly_ is set, and the encoded record goes to the virtual Write. Replay takes one record at
 * the caller's offset through the virtual ReadAt and calls the matching player method; an offset
 * of 0 afterwards marks the end. The file recorder appends through a buffered stream and reads by
 * position through a cached window.
 */
#include "control/verify/verify_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "control/verify/verify_player.h"

namespace verify {

int CVerifyRecorder::OpenPlayer() { return player_ ? player_->Open(window_) : 1; }

void CVerifyRecorder::SetCurrentPosition(const double position[4]) {
    for (int i = 0; i < 4; ++i) current_[i] = position[i];
    if (player_)
        for (int i = 0; i < 3; ++i) player_->currentPosition[i] = position[i];
}

void CVerifyRecorder::SetOrigin(const double origin[4]) {
    for (int i = 0; i < 4; ++i) origin_[i] = origin[i];
}

// Header and body go in one write, so that a reader on another thread never
// finds a header whose body is not there yet.
int CVerifyRecorder::WriteRecord(uint8_t header, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> record;
    record.reserve(body.size() + 1);
    record.push_back(header);
    record.insert(record.end(), body.begin(), body.end());
    return Write(record.data(), record.size());
}

void CVerifyRecorder::ShowMove(RecordKind kind, uint8_t mask) {
    if (kind == REC_FEED)
        player_->Feed(current_, mask);
    else
        player_->Rapid(current_, mask);
}

int CVerifyRecorder::RecordMove(RecordKind kind, const double values[3], uint8_t mask) {
    // TakeMove has merged the masked values into current_, which is then encoded. A feed with mask
    // 5 becomes header 0x21, the mask byte, then X and Z: ten bytes.
    if (!TakeMove(kind, values, mask)) return 1;
    if (!recording_) return 1;
    uint8_t record[kLongestRecord];
    return Write(record, encode_move_record(record, kind, current_, mask));
}

void CVerifyRecorder::ShowArc(const double centre[3], uint8_t mask, int plane, bool ccw) {
    player_->Arc(current_, centre, mask, plane, ccw);
}

int CVerifyRecorder::RecordArc(const double end[3], const double centre[3], uint8_t mask, int plane, bool ccw) {
    if (!TakeArc(end, centre, mask, plane, ccw)) return 1;
    if (!recording_) return 1;
    uint8_t record[kLongestRecord];
    // The header counts the two centre offsets as values: mask 3 gives header 0x43 and 20 bytes.
    return Write(record, encode_arc_record(record, current_, centre, mask, plane, ccw));
}

int CVerifyRecorder::RecordTool(const ToolValues& tool) {
    if (!replayOnly_ && player_) player_->Tool(tool);
    if (!recording_) return 1;
    return WriteRecord(REC_TOOL, tool_body(tool));
}

int CVerifyRecorder::RecordToolChange(const ToolValues& tool) {
    std::vector<uint8_t> body = tool_body(tool);
    const uint32_t recording = starts_.load();
    // Comparing the start count as well makes a new recording carry its tool even when the tool is
    // unchanged. Before the first tool lastTool_ is empty and matches no body.
    if (recording == lastToolStart_ && body == lastTool_) return 1;
    lastToolStart_ = recording;
    lastTool_ = std::move(body);
    return RecordTool(tool);
}

int CVerifyRecorder::DispatchData(int64_t& offset, CVerifyPlayer* player) {
    uint8_t head[kDataHeadBytes];
    if (!ReadAt(offset, head, sizeof head)) return 0;
    // The header byte is already consumed. The length is little-endian, so 0x2C 0x01 is 300; the
    // third byte is the block's type.
    const int length = static_cast<uint16_t>(head[0] | head[1] << 8);
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[length ? length : 1]);
    if (!data) return 0;
    if (length && !ReadAt(offset, data.get(), static_cast<std::size_t>(length))) return 0;
    return player->Blob(head[2], data.get(), length);
}

int CVerifyRecorder::Replay(int64_t& offset, double position[3], CVerifyPlayer* player) {
    if (!player) player = player_;
    // With nobody to show records to, or no recording, the replay counts as finished, not as
    // failed.
    if (!player || !recording_) {
        offset = 0;
        return 1;
    }
    if (!player->IsOpened()) return 1;
    if (offset >= Tell()) {
        offset = 0;
        return 1;
    }
    uint8_t header = 0;
    if (!ReadAt(offset, &header, 1)) return 0;
    const int kind = header & 0xF;
    const int length = body_length(header);
    if (length < 0) return 0;
    if (kind == REC_DATA) return DispatchData(offset, player);
    uint8_t body[64];
    // The length derives from a byte of the recording, so it is checked against the buffer before
    // the read.
    if (length > static_cast<int>(sizeof body) || !ReadAt(offset, body, static_cast<std::size_t>(length))) return 0;
    if (kind == REC_TOOL) return player->Tool(parse_tool_body(body));
    const uint8_t mask = body[0];
    const uint8_t* value = body + (kind == REC_ARC ? 3 : 1);
    // Records hold absolute values for the masked axes only; the others keep what earlier steps
    // left in `position`, so the caller must pass the same array along.
    for (int i = 0; i < 3; ++i)
        if (mask & (1 << i)) {
            position[i] = decode_length(get_i32(value));
            value += 4;
        }
    if (kind == REC_FEED) return player->Feed(position, mask);
    if (kind == REC_RAPID) return player->Rapid(position, mask);
    double centre[3] = {0, 0, 0};
    int a = 0, b = 0;
    // Plane 1 puts the two offsets in X and Z, and the axis outside the plane stays 0.
    plane_record_axes(body[1], a, b);
    centre[a] = decode_length(get_i32(value));
    centre[b] = decode_length(get_i32(value + 4));
    return player->Arc(position, centre, mask, body[1], body[2] != 0);
}

bool CVerifyRecorder::ReplayAll(CVerifyPlayer* player, double position[3], int64_t& failedAt) {
    int64_t offset = BeginOffset();
    // The beginning may itself be offset 0, the value that marks the end, so the test follows a
    // step. The offset is saved first because a failing Replay may already have advanced it.
    do {
        failedAt = offset;
        if (!Replay(offset, position, player)) return false;
    } while (offset != 0);
    return true;
}

CFileRecorder::CFileRecorder(PlayerWindow* window, std::string path, bool recording)
    : CVerifyRecorder(window, recording), path_(std::move(path)) {}

CFileRecorder::~CFileRecorder() {
    // Closing comes first: it flushes the stream while writeBuffer_, which the stream uses, still
    // exists.
    if (file_) std::fclose(file_);
    std::error_code ec;
    if (deleteOnDestroy_ && !keepFile_) std::filesystem::remove(path_, ec);
}

int CFileRecorder::Start() {
    // The base class counts the new recording and opens the player; its result is not used here.
    CVerifyRecorder::Start();
    if (file_) std::fclose(file_);
    file_ = nullptr;
    cache_.clear();
    cacheStart_ = 0;
    written_ = 0;
    writeError_ = 0;
    deleteOnDestroy_ = true;
    if (!Recording()) return 1;
    // This mode empties an existing file, which is why the cache and the length were reset above,
    // and also allows reading back.
    file_ = std::fopen(path_.c_str(), "w+b");
    // A long run writes megabytes of records: a stream buffer of a few
    // pages would ask the system for a write every few hundred moves.
    // The library sizes a buffer of its own by the disk's block, whatever
    // size is asked, so the stream gets one of ours.
    if (file_) {
        // The buffer is reused by later starts and has to be set before the first transfer on the
        // stream.
        if (!writeBuffer_) writeBuffer_.reset(new char[kWriteBuffer]);
        std::setvbuf(file_, writeBuffer_.get(), _IOFBF, kWriteBuffer);
    }
    return file_ ? 1 : 0;
}

int CFileRecorder::OpenExisting() {
    if (file_) std::fclose(file_);
    // Set before anything can fail, so that a failed open does not cost the file either. Replay
    // reads it only if the recorder was constructed with recording on.
    keepFile_ = true;
    cache_.clear();
    cacheStart_ = 0;
    file_ = nullptr;
    // A folder opens for reading too, and would replay as an empty run.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) return 0;
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) return 0;
    const auto size = std::filesystem::file_size(path_, ec);
    written_ = ec ? 0 : static_cast<int64_t>(size);
    return 1;
}

int64_t CFileRecorder::Tell() { return file_ ? written_ : 0; }

int CFileRecorder::Write(const uint8_t* bytes, std::size_t length) {
    if (!file_) return 0;
    if (length == 0) return 1;
    // Cleared so that an old error is not taken for this one; a failure that sets no errno is
    // stored as EIO.
    errno = 0;
    const std::size_t put = std::fwrite(bytes, 1, length, file_);
    written_ += static_cast<int64_t>(put);
    // The stream writes its buffer when it fills: a full disk shows there.
    const bool ok = put == length && !std::ferror(file_);
    if (!ok && writeError_ == 0) writeError_ = errno ? errno : EIO;
    return ok ? 1 : 0;
}

int CFileRecorder::Finish() {
    // The null test matters: fflush on a null pointer would flush every open output stream. A
    // write error noted earlier still gives 0.
    if (file_ && std::fflush(file_) != 0 && writeError_ == 0) writeError_ = errno ? errno : EIO;
    return writeError_ == 0 ? 1 : 0;
}

// Reads come from a read-ahead window of the file: the file only grows
// between starts, so what the window holds stays true until the next start.
int CFileRecorder::ReadAt(int64_t& offset, uint8_t* buffer, std::size_t length) {
    if (!file_) return 0;
    const int64_t end = written_;  // the file itself, not what a subclass still buffers
    if (offset >= end || offset < 0) return 0;
    const int64_t want = offset + static_cast<int64_t>(length);
    // The window is refilled when any part of the request lies outside it. With 65536 bytes cached
    // from 0, ten bytes at 65530 reach 65540, so a new window starts at 65530.
    if (offset < cacheStart_ || want > cacheStart_ + static_cast<int64_t>(cache_.size())) {
        if (std::fflush(file_) != 0) return 0;  // pread must see what fwrite holds
        cache_.resize(std::max<std::size_t>(kReadAhead, length));
        // pread leaves the file position alone, so the next fwrite still appends.
        const ssize_t got = ::pread(fileno(file_), cache_.data(), cache_.size(), offset);
        cache_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        cacheStart_ = offset;
    }
    const int64_t have = std::min<int64_t>(want, cacheStart_ + static_cast<int64_t>(cache_.size())) - offset;
    if (have > 0) std::memcpy(buffer, cache_.data() + (offset - cacheStart_), static_cast<std::size_t>(have));
    // The offset moves on even after a short read; only the result tells the caller.
    offset = want;
    return have == static_cast<int64_t>(length) ? 1 : 0;
}

}  // namespace verify
