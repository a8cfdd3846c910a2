#pragma once
// The blocks between the reader and the writer: first in, first out, at
// most `capacity` blocks of 64 KiB, so the memory of a burn stays bounded
// whatever the size of the image.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace cdw {

constexpr uint32_t kBlockSize = 64 * 1024;

class BlockQueue {
public:
    void reset(size_t capacity, uint32_t sectors_to_write);
    // Waits while the queue is full; false when aborted.
    bool push(std::vector<uint8_t> block);
    // The next block's bytes into `out`; 0 when no more will come (all
    // sectors taken, the reader done, or aborted).
    size_t take(std::vector<uint8_t>& out);
    // Waits until the queue is full or everything is queued; false on abort.
    bool wait_ready();
    // Waits until the writer has taken every sector; false on abort.
    bool wait_drained();
    void set_ready();
    void set_reader_done();
    void abort();
    void clear();
    bool aborted() const { return abort_; }
    size_t queued_bytes();
    uint32_t sectors_to_write();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t>> blocks_;
    size_t capacity_ = 128;
    size_t queued_bytes_ = 0;
    uint32_t sectors_to_write_ = 0;
    bool ready_ = false;
    bool reader_done_ = false;
    std::atomic<bool> abort_{false};
};

}  // namespace cdw
