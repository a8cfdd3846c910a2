#pragma once
// The turning recorder: the record writers the run thread calls through the
// recording hooks, and the replay reader the replay thread calls. The bytes
// go through the shared thread-safe recorder, whose writer never waits
// without bound for a reader.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/verify/file_recorder_ts.h"

namespace lathe_verify {

class CTurnVerifyPlayer;

class CTurnVerifyRecorder {
public:
    // A verify run's writes never wait for the reader.
    static constexpr uint32_t kModeVerifyRun = 2;

    CTurnVerifyRecorder(std::string path, bool recording);
    ~CTurnVerifyRecorder();
    CTurnVerifyRecorder(const CTurnVerifyRecorder&) = delete;
    CTurnVerifyRecorder& operator=(const CTurnVerifyRecorder&) = delete;

    void SetPlayer(CTurnVerifyPlayer* player) { player_ = player; }
    CTurnVerifyPlayer* Player() const { return player_; }
    bool Recording() const { return recording_; }
    void SetOrigin(const double origin[4]);
    const double* Origin() const { return origin_; }
    void SetCurrentPosition(const double position[4]);
    const double* CurrentPosition() const { return current_; }
    uint32_t SetModeFlags(uint32_t flags) { return mode_.exchange(flags); }
    uint32_t ModeFlags() const { return mode_.load(); }

    // Empties the file, the outline cache and the recorded-tools mask; 0
    // when the file cannot be opened, and then every record fails until a
    // Start succeeds.
    int Start();
    int64_t FirstRecordOffset() const { return 0; }
    int64_t Tell() { return store_.Tell(); }
    // The reader thread runs (and so makes room in the buffer).
    void SetReaderActive(bool active) { store_.SetReaderActive(active); }
    verify::CFileRecorderTS& Store() { return store_; }

    // Each returns 1, or 0 when a write failed; a zero mask writes nothing.
    int RecordFeed(const double end[4], uint8_t mask) { return RecordMove(verify::REC_FEED, end, mask); }
    int RecordRapid(const double end[4], uint8_t mask) { return RecordMove(verify::REC_RAPID, end, mask); }
    int RecordArc(const double end[4], const double centre[4], uint8_t mask, uint8_t plane, bool clockwise);
    // `points`: `count` pairs; written only the first time since Start.
    int RecordTool(int number, int count, const double* points, int32_t flags);
    // This tool's outline is in the recording since Start.
    bool ToolRecorded(int number) const;

    // One record at `offset` (advanced) into `player` (else the recorder's
    // own); `position` keeps the values of axes a record leaves out. The end
    // of the data gives 1 and offset 0; a short read, a kind outside 1..5 or
    // an inconsistent record gives 0.
    int Replay(int64_t& offset, double position[4], CTurnVerifyPlayer* player = nullptr);
    // Outlines read back so far (the replay thread's).
    std::size_t CachedOutlines() const { return outlines_.size(); }

private:
    int RecordMove(verify::RecordKind kind, const double end[4], uint8_t mask);
    int Write(const std::vector<uint8_t>& bytes);
    void TakeEnd(const double end[4], uint8_t mask);
    bool Read(int64_t& offset, uint8_t* buffer, std::size_t length);
    int ReplayMove(int64_t& offset, uint8_t header, double position[4], CTurnVerifyPlayer* player);
    int ReplayArc(int64_t& offset, uint8_t header, double position[4], CTurnVerifyPlayer* player);
    int ReplayTool(int64_t& offset, CTurnVerifyPlayer* player);
    int ReplayData(int64_t& offset, CTurnVerifyPlayer* player);

    verify::CFileRecorderTS store_;
    CTurnVerifyPlayer* player_ = nullptr;
    bool recording_;
    std::atomic<uint32_t> mode_{0};
    double origin_[4] = {0, 0, 0, 0};
    double current_[4] = {0, 0, 0, 0};
    // The run thread's. Tools 32 numbers apart share a bit of the mask, so
    // each bit also keeps the tool it was set for: a tool whose bit another
    // tool took has its outline written, or the replay would have none.
    uint32_t toolsMask_ = 0;
    std::array<int16_t, 32> toolOfBit_{};
    // Whether Start opened the file: the shared store takes writes into its
    // buffer even when the file could not be opened, and they would be lost.
    std::atomic<bool> fileOpen_{false};
    struct Outline {
        int count = 0;
        std::vector<double> points;
    };
    std::map<int16_t, Outline> outlines_;  // the replay thread's
};

}  // namespace lathe_verify
