/*
 * Turns one line of text into a conveyor definition: a name, an internal id, then keyed values.
 * The values are gathered in a local definition and handed over only when everything has parsed,
 * so a failure leaves the caller's definition as it was. The path itself is not checked here.
 */
#include "sim3d/conveyors/conveyor_text.h"

#include <cstring>
#include <sstream>

#include "sim3d/objects/record_words.h"

namespace ko3d {
namespace {

// Empty text gives no parts and a trailing separator adds none, but a doubled one gives an empty
// part in the middle.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// "4:1.5,0" gives a straight of 1.5 and a turn of kind 0 with length 0. An empty item between
// commas is refused.
bool read_parts(const std::string& text, std::vector<ConveyerPartItem>& parts) {
    for (const std::string& item : split(text, ',')) {
        const std::vector<std::string> p = split(item, ':');
        ConveyerPartItem part;
        if (p.empty() || p.size() > 2 || !record_int(p[0], part.kind)) return false;
        if (p.size() == 2 && !record_float(p[1], part.length)) return false;
        parts.push_back(part);
    }
    return true;
}

// All three fields are required: "0.5:-0.2:3" is station 3 at x 0.5, z -0.2, and a point without a
// station needs an explicit 0.
bool read_points(const std::string& text, std::vector<ConveyerControlPoint>& points) {
    for (const std::string& item : split(text, ',')) {
        const std::vector<std::string> p = split(item, ':');
        ConveyerControlPoint point;
        if (p.size() != 3 || !record_float(p[0], point.x) || !record_float(p[1], point.z) || !record_int(p[2], point.station))
            return false;
        points.push_back(point);
    }
    return true;
}

// An unknown key fails just like a bad value. Numbers overwrite the earlier value, while the two
// lists append to it.
bool apply_key(ConveyerDefinition& d, const std::string& key, const std::string& value) {
    ConveyerRecord& r = d.record;
    if (key == "ext") return record_int(value, r.extId);
    if (key == "nolegs") return record_int(value, r.noLegs);
    if (key == "dir") return record_int(value, r.startDirection);
    if (key == "width") return record_float(value, r.width);
    if (key == "radius") return record_float(value, r.radius);
    if (key == "parts") return read_parts(value, d.parts);
    if (key == "points") return read_points(value, d.points);
    return false;
}

}  // namespace

bool ParseConveyerText(std::string_view text, ConveyerDefinition& definition, std::string& error) {
    std::istringstream words{std::string(text)};
    std::string name, id;
    if (!(words >> name >> id)) {
        error = "a conveyor needs a name and an internal id";
        return false;
    }
    ConveyerDefinition d;
    // The field is zeroed, so 31 characters at most leave its last byte as the ending zero.
    if (name.size() >= sizeof d.record.name) {
        error = "a name has at most 31 characters";
        return false;
    }
    std::memcpy(d.record.name, name.data(), name.size());
    std::memcpy(d.record.type, "CNV", 3);
    // Defaults, set before the keys are applied so that a key can replace them.
    d.record.width = 0.2f;
    d.record.radius = 0.3f;
    if (!record_int(id, d.record.intId)) {
        error = "the internal id is no number: " + id;
        return false;
    }
    const auto apply = [&d](const std::string& key, const std::string& value) { return apply_key(d, key, value); };
    if (!apply_key_words(words, apply, error)) return false;
    definition = std::move(d);
    ConveyerRecord& r = definition.record;
    // Set after the move, so that they point into the caller's own vectors. The definition must
    // outlive any use of the record, and a copy of it would still point at the original's arrays.
    r.parts = definition.parts.data();
    r.numParts = static_cast<std::int32_t>(definition.parts.size());
    r.controlPoints = definition.points.empty() ? nullptr : definition.points.data();
    r.numControlPoints = static_cast<std::int32_t>(definition.points.size());
    return true;
}

}  // namespace ko3d
