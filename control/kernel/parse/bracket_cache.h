#pragma once
// The bracket expressions of NC lines, each read once: a macro loop parses
// the same lines over and over, and only the numbers of their V values and
// macro variables change. A bracket's text (before its references are
// substituted) keys its compiled form.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "control/kernel/parse/expression.h"

struct BracketSlot {
    enum Kind : uint8_t { V_VALUE, VARIABLE, INDIRECT };
    Kind kind = VARIABLE;
    int number = 0;  // V1..V10, or the variable (the one naming it when indirect)
};

struct CompiledBracket {
    std::vector<BracketSlot> slots;
    CompiledExpression expression;  // not usable: substitute and evaluate the text
};

// Whether the text holds a macro variable or a V value, which only a
// substitution (or a compiled form) turns into numbers.
bool bracket_has_reference(std::string_view text);

class BracketCache {
public:
    // Compiled on first use.
    const CompiledBracket& Get(std::string_view text);
    std::size_t Size() const { return entries_.size(); }

private:
    // A program of many distinct brackets must not grow it without bound.
    static constexpr std::size_t kMaxEntries = 4096;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, CompiledBracket, Hash, std::equal_to<>> entries_;
};
