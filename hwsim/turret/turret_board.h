#pragma once
// The serial turret's controller board on the far side of a pseudo-terminal.
//
// In command mode it echoes every byte, takes framed commands (code, the
// code's argument bytes, XOR checksum; 0xAA accepted or 0x55 rejected, the
// host's 0xAA, then 0xAA done) and queries (code twice; the code, the reply,
// XOR checksum), and answers the resynchronisation "PPPPPZ" with 'Z'. In
// terminal mode it shows a text menu ("Manual Operation") and takes keys;
// 0xF0 there brings it back into command mode, except inside a sub-menu.
//
// Its platter, changer arm, tool fork, drawbar and carousel move over time:
// a commanded move clears both sensors of its pair and the "ready" bit, and
// sets the far sensor when the move's time has passed.
//
// Tests make it reject commands, corrupt replies, fall silent, refuse the
// resynchronisation or lose power, and read back what it was sent.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hwsim {

class TurretBoard {
public:
    struct Received {
        uint8_t code = 0;
        std::vector<uint8_t> args;
    };
    enum class Mode { Terminal, Command };

    TurretBoard();
    ~TurretBoard();
    TurretBoard(const TurretBoard&) = delete;
    TurretBoard& operator=(const TurretBoard&) = delete;

    // Opens the pseudo-terminal pair and starts serving; false with the reason.
    bool Start(std::string* error = nullptr);
    void Stop();
    // The device the host opens (the pseudo-terminal's slave side).
    const std::string& DevicePath() const { return device_; }

    // ---- what the board is ----
    void SetFirmware(uint16_t version) { firmware_ = version; }
    // The configuration word of query 4.
    void SetConfigWord(uint16_t word) { configWord_ = word; }
    // False: command 38 takes one value byte (old firmware).
    void SetWideOffsets(bool wide) { wideOffsets_ = wide; }
    // The time one move of each part takes (ms).
    void SetMoveTimeMs(int ms) { moveMs_ = ms; }

    // ---- faults a test switches on ----
    // Rejects this many coming frames (commands and queries); -1 every one.
    void RejectFrames(int count) { reject_ = count; }
    // Sends this many coming query replies with a wrong checksum.
    void CorruptReplies(int count) { corrupt_ = count; }
    // Sends nothing at all (no echo, no answers) while set.
    void SetSilent(bool silent) { silent_ = silent; }
    // Echoes but never answers the resynchronisation.
    void SetRefusesResync(bool refuses) { refusesResync_ = refuses; }
    // Unpowered: silent, and back in terminal mode with its state reset when
    // power returns.
    void SetPowered(bool on);

    // ---- what a test reads ----
    Mode CurrentMode() const { return mode_.load(); }
    // Commands carried out (after the host's confirmation), oldest first.
    std::vector<Received> Commands() const;
    void ClearCommands();
    int QueriesAnswered() const { return queries_.load(); }
    int Resyncs() const { return resyncs_.load(); }
    int Rejected() const { return rejected_.load(); }
    // The status word and extra word as query 2 reports them now.
    uint32_t StatusWord() const;
    uint16_t StatusExtra() const;
    int CarouselPosition() const;
    // The text the board has sent in terminal mode since the last call.
    std::string TakeTerminalText();
    // Waits until the terminal text holds `part` (the text stays to be taken).
    bool WaitForTerminalText(const std::string& part, int timeoutMs = 5000) const;
    // Waits until `count` commands were carried out.
    bool WaitForCommands(std::size_t count, int timeoutMs = 10000) const;

    // Takes bytes as if the host had sent them, moves settling between
    // bytes: the protocol without a line, for fuzzing. Only on a board that
    // is not started (its replies then go nowhere).
    void TakeBytes(const uint8_t* bytes, std::size_t count);

private:
    using Clock = std::chrono::steady_clock;
    enum class Parse { Idle, Args, Checksum, Confirm, QueryRepeat };
    enum Part { kPlatter, kChanger, kFork, kDrawbar, kCarousel, kParts };

    void Serve();
    void Take(uint8_t byte);
    void TakeCommandByte(uint8_t byte);
    void TakeTerminalByte(uint8_t byte);
    void StartFrame(uint8_t byte);
    void FrameComplete();
    void Confirmed();
    void AnswerQuery(uint8_t code);
    std::vector<uint8_t> QueryReply(uint8_t code) const;
    bool Rejects();
    void Execute(const Received& command);
    void Move(Part part, bool far, int ms);
    void Settle();
    void ShowMenu();
    void Send(const std::vector<uint8_t>& bytes);
    void SendText(const std::string& text);
    void ResetState();
    void ResetParsing();

    int master_ = -1;
    std::string device_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;  // the board's state below, between its thread and tests

    std::atomic<Mode> mode_{Mode::Terminal};
    std::atomic<uint16_t> firmware_{0x221};
    std::atomic<uint16_t> configWord_{0};
    std::atomic<bool> wideOffsets_{true};
    std::atomic<int> moveMs_{150};
    std::atomic<int> reject_{0}, corrupt_{0};
    std::atomic<bool> silent_{false}, refusesResync_{false}, powered_{true}, restarted_{false};
    std::atomic<int> queries_{0}, resyncs_{0}, rejected_{0};

    // Frame parsing (board thread only).
    Parse parse_ = Parse::Idle;
    Received frame_;
    std::size_t argsWanted_ = 0;
    uint8_t window_[6] = {};
    bool subMenu_ = false;

    // Machine state (under lock_).
    bool commanded_[kParts] = {};  // far position commanded (down, out, up, unclamped)
    bool far_[kParts] = {};        // where the part stands
    Clock::time_point due_[kParts] = {};
    bool moving_[kParts] = {};
    int carousel_ = 0, carouselTarget_ = 0;
    bool spindleEmpty_ = false;
    uint8_t options_ = 0;
    std::vector<Received> commands_;
    std::string terminalText_;
};

}  // namespace hwsim
