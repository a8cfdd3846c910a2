#pragma once
// The key of every command operation: slot, function code and argument
// layout (A to X); "Special" operations pack their arguments their own way.

#include <cstdint>
#include <span>

namespace nextmove {

enum class Layout : uint8_t { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Special };

struct CommandKey {
    int16_t slot;  // -1 for the operations that are not virtual
    uint16_t code;
    Layout layout;
};

std::span<const CommandKey> command_keys();

class CController;

// Arguments for a call by key: axis, five words, a long and a real; the
// layout takes what it needs in that order.
struct KeyArguments {
    int16_t axis = 0;
    int16_t words[5] = {};
    int32_t long_value = 0;
    float real = 0.0f;
};

struct KeyResults {
    int16_t word = 0;
    int32_t long_value = 0;
    float real = 0.0f;
};

// Calls the operation of a key with a layout (not Special) through the
// layout's packer; returns its status.
uint16_t invoke_key(CController& controller, const CommandKey& key, const KeyArguments& in, KeyResults& out);

}  // namespace nextmove
