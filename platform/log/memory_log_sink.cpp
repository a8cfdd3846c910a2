/*
 * Keeps entries in a vector behind one mutex and hands out copies, so a caller can read its result
 * while other threads go on writing.
 */
#include "platform/log/memory_log_sink.h"

namespace platform {

bool MemoryLogSink::write(const LogEntry& entry) {
    std::lock_guard lock(mutex_);
    // The entry's text is a view that may die after this call, so it is copied.
    entries_.push_back({entry.level, entry.time, std::string(entry.text)});
    return true;
}

std::vector<KeptLogEntry> MemoryLogSink::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> MemoryLogSink::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(entries_.size());
    for (const auto& entry : entries_) {
        texts.push_back(entry.text);
    }
    return texts;
}

void MemoryLogSink::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace platform
