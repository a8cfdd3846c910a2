/*
 * Turns one line of text into an object record: type, name and internal id in that order, then
 * optional keys with values. Everything is read into a local record that replaces the caller's
 * only when the whole text is valid, so a failure changes nothing but the error text.
 */
#include "sim3d/objects/object_record_text.h"

#include <cstring>
#include <sstream>

#include "sim3d/objects/record_words.h"

namespace ko3d {
namespace {

// Needs three numbers separated by commas: "1,2" and "1,2,3,4" both fail. Values read before a
// failure stay in out.
bool to_floats(const std::string& text, float (&out)[3]) {
    std::stringstream parts(text);
    std::string part;
    for (float& value : out) {
        if (!std::getline(parts, part, ',') || !record_float(part, value)) return false;
    }
    return !std::getline(parts, part, ',');
}

// The array needs a closing zero, so a field of 32 takes at most 31 characters. A longer word is
// refused, not cut.
template <std::size_t N>
bool copy_word(char (&to)[N], const std::string& word) {
    if (word.size() >= N) return false;
    std::memset(to, 0, N);
    std::memcpy(to, word.data(), word.size());
    return true;
}

// False means either an unknown key or a value that cannot be read.
bool apply_key(koObjectData& r, const std::string& key, const std::string& value) {
    if (key == "ext") return record_word_bits(value, r.extId);
    if (key == "scale") return to_floats(value, r.scale);
    if (key == "placement") return record_word_bits(value, r.placement);
    if (key == "slide") return record_float(value, r.slideLength);
    if (key == "capacity") return record_word_bits(value, r.capacity);
    if (key == "input") return record_word_bits(value, r.digitalInput);
    if (key == "vertex") return record_word_bits(value, r.approachVertex);
    if (key == "material") return record_word_bits(value, r.material);
    if (key == "color") return record_word_bits(value, r.color);
    return false;
}

}  // namespace

bool ParseObjectRecordText(std::string_view text, koObjectData& record, std::string& error) {
    std::istringstream words{std::string(text)};
    std::string type, name, id;
    if (!(words >> type >> name >> id)) {
        error = "a record needs a type, a name and an internal id";
        return false;
    }
    // Keys absent from the text leave their fields as a new record has them, not as the caller's
    // record had them.
    koObjectData r;
    if (!copy_word(r.type, type) || !copy_word(r.name, name)) {
        error = "a type or name has at most 31 characters";
        return false;
    }
    if (!record_word_bits(id, r.intId)) {
        error = "the internal id is no number: " + id;
        return false;
    }
    const auto apply = [&r](const std::string& key, const std::string& value) { return apply_key(r, key, value); };
    if (!apply_key_words(words, apply, error)) return false;
    record = r;
    return true;
}

}  // namespace ko3d
