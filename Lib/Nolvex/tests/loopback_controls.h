/*
 * Loads the bridge library at run time, resolves its exported functions into plain function
 * pointers and restarts the bridge before a test uses it. The setters pass straight through to
 * those pointers. The readers build on one another: controller_writes narrows controller_traffic,
 * which narrows traffic, and accepted_sequences reads the heads of accepted_blocks. As the bridge
 * is process-wide, constructing a second object on the same file restarts it under the first.
 */
#pragma once
// The simulation bridge's test controls, bound from the same library file the
// broker loads (so both reach the one process-wide loopback bridge).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dynlib/dynamic_library.h"
#include "platform/time/clock.h"

namespace nolvex::testing {

struct Access {
    char kind;
    int32_t bank, number, value;
    bool done;
    // Compares all five fields, so an expected entry must match done as well as the register and
    // value.
    bool operator==(const Access&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Access& a) {
    // A failed write of 0 to 3/25 prints as "W 3/25 = 0 (failed)"; a completed one has no suffix.
    return out << a.kind << ' ' << a.bank << '/' << a.number << " = " << a.value << (a.done ? "" : " (failed)");
}

class LoopbackControls {
public:
    explicit LoopbackControls(const std::string& file = "Pontiro_Emluator.dll")
        : library_(platform::DynamicLibrary::load(file)) {
        // Throwing here keeps the symbol lookups below from running on a library that did not
        // load.
        if (!library_) throw std::runtime_error(library_.error());
        restart_ = library_.symbol<void (*)()>("PontiroEmluator_Restart");
        refuse_ = library_.symbol<void (*)(int32_t)>("PontiroEmluator_RefuseSockets");
        silent_ = library_.symbol<void (*)(int32_t)>("PontiroEmluator_GoSilent");
        record_ = library_.symbol<void (*)(int32_t)>("PontiroEmluator_Record");
        count_ = library_.symbol<int32_t (*)()>("PontiroEmluator_TrafficCount");
        entry_ = library_.symbol<int32_t (*)(int32_t, char*, int32_t*, int32_t*, int32_t*, uint8_t*)>(
            "PontiroEmluator_TrafficEntry");
        set_ = library_.symbol<void (*)(int32_t, int32_t, int32_t)>("PontiroEmluator_SetRegister");
        get_ = library_.symbol<int32_t (*)(int32_t, int32_t)>("PontiroEmluator_GetRegister");
        acceptedCount_ = library_.symbol<int32_t (*)()>("PontiroEmluator_AcceptedCount");
        acceptedBlock_ = library_.symbol<int32_t (*)(int32_t, uint8_t*)>("PontiroEmluator_AcceptedBlock");
        useClock_ = library_.symbol<void (*)(platform::Clock*)>("PontiroEmluator_UseClock");
        estop_ = library_.symbol<void (*)(int32_t)>("PontiroEmluator_SetEmergencyStop");
        axisBits_ = library_.symbol<void (*)(uint32_t)>("PontiroEmluator_SetAxisBits");
        // Calls through restart_, so it must stay after that lookup.
        restart_();
    }

    void refuse_sockets(int32_t error) { refuse_(error); }
    void go_silent(bool silent) { silent_(silent ? 1 : 0); }
    // Only switches recording on; no method here switches it off.
    void record() { record_(1); }
    void set_register(int32_t bank, int32_t number, int32_t value) { set_(bank, number, value); }
    int32_t get_register(int32_t bank, int32_t number) { return get_(bank, number); }
    // The blocks the controller took, in order, and their sequence numbers.
    std::vector<std::array<uint8_t, 80>> accepted_blocks() {
        std::vector<std::array<uint8_t, 80>> out(static_cast<size_t>(acceptedCount_()));
        // The call passes no length, so the 80-byte element size must cover what the library
        // writes per block.
        for (size_t i = 0; i < out.size(); ++i) acceptedBlock_(static_cast<int32_t>(i), out[i].data());
        return out;
    }
    std::vector<int32_t> accepted_sequences() {
        std::vector<int32_t> out;
        for (const auto& block : accepted_blocks()) {
            int32_t sequence;
            // The sequence is the block's first four bytes in host byte order; memcpy avoids an
            // unaligned read from the byte array.
            std::memcpy(&sequence, block.data(), 4);
            out.push_back(sequence);
        }
        return out;
    }
    void use_clock(platform::Clock* clock) { useClock_(clock); }
    void set_emergency_stop(bool on) { estop_(on ? 1 : 0); }
    void set_axis_bits(uint32_t bits) { axisBits_(bits); }

    std::vector<Access> traffic() {
        std::vector<Access> out;
        // Read once, so entries added during the loop wait for the next call.
        const int32_t n = count_();
        for (int32_t i = 0; i < n; ++i) {
            Access a{};
            uint8_t done = 0;
            // An index for which the call returns 0 is skipped, so the result can be shorter than
            // n.
            if (entry_(i, &a.kind, &a.bank, &a.number, &a.value, &done)) {
                a.done = done != 0;
                out.push_back(a);
            }
        }
        return out;
    }

    // The accesses that reached the controller (the bridge's own settings
    // left out).
    std::vector<Access> controller_traffic() {
        std::vector<Access> out;
        // Drops bank 0 numbers 99 and 0xFFF4 (65524) upwards; 0/1 and 3/99 both stay.
        for (const Access& a : traffic())
            if (!(a.bank == 0 && (a.number == 99 || a.number >= 0xFFF4))) out.push_back(a);
        return out;
    }

    // The register writes among them.
    std::vector<Access> controller_writes() {
        std::vector<Access> out;
        // Failed writes stay in, since done is not tested.
        for (const Access& a : controller_traffic())
            if (a.kind == 'W') out.push_back(a);
        return out;
    }

private:
    platform::DynamicLibrary library_;
    void (*restart_)();
    void (*refuse_)(int32_t);
    void (*silent_)(int32_t);
    void (*record_)(int32_t);
    int32_t (*count_)();
    int32_t (*entry_)(int32_t, char*, int32_t*, int32_t*, int32_t*, uint8_t*);
    void (*set_)(int32_t, int32_t, int32_t);
    int32_t (*get_)(int32_t, int32_t);
    int32_t (*acceptedCount_)();
    int32_t (*acceptedBlock_)(int32_t, uint8_t*);
    void (*useClock_)(platform::Clock*);
    void (*estop_)(int32_t);
    void (*axisBits_)(uint32_t);
};

}  // namespace nolvex::testing
