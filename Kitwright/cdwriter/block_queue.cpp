/*
 * A bounded queue that passes blocks from a reader thread to a writer thread, with its state under
 * one mutex and its waits on one condition variable. push waits while the queue is full and take
 * while it is empty; wait_ready holds the writer back until enough is queued or the reader is
 * done. abort releases every wait, and only reset clears it.
 */
#include "Kitwright/cdwriter/block_queue.h"

namespace cdw {

void BlockQueue::reset(size_t capacity, uint32_t sectors_to_write) {
    std::lock_guard guard(mutex_);
    blocks_.clear();
    // push keeps one place free, so a capacity of 1 would leave no room and block for good.
    capacity_ = capacity < 2 ? 2 : capacity;
    queued_bytes_ = 0;
    sectors_to_write_ = sectors_to_write;
    ready_ = reader_done_ = false;
    abort_ = false;
}

bool BlockQueue::push(std::vector<uint8_t> block) {
    std::unique_lock lock(mutex_);
    // The writer starts once the queue is full: with one place left the
    // reader waits and lets it begin.
    changed_.wait(lock, [&] { return abort_ || blocks_.size() < capacity_ - 1; });
    if (abort_) return false;
    queued_bytes_ += block.size();
    blocks_.push_back(std::move(block));
    if (blocks_.size() >= capacity_ - 1) ready_ = true;
    changed_.notify_all();
    return true;
}

size_t BlockQueue::take(std::vector<uint8_t>& out) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abort_ || sectors_to_write_ == 0 || !blocks_.empty() || reader_done_; });
    // Blocks still queued after the reader is done are handed out before 0 is returned.
    if (abort_ || blocks_.empty()) return 0;
    out = std::move(blocks_.front());
    blocks_.pop_front();
    queued_bytes_ -= out.size();
    // Whole sectors only: 5000 bytes count as 2.
    const uint32_t sectors = static_cast<uint32_t>(out.size() / 2048);
    sectors_to_write_ = sectors_to_write_ > sectors ? sectors_to_write_ - sectors : 0;
    changed_.notify_all();
    return out.size();
}

bool BlockQueue::wait_ready() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abort_ || ready_; });
    return !abort_;
}

bool BlockQueue::wait_drained() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abort_ || blocks_.empty(); });
    return !abort_;
}

void BlockQueue::set_ready() {
    std::lock_guard guard(mutex_);
    ready_ = true;
    changed_.notify_all();
}

void BlockQueue::set_reader_done() {
    std::lock_guard guard(mutex_);
    reader_done_ = true;
    // Input too short to fill the queue must still release wait_ready.
    ready_ = true;
    changed_.notify_all();
}

void BlockQueue::abort() {
    std::lock_guard guard(mutex_);
    abort_ = true;
    changed_.notify_all();
}

void BlockQueue::clear() {
    std::lock_guard guard(mutex_);
    blocks_.clear();
    queued_bytes_ = 0;
    changed_.notify_all();
}

size_t BlockQueue::queued_bytes() {
    std::lock_guard guard(mutex_);
    return queued_bytes_;
}

uint32_t BlockQueue::sectors_to_write() {
    std::lock_guard guard(mutex_);
    return sectors_to_write_;
}

}  // namespace cdw
