#pragma once
// Fields of the state image or the PLC memory that two threads use at once
// are read and written through std::atomic_ref, so the words the bridge, the
// communication thread and the PLC thread share are never torn or raced.

#include <atomic>

namespace nolvex {

template <typename T>
T load_shared(const T& field) {
    // atomic_ref needs a mutable object; the fields themselves never are const.
    return std::atomic_ref<T>(const_cast<T&>(field)).load();
}

template <typename T, typename V>
void store_shared(T& field, V value) {
    std::atomic_ref<T>(field).store(static_cast<T>(value));
}

// Moves a field from one value to another only if it still holds the first:
// a state machine on one thread then never overwrites a state another thread
// set after it looked. True when the field moved.
template <typename T, typename V, typename W>
bool exchange_shared(T& field, V expected, W desired) {
    T was = static_cast<T>(expected);
    return std::atomic_ref<T>(field).compare_exchange_strong(was, static_cast<T>(desired));
}

}  // namespace nolvex
