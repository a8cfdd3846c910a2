#include "sim3d/objects/object_record_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ko3d {
namespace {

bool to_int(const std::string& text, std::int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > 0xffffffffLL) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool to_float(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return *end == '\0';
}

bool to_floats(const std::string& text, float (&out)[3]) {
    std::stringstream parts(text);
    std::string part;
    for (float& value : out) {
        if (!std::getline(parts, part, ',') || !to_float(part, value)) return false;
    }
    return !std::getline(parts, part, ',');
}

template <std::size_t N>
bool copy_word(char (&to)[N], const std::string& word) {
    if (word.size() >= N) return false;
    std::memset(to, 0, N);
    std::memcpy(to, word.data(), word.size());
    return true;
}

bool apply_key(koObjectData& r, const std::string& key, const std::string& value) {
    if (key == "ext") return to_int(value, r.extId);
    if (key == "scale") return to_floats(value, r.scale);
    if (key == "placement") return to_int(value, r.placement);
    if (key == "slide") return to_float(value, r.slideLength);
    if (key == "capacity") return to_int(value, r.capacity);
    if (key == "input") return to_int(value, r.digitalInput);
    if (key == "vertex") return to_int(value, r.approachVertex);
    if (key == "material") return to_int(value, r.material);
    if (key == "color") return to_int(value, r.color);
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
    koObjectData r;
    if (!copy_word(r.type, type) || !copy_word(r.name, name)) {
        error = "a type or name has at most 31 characters";
        return false;
    }
    if (!to_int(id, r.intId)) {
        error = "the internal id is no number: " + id;
        return false;
    }
    std::string word;
    while (words >> word) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos || !apply_key(r, word.substr(0, equals), word.substr(equals + 1))) {
            error = "cannot read " + word;
            return false;
        }
    }
    record = r;
    return true;
}

}  // namespace ko3d
