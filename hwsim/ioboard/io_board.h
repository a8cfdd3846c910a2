#pragma once
// A serial input/output board with 64 inputs and 48 outputs on the far side
// of a pseudo-terminal: it takes 11-byte requests (lead byte 1, output word,
// CRC-16/MODBUS) and answers each with a data reply carrying its inputs, or,
// on demand, a status reply, a reply with a bad CRC, a reply of another
// length, a reply with bytes trailing it, or silence.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace hwsim {

class IoBoard {
public:
    enum class Answer { Data, Status, BadCrc, OddLength, Trailing, Silent };

    IoBoard() = default;
    ~IoBoard();
    IoBoard(const IoBoard&) = delete;
    IoBoard& operator=(const IoBoard&) = delete;

    // Opens the pseudo-terminal pair and starts answering; false with the reason.
    bool Start(std::string* error = nullptr);
    void Stop();
    // The device the broker opens (the pseudo-terminal's slave side).
    const std::string& DevicePath() const { return device_; }

    // What the next replies are: `value` is the status code of a status
    // reply and the length of an odd-length reply (with its own valid CRC).
    void SetAnswer(Answer answer, int value = 0);
    void SetInputs(uint64_t inputs) { inputs_.store(inputs); }
    uint64_t Outputs() const { return outputs_.load(); }
    std::array<uint8_t, 11> LastRequest() const;
    int RequestsTaken() const { return requests_.load(); }
    // Waits (generously) until `count` requests have been answered.
    bool WaitForRequests(int count, int timeoutMs = 10000) const;

    // Takes bytes as if the broker had sent them: the frames without a
    // line, for fuzzing. Only on a board that is not started (its replies
    // then go nowhere).
    void TakeBytes(const uint8_t* bytes, std::size_t count);

private:
    void Serve();
    void TakeByte(uint8_t byte);
    void AnswerRequest(const std::array<uint8_t, 11>& request);

    int master_ = -1;
    std::string device_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> inputs_{0};
    std::atomic<uint64_t> outputs_{0};
    std::atomic<int> requests_{0};
    std::atomic<int> answer_{0};
    std::atomic<int> value_{0};
    mutable std::mutex lock_;
    std::array<uint8_t, 11> last_{};
    std::array<uint8_t, 11> pending_{};
    std::size_t pendingCount_ = 0;
};

}  // namespace hwsim
