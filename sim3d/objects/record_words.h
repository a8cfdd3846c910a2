#pragma once
// The words of a record written as one line of text (objects, conveyors):
// a few leading words, then `key=value` words. Shared so that every such
// line reads its numbers and reports a bad word the same way.

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

namespace ko3d {

// A whole decimal number of the 32-bit range; false for any other text.
bool record_int(const std::string& text, std::int32_t& out);

// A whole number in C notation (0x hexadecimal, 0 octal) up to 0xffffffff,
// kept in 32 bits (colours and masks use the top bit); false otherwise.
bool record_word_bits(const std::string& text, std::int32_t& out);

// A float that is the whole text; false otherwise.
bool record_float(const std::string& text, float& out);

// Applies each `key=value` word left in `words`; a word without "=" or one
// `apply` refuses fails the line with "cannot read WORD" in `error`.
bool apply_key_words(std::istringstream& words,
                     const std::function<bool(const std::string& key, const std::string& value)>& apply,
                     std::string& error);

}  // namespace ko3d
