#pragma once
// The recorder: the single writer of verification records (the run thread,
// through the recording hooks) and their single reader (the player thread,
// through Replay).

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/verify/verify_codec.h"

namespace verify {

class CVerifyPlayer;
class PlayerWindow;

class CVerifyRecorder {
public:
    CVerifyRecorder(PlayerWindow* window, bool recording) : window_(window), recording_(recording) {}
    virtual ~CVerifyRecorder() = default;
    CVerifyRecorder(const CVerifyRecorder&) = delete;
    CVerifyRecorder& operator=(const CVerifyRecorder&) = delete;

    void SetPlayer(CVerifyPlayer* player) { player_ = player; }
    CVerifyPlayer* Player() const { return player_; }
    void SetWindow(PlayerWindow* window) { window_ = window; }
    int OpenPlayer();
    void SetCurrentPosition(const double position[4]);
    const double* CurrentPosition() const { return current_; }
    void SetOrigin(const double origin[4]);
    const double* Origin() const { return origin_; }
    bool Recording() const { return recording_; }

    int RecordFeed(const double values[3], uint8_t mask) { return RecordMove(REC_FEED, values, mask); }
    int RecordRapid(const double values[3], uint8_t mask) { return RecordMove(REC_RAPID, values, mask); }
    int RecordArc(const double end[3], const double centre[3], uint8_t mask, int plane, bool ccw);
    int RecordTool(const ToolValues& tool);
    // A tool record unless the last tool record of this recording carries
    // the same tool: a tool word selects the tool and takes its length, and
    // both hooks report the one change once.
    int RecordToolChange(const ToolValues& tool);

    // One record read at `offset` (advanced) and handed to `player` (else
    // the attached one); `position` keeps the absolute X, Y, Z between
    // steps. At the end the offset becomes 0 and the result is 1; a damaged
    // record or a short read gives 0.
    int Replay(int64_t& offset, double position[3], CVerifyPlayer* player = nullptr);
    // Replays every record from the beginning; false with the offset of a
    // damaged record in `failedAt`.
    bool ReplayAll(CVerifyPlayer* player, double position[3], int64_t& failedAt);

    virtual int Start() {
        starts_.fetch_add(1);
        return OpenPlayer();
    }
    virtual int64_t BeginOffset() const = 0;
    virtual int64_t Tell() = 0;
    virtual int Write(const uint8_t* bytes, std::size_t length) = 0;
    virtual int ReadAt(int64_t& offset, uint8_t* buffer, std::size_t length) = 0;

protected:
    // The move's values become the current position, which the attached
    // player is shown; false when the mask names no axis (no record).
    bool TakeMove(RecordKind kind, const double values[3], uint8_t mask) {
        if ((mask & 0xF) == 0) return false;
        if (mask & 1) current_[0] = values[0];
        if (mask & 2) current_[1] = values[1];
        if (mask & 4) current_[2] = values[2];
        if (!replayOnly_ && player_) ShowMove(kind, mask);
        return true;
    }
    // The same for an arc, whose centre the player is shown too.
    bool TakeArc(const double end[3], const double centre[3], uint8_t mask, int plane, bool ccw) {
        if ((mask & 0xF) == 0) return false;
        if (mask & 1) current_[0] = end[0];
        if (mask & 2) current_[1] = end[1];
        if (mask & 4) current_[2] = end[2];
        if (!replayOnly_ && player_) ShowArc(centre, mask, plane, ccw);
        return true;
    }
    const double* Current() const { return current_; }

    bool replayOnly_ = false;

private:
    void ShowMove(RecordKind kind, uint8_t mask);
    void ShowArc(const double centre[3], uint8_t mask, int plane, bool ccw);
    int RecordMove(RecordKind kind, const double values[3], uint8_t mask);
    int WriteRecord(uint8_t header, const std::vector<uint8_t>& body);
    int DispatchData(int64_t& offset, CVerifyPlayer* player);

    CVerifyPlayer* player_ = nullptr;
    PlayerWindow* window_ = nullptr;
    bool recording_;
    double origin_[4] = {0, 0, 0, 0};
    double current_[4] = {0, 0, 0, 0};
    // Recordings begun; the last tool record and the recording it went into
    // (the writer's own: only the run thread records tools).
    std::atomic<uint32_t> starts_{0};
    uint32_t lastToolStart_ = 0;
    std::vector<uint8_t> lastTool_;
};

// Records in a file that exists only while its recorder lives (unless kept).
class CFileRecorder : public CVerifyRecorder {
public:
    CFileRecorder(PlayerWindow* window, std::string path, bool recording);
    ~CFileRecorder() override;

    int Start() override;
    int64_t BeginOffset() const override { return 0; }
    int64_t Tell() override;
    int Write(const uint8_t* bytes, std::size_t length) override;
    int ReadAt(int64_t& offset, uint8_t* buffer, std::size_t length) override;

    const std::string& Path() const { return path_; }
    // The file stays on disk when the recorder goes (a recording made for
    // someone else to read).
    void KeepFile() { keepFile_ = true; }
    // Opens a recording made earlier, for reading only; it stays on disk.
    // 0 when it cannot be opened.
    int OpenExisting();
    // Puts what the stream still holds into the file; 0 when any write of
    // this recording failed (a full disk): the recording is incomplete.
    int Finish();
    // The errno of the first failed write since the start, 0 when none.
    int WriteError() const { return writeError_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> writeBuffer_;  // the stream's, kept while it is open
    bool deleteOnDestroy_ = true;
    bool keepFile_ = false;
    static constexpr std::size_t kReadAhead = 65536;
    static constexpr std::size_t kWriteBuffer = 262144;
    std::vector<uint8_t> cache_;
    int64_t cacheStart_ = 0;
    int64_t written_ = 0;  // the file's length: it only grows between starts
    int writeError_ = 0;
};

}  // namespace verify
