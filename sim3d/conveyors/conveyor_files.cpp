/*
 * Saves a context's conveyors to a profile file and builds them again from it. Saving gathers
 * every change as a list of edits, one numbered section per conveyor plus the total, and writes
 * them in one batch. Loading reads the sections in the same numbering, fills the next slot of the
 * conveyor state, builds the clump from the slot's record and then adds it to the scene, renders
 * and tells the host. Slots are filled without gaps, and lastSlot is the index of the last one in
 * use. The keys and word order written here must match what the readers expect.
 */
#include "sim3d/conveyors/conveyor_files.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/profile/profile.h"
#include "platform/profile/text_convert.h"
#include "sim3d/conveyors/conveyor_geometry.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/protocol_codes.h"

namespace ko3d {
namespace {

using platform::get_private_profile_string;
using platform::ProfileEdit;

constexpr const char* kNull = "NULL";

std::string printf_text(const char* format, auto... values) {
    char text[256];
    // Text longer than 255 characters is cut, never written past the buffer.
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string field(const char (&text)[32]) { return std::string(text, strnlen(text, sizeof text)); }

void section_edits(std::vector<ProfileEdit>& edits, const std::string& section, const ConveyorSlot& slot,
                   float speed) {
    const ConveyerRecord& r = slot.record;
    RwV3d origin;
    RwGetClumpOrigin(slot.clump, &origin);
    auto put = [&](const std::string& key, const std::string& value) { edits.push_back({section, key, value}); };
    put("Width", printf_text("%f", r.width));
    put("Radius", printf_text("%f", r.radius));
    // Derived from the path and not read back by load_section. A path of 3 at speed 0.2 is written
    // as 15.00; speed 0 gives 0.00 instead of a division by zero.
    put("CycleTime", printf_text("%.2f", speed != 0 ? ConveyerPathLength(r) / speed : 0.0f));
    put("Direction", printf_text("%d", r.startDirection));
    // The word order is the one read_basic takes apart by position: name, type, two ids, legs,
    // then the origin's x and z.
    put("Basic", printf_text("%s,%s,%d,%d,%d,%f,%f", field(r.name).c_str(), field(r.type).c_str(), r.intId, r.extId,
                             r.noLegs, origin.x, origin.z));
    put("Parts", printf_text("%d", r.numParts));
    for (int i = 0; i < r.numParts; ++i)
        put(printf_text("Part%d", i), printf_text("%d,%f", r.parts[i].kind, r.parts[i].length));
    put("NumCTRLPt", printf_text("%d", r.numControlPoints));
    for (int i = 0; i < r.numControlPoints; ++i) {
        const ConveyerControlPoint& p = r.controlPoints[i];
        put(printf_text("CTRLPt%d", i), printf_text("%f,%f,%d", p.x, p.z, p.station));
    }
}

// Splits at blanks and commas.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added comma flushes the last word. Runs of separators give no empty words, so "0, 1.5"
    // yields "0" and "1.5".
    for (char c : text + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

template <std::size_t N>
void copy_field(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    // Copies at most N - 1 bytes, so the zero set above always ends the text: a 32-byte field
    // keeps 31 characters.
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

bool read_basic(const std::string& text, ConveyerRecord& r, float& x, float& z) {
    const std::vector<std::string> w = words_of(text);
    // Too few words are refused before the record is touched; words beyond the seventh are
    // ignored.
    if (w.size() < 7) return false;
    copy_field(r.name, w[0]);
    copy_field(r.type, w[1]);
    r.intId = std::atoi(w[2].c_str());
    r.extId = std::atoi(w[3].c_str());
    r.noLegs = std::atoi(w[4].c_str());
    x = static_cast<float>(platform::strtod_c(w[5]));
    z = static_cast<float>(platform::strtod_c(w[6]));
    return true;
}

struct SectionReader {
    std::string section, file;
    // A missing key reads as "NULL", so callers handle it just like an entry that says so.
    std::string text(const std::string& key) const { return get_private_profile_string(section, key, kNull, file); }
};

// The part items and control points; a "NULL" entry is left as an empty
// element (a part item of kind 6, which adds nothing; a point (0, 0)
// without a station).
void read_arrays(const SectionReader& in, int parts, int points, ConveyorSlot& slot) {
    // Sized in full at once, with defaults that survive for entries that are absent. An entry with
    // a kind but no length keeps length 0.
    slot.parts.assign(static_cast<std::size_t>(parts), ConveyerPartItem{6, 0});
    for (int i = 0; i < parts; ++i) {
        const std::vector<std::string> w = words_of(in.text("Part" + std::to_string(i)));
        if (w.empty() || w[0] == kNull) continue;
        slot.parts[static_cast<std::size_t>(i)].kind = std::atoi(w[0].c_str());
        if (w.size() > 1) slot.parts[static_cast<std::size_t>(i)].length = static_cast<float>(platform::strtod_c(w[1]));
    }
    slot.points.assign(static_cast<std::size_t>(points), ConveyerControlPoint{});
    for (int i = 0; i < points; ++i) {
        const std::vector<std::string> w = words_of(in.text("CTRLPt" + std::to_string(i)));
        // A point needs all three words; with fewer it stays at its default instead of being half
        // filled.
        if (w.size() < 3 || w[0] == kNull) continue;
        ConveyerControlPoint& p = slot.points[static_cast<std::size_t>(i)];
        p.x = static_cast<float>(platform::strtod_c(w[0]));
        p.z = static_cast<float>(platform::strtod_c(w[1]));
        p.station = std::atoi(w[2].c_str());
    }
    // The record points into the slot's own vectors, so they must not grow or be reassigned while
    // the record is in use. The pointers are taken here, after the last resize.
    slot.record.parts = slot.parts.data();
    slot.record.controlPoints = slot.points.data();
    slot.record.numParts = parts;
    slot.record.numControlPoints = points;
    slot.used = true;
}

// A skipped section is unusable and loading goes on with the next one; failed means the clump
// could not be built, which ends the load.
enum class Loaded { built, skipped, failed };

Loaded load_section(SimWindowContext& context, ConveyorState& state, const SectionReader& in) {
    const std::string width = in.text("Width"), radius = in.text("Radius"), direction = in.text("Direction"),
                      basic = in.text("Basic");
    if (width == kNull || radius == kNull || direction == kNull || basic == kNull) return Loaded::skipped;
    // Claims the next slot; from -1 the first becomes 0. Both failure exits below give it back,
    // and LoadConveyers has checked that there is room.
    ConveyorSlot& slot = state.entries[static_cast<std::size_t>(++state.lastSlot)];
    ConveyerRecord& r = slot.record;
    float x = 0, z = 0;
    // A missing count reads as "NULL", which atoi turns into 0, and the check below refuses it.
    const int parts = std::atoi(in.text("Parts").c_str()), points = std::atoi(in.text("NumCTRLPt").c_str());
    // Counts beyond what a section can hold are as bad as none.
    if (!read_basic(basic, r, x, z) || parts <= 0 || points <= 0 || parts > 4096 || points > 4096) {
        // The fields may be partly filled by now, and the next section will use this same slot, so
        // it is emptied first.
        slot = ConveyorSlot{};
        --state.lastSlot;
        return Loaded::skipped;
    }
    r.width = static_cast<float>(platform::strtod_c(width));
    r.radius = static_cast<float>(platform::strtod_c(radius));
    r.startDirection = std::atoi(direction.c_str());
    read_arrays(in, parts, points, slot);
    // Needs the finished record, with its arrays in place, so it comes after read_arrays.
    const RwClump clump = BuildConveyer(context, r, x, z);
    if (!clump) {
        slot = ConveyorSlot{};
        --state.lastSlot;
        return Loaded::failed;
    }
    AttachConveyorRecord(clump, r);
    slot.clump = clump;
    RwAddClumpToScene(context.scene, clump);
    scene_views().render_all(context);
    // Posted once the conveyor is attached, in the scene and drawn, so the host can ask for it by
    // the id in lParam.
    host_sink().post_message(context.hostWindow, WM_SIM_CONVEYER_CREATED, 0, r.intId);
    return Loaded::built;
}

}  // namespace

bool SaveConveyers(SimWindowContext& context, const std::string& file) {
    ConveyorState& state = conveyor_state(context);
    // The speed comes from the file being saved to, 0.2 if it has none, and serves only to work
    // out CycleTime.
    const float speed =
        static_cast<float>(platform::strtod_c(get_private_profile_string("Conveyers", "DefaultSpeed", "0.2", file)));
    std::vector<ProfileEdit> edits;
    int written = 0;
    for (int i = 0; i <= state.lastSlot; ++i) {
        const ConveyorSlot& slot = state.entries[static_cast<std::size_t>(i)];
        if (!slot.used || !slot.clump) continue;
        // Sections are numbered by conveyors written, not by slot: with slots 0 and 2 in use they
        // become Conveyer0 and Conveyer1. Loading counts up from 0 and relies on there being no
        // gaps.
        const std::string section = "Conveyer" + std::to_string(written++);
        edits.push_back({section, std::nullopt, std::nullopt});  // no stale part items
        section_edits(edits, section, slot, speed);
    }
    // Sections of conveyors since deleted would come back with the next save.
    for (int i = written; i < kConveyorSlots; ++i)
        edits.push_back({"Conveyer" + std::to_string(i), std::nullopt, std::nullopt});
    edits.push_back({"General", "NumConveyers", std::to_string(written)});
    return platform::write_private_profile_batch(edits, file);
}

int LoadConveyers(SimWindowContext& context, const std::string& file) {
    ConveyorState& state = conveyor_state(context);
    state.lastSlot = -1;
    const int count = platform::get_private_profile_int("General", "NumConveyers", 0, file);
    if (count <= 0) return 0;
    // i counts sections and lastSlot counts conveyors built. If the second of three sections is
    // skipped, the first and third land in slots 0 and 1. Sections left over once the slots are
    // full are not read.
    for (int i = 0; i < count && state.lastSlot < kConveyorSlots - 1; ++i) {
        const SectionReader in{"Conveyer" + std::to_string(i), file};
        // Conveyors built before the failure stay in the scene and in their slots, although the
        // result is 0.
        if (load_section(context, state, in) == Loaded::failed) return 0;
    }
    return 1;
}

}  // namespace ko3d
