#pragma once
// The queue ring of a device object: fixed-size entries, write index, read
// index and count, one slot always free.

#include <memory>

template <typename Entry>
struct DeviceRing {
    // (Not "slots": Qt code that includes this defines it away.)
    explicit DeviceRing(int size) : entries(std::make_unique<Entry[]>(size)), capacity(size) {}

    std::unique_ptr<Entry[]> entries;
    int capacity = 0;
    int write = 0;
    int read = 0;
    int count = 0;

    // One slot stays free, so the ring is full one short of its capacity.
    bool Full() const { return count >= capacity - 1; }
    bool Push(const Entry& entry) {
        if (!entries || Full()) return false;
        entries[write] = entry;
        write = (write + 1) % capacity;
        ++count;
        return true;
    }
    // The i-th entry from the oldest.
    const Entry& At(int i) const { return entries[(read + i) % capacity]; }
    Entry& At(int i) { return entries[(read + i) % capacity]; }
    // Drops the oldest entry.
    void Pop() {
        if (count == 0) return;
        read = (read + 1) % capacity;
        --count;
    }
    void Clear() { write = read = count = 0; }
};

// Deletes the ring's entry storage and empties it.
template <typename Entry>
void ring_free(DeviceRing<Entry>& ring) {
    ring.entries.reset();
    ring.count = 0;
    ring.write = ring.read = 0;
}
