/*
 * Moves palettes along conveyors, whose paths are lists of control points. Setup refines each
 * path, derives the stepping period and clears the points; after that, stop, release and pass
 * commands put palettes at stations, and StepPalettes advances them as time passes. Occupancy is
 * kept twice and must agree: a palette's record names the point it stands on, and the point's
 * words name the palette and whether it is stopped. A move therefore frees the old point first and
 * then calls stand_on, which writes both sides. Conveyor slots and the palette table share the
 * same slot index.
 */
#include "sim3d/cim/cim_palettes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "platform/log/safe_format.h"
#include "platform/profile/profile.h"
#include "platform/profile/text_convert.h"
#include "platform/time/clock.h"
#include "sim3d/cim/cim_state.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

// Written into each point at setup and read back as the palette's height when it is placed.
constexpr float kPointHeight = 0.06f;
// Limits the catching up after a long pause, such as a slow frame, to eight passes in one call.
constexpr int kMostPassesPerTick = 8;
// A palette moves one point only if this many points ahead are unoccupied.
constexpr int kFreePointsAhead = 5;

// A conveyor removed since it was loaded gave its slot up: its palettes
// went with its clump, so their entries are forgotten, never used.
ConveyorSlot* live_slot(SimWindowContext& context, int k) {
    // The index is not checked here, so k must be a valid slot. A slot without points counts as
    // gone too, which lets callers take a remainder by the number of points.
    ConveyorSlot& slot = conveyor_state(context).entries[static_cast<std::size_t>(k)];
    if (slot.used && slot.clump && !slot.points.empty()) return &slot;
    cim_state(context).palettes[static_cast<std::size_t>(k)].fill(0);
    return nullptr;
}

// The record points straight into the vector's storage, so this must run again after a change that
// replaces the storage, as add_midpoints does.
void sync_record(ConveyorSlot& slot) {
    slot.record.controlPoints = slot.points.empty() ? nullptr : slot.points.data();
    slot.record.numControlPoints = static_cast<std::int32_t>(slot.points.size());
}

// A list that cannot be doubled is kept as it was.
void add_midpoints(SimWindowContext& context, ConveyorSlot& slot) {
    // A list of n points becomes 2n - 1, since nothing is inserted between the last point and the
    // first: 3 points become 5, with the old ones at 0, 2 and 4 and the new ones at 1 and 3.
    const std::size_t n = slot.points.size();
    if (n < 2) return;
    std::vector<ConveyerControlPoint> doubled;
    try {
        // All the memory is obtained before the slot is touched, so a failure leaves its list
        // intact.
        doubled.resize(2 * n - 1);
    } catch (const std::bad_alloc&) {
        SendLineMessage(&context, "Cannot create new CTRL point list.");
        return;
    }
    for (std::size_t i = 0; i < n; ++i) doubled[2 * i] = slot.points[i];
    for (std::size_t i = 0; i + 1 < n; ++i) {
        ConveyerControlPoint& mid = doubled[2 * i + 1];
        mid.x = (slot.points[i].x + slot.points[i + 1].x) / 2;
        mid.z = (slot.points[i].z + slot.points[i + 1].z) / 2;
        // A midpoint is no station, so a station number still belongs to its original point alone.
        mid.station = 0;
    }
    slot.points = std::move(doubled);
}

// Gives the four corners a fixed set of texture coordinates on textured polygons and skips the
// rest. Returning 1 keeps the walk going.
int flip_texture(RwPolygon polygon, void*) {
    if (!RwGetPolygonTexture(polygon)) return 1;
    RwSetPolygonUV(polygon, 0, 1, 0);
    RwSetPolygonUV(polygon, 1, 1, 1);
    RwSetPolygonUV(polygon, 2, 0, 1);
    RwSetPolygonUV(polygon, 3, 0, 0);
    return 1;
}

// Palettes step towards higher indices, so reversing the list is what makes them run the other
// way. The texture is turned to go with it.
void reverse_belt(ConveyorSlot& slot) {
    std::reverse(slot.points.begin(), slot.points.end());
    RwForAllClumpsInHierarchy(
        slot.clump, [](RwClump part, void*) { return RwForAllPolygonsInClump(part, flip_texture, nullptr), 1; },
        nullptr);
}

// The midpoints come first because the period is divided by the final number of points, and the
// record is synchronised once the list has its final form.
void setup_slot(SimWindowContext& context, int k, ConveyorSlot& slot) {
    add_midpoints(context, slot);
    const std::string& file = context.sceneFile;
    if (platform::get_private_profile_int("Conveyers", "Inverse", 0, file) != 0) reverse_belt(slot);
    sync_record(slot);
    const double cycle = platform::strtod_c(
        platform::get_private_profile_string("Conveyer" + std::to_string(k), "CycleTime", "20.0", file));
    CimState& state = cim_state(context);
    // Time for one step in milliseconds: 13 loaded points become 25, and a 20 second cycle gives
    // 20000 / 25 = 800. There is one period for all conveyors, so the last slot set up decides it.
    state.palettePeriod = state.basePalettePeriod =
        static_cast<std::int32_t>(cycle * 1000.0 / static_cast<double>(slot.points.size()));
    bool station = false;
    for (ConveyerControlPoint& point : slot.points) {
        // Sets the height and clears the palette and stopped words, to match the palette table
        // emptied in SetupCimConveyors.
        WritePointWords(point, PointWords{kPointHeight, 0, 0});
        station = station || point.station != 0;
    }
    // A path without a station is reported but stays usable for stepping.
    if (!station) SendLineMessage(&context, "No station found at CTRL point list.");
}

// Gives the first point carrying the station number, or -1 if there is none.
int point_of_station(const ConveyorSlot& slot, int station) {
    for (std::size_t i = 0; i < slot.points.size(); ++i) {
        if (slot.points[i].station == station) return static_cast<int>(i);
    }
    return -1;
}

// A palette's record keeps its number and the point it stands on in the two
// words after the ids, where the label texts read the number.
enum PaletteWord { kNumberWord = 0, kPointWord = 1 };

// The integer is copied bit for bit out of a field of the scale array, without numeric conversion,
// so it must be read and written through this pair. A palette without a record reads as -1, which
// callers treat as no point.
std::int32_t palette_word(RwClump palette, PaletteWord word) {
    std::int32_t value = -1;
    if (const koObjectData* r = ObjectRecord(palette)) std::memcpy(&value, &r->scale[word], sizeof value);
    return value;
}

void set_palette_word(RwClump palette, PaletteWord word, std::int32_t value) {
    if (koObjectData* r = ObjectRecord(palette)) std::memcpy(&r->scale[word], &value, sizeof value);
}

void place_palette(SimWindowContext& context, RwClump palette, const ConveyorSlot& slot, int k) {
    const int count = static_cast<int>(slot.points.size());
    if (k < 0 || k >= count) {
        SendLineMessage(&context, platform::format_message("CTRL point %d not valid in conveyer %s.",
                                                           {std::to_string(k), slot.record.name}));
        return;
    }
    const ConveyerControlPoint& a = slot.points[static_cast<std::size_t>(k)];
    // The last point faces the first: with 25 points, point 24 looks at 25 % 25 = 0.
    const ConveyerControlPoint& b = slot.points[static_cast<std::size_t>((k + 1) % count)];
    double heading = 0;
    // If the two points nearly coincide on both axes there is no usable direction, and the heading
    // stays 0.
    if (std::fabs(a.x - b.x) > 0.0005f || std::fabs(a.z - b.z) > 0.0005f)
        heading = std::atan2(a.z - b.z, a.x - b.x) * 180.0 / M_PI;
    const RwMatrix m = RwScratchMatrix();
    // The rotation replaces whatever the scratch matrix held, and the translation follows it, so
    // the palette turns about its own centre.
    RwRotateMatrix(m, 0, 1, 0, static_cast<RwReal>(-heading), rwREPLACE);
    RwTranslateMatrix(m, a.x, ReadPointWords(a).height, a.z, rwPOSTCONCAT);
    RwTransformClumpJoint(palette, m, rwREPLACE);
}

// The number is stored before the record is attached. On failure the clump is destroyed and 0
// returned; on success the conveyor's clump owns the palette.
RwClump create_palette(SimWindowContext& context, int p, ConveyorSlot& slot) {
    RwModelBegin();
    RwClumpBegin();
    RwSetSurface(0.1f, 0.2f, 0.2f);
    RwSetColor(1, 1, 1);
    RwBlock(0.22f, 0.01f, 0.18f);
    RwSetTag(kPaletteTagBase + p);
    const RwClump palette = RwClumpEnd();
    RwModelEnd();
    koObjectData record;
    std::strncpy(record.type, "PALETTE", sizeof record.type);
    std::memcpy(&record.scale[kNumberWord], &p, sizeof p);
    if (!palette || !AttachObjectRecord(palette, record)) {
        if (palette) RwDestroyClump(palette);
        SendLineMessage(&context,
                        platform::format_message("Cannot create palette %d or it's data.", {std::to_string(p)}));
        return 0;
    }
    // On the conveyor's clump its record is freed with the station records.
    RwAddChildToClump(slot.clump, palette);
    return palette;
}

// Finds the point through the palette's own record, so it must run before stand_on overwrites that
// word. The height survives because the words are read, changed and written back. An index outside
// the list frees nothing.
void free_point(ConveyorSlot& slot, RwClump palette) {
    const int at = palette_word(palette, kPointWord);
    if (at < 0 || at >= static_cast<int>(slot.points.size())) return;
    ConveyerControlPoint& point = slot.points[static_cast<std::size_t>(at)];
    PointWords w = ReadPointWords(point);
    w.palette = 0;
    w.stopped = 0;
    WritePointWords(point, w);
}

// Writes both sides of the occupancy and moves the clump. The caller must have freed the old point
// and must pass a k inside the list, because the point is indexed directly after placing.
void stand_on(SimWindowContext& context, int slotIndex, RwClump palette, int p, int k, bool stopped) {
    ConveyorSlot& slot = conveyor_state(context).entries[static_cast<std::size_t>(slotIndex)];
    set_palette_word(palette, kPointWord, k);
    place_palette(context, palette, slot, k);
    ConveyerControlPoint& point = slot.points[static_cast<std::size_t>(k)];
    PointWords w = ReadPointWords(point);
    w.palette = p;
    w.stopped = stopped ? 1 : 0;
    WritePointWords(point, w);
}

struct Command {
    const char* verb;  // "stop", "release", "pass"
    int palette;
    int conveyor;
    int station;
};

// Verb and reason become part of the format itself, so neither may contain a placeholder; only the
// palette number is filled in, as in "Cannot stop palette 3, Station not found."
void refuse(SimWindowContext& context, const Command& c, const char* why) {
    SendLineMessage(&context, platform::format_message(std::string("Cannot ") + c.verb + " palette %d, " + why,
                                                       {std::to_string(c.palette)}));
}

// Complete only after find_target has returned true. The palette member points into the shared
// table, so a palette created through it is registered at once.
struct Target {
    int slotIndex = -1;
    ConveyorSlot* slot = nullptr;
    int point = -1;
    RwClump* palette = nullptr;  // the slot's entry for the palette number
};

// The common checks: a palette number 0..31 (a negative one would index
// before the slots) and a station on a live conveyor.
bool find_target(SimWindowContext& context, const Command& c, Target& t) {
    if (c.palette < 0 || c.palette >= kPalettesPerConveyor) {
        refuse(context, c, "Not a valid ID.");
        return false;
    }
    const RwClump station = FindConveyorStation(context, c.conveyor, c.station, &t.slotIndex);
    // The slot index is known to be set only when a station was found, so the slot is looked up
    // only then.
    t.slot = station ? live_slot(context, t.slotIndex) : nullptr;
    t.point = t.slot ? point_of_station(*t.slot, c.station) : -1;
    if (!station || t.point < 0) {
        refuse(context, c, "Station not found.");
        return false;
    }
    t.palette =
        &cim_state(context).palettes[static_cast<std::size_t>(t.slotIndex)][static_cast<std::size_t>(c.palette)];
    return true;
}

PointWords words_at(const Target& t) { return ReadPointWords(t.slot->points[static_cast<std::size_t>(t.point)]); }

// A palette put on the line by a command whose checks passed.
bool take_or_create(SimWindowContext& context, const Command& c, Target& t) {
    // An existing palette may be anywhere on this conveyor. Its old point is released here, and
    // the caller must then put it on its new one with stand_on.
    if (*t.palette) {
        free_point(*t.slot, *t.palette);
        return true;
    }
    *t.palette = create_palette(context, c.palette, *t.slot);
    return *t.palette != 0;
}

// The palette is set on the station unstopped, and one pass follows at once for the whole
// conveyor. The result tells whether some palette moved in that pass.
int run_on_free(SimWindowContext& context, const Command& c, Target& t) {
    stand_on(context, t.slotIndex, *t.palette, c.palette, t.point, false);
    return StepConveyorPalettes(context, t.slotIndex);
}

}  // namespace

// Meant to run once for freshly loaded points: another run on the same list would insert midpoints
// again, turning 25 points into 49.
void SetupCimConveyors(SimWindowContext& context) {
    ConveyorState& conveyors = conveyor_state(context);
    CimState& state = cim_state(context);
    for (int k = 0; k <= conveyors.lastSlot && k < kConveyorSlots; ++k) {
        state.palettes[static_cast<std::size_t>(k)].fill(0);
        if (ConveyorSlot* slot = live_slot(context, k)) setup_slot(context, k, *slot);
    }
    // Time starts counting here, so the time spent loading does not turn into steps.
    state.lastPaletteTick = platform::tick_count();
    scene_views().render_all(context);
}

RwClump FindConveyorStation(SimWindowContext& context, int conveyor, std::int32_t tag, int* slotIndex) {
    ConveyorState& conveyors = conveyor_state(context);
    int found = -1;
    for (int k = 0; k <= conveyors.lastSlot && k < kConveyorSlots; ++k) {
        const ConveyorSlot& slot = conveyors.entries[static_cast<std::size_t>(k)];
        // The search does not stop at a match, so if several slots carry the same id the last one
        // wins.
        if (slot.used && slot.clump && slot.record.extId == conveyor) found = k;
    }
    if (found < 0) return 0;
    const RwClump clump = conveyors.entries[static_cast<std::size_t>(found)].clump;
    const koObjectData* record = ObjectRecord(clump);
    if (!record || std::strncmp(record->type, "CNV", sizeof record->type) != 0) return 0;
    // Written as soon as the conveyor is known, even if the tag is then not found; on the earlier
    // returns it is left alone.
    if (slotIndex) *slotIndex = found;
    return RwFindTaggedClump(clump, tag);
}

int CimStopPalette(SimWindowContext& context, int p, int conveyor, int station) {
    const Command c{"stop", p, conveyor, station};
    Target t;
    if (!find_target(context, c, t)) return 0;
    const int count = static_cast<int>(t.slot->points.size());
    // A copy taken before anything changes; the checks below work on the state as the command
    // found it.
    const PointWords here = words_at(t);
    if (here.palette != 0 && here.palette != p) {
        // The palette standing there is shown one point on; it still holds k.
        if (RwClump other = cim_state(context).palettes[static_cast<std::size_t>(t.slotIndex)]
                                                       [static_cast<std::size_t>(here.palette)])
            place_palette(context, other, *t.slot, (t.point + 1) % count);
    }
    if (here.stopped) {
        refuse(context, c, "Palette is stopped at station.");
        return 0;
    }
    if (!take_or_create(context, c, t)) return 0;
    stand_on(context, t.slotIndex, *t.palette, p, t.point, true);
    return 1;
}

// Has two uses. A palette already on the conveyor must be the one stopped at this station. One
// that does not exist yet needs an empty station and is created there. Both then run on.
int CimReleasePalette(SimWindowContext& context, int p, int conveyor, int station) {
    const Command c{"release", p, conveyor, station};
    Target t;
    if (!find_target(context, c, t)) return 0;
    const PointWords here = words_at(t);
    if (*t.palette) {
        if (!here.stopped) return refuse(context, c, "Palette is not stopped."), 0;
        if (here.palette != p) return refuse(context, c, "Palette is not at conveyer list."), 0;
    } else {
        if (here.palette != 0) return refuse(context, c, "Station isn't empty."), 0;
        if (here.stopped) return refuse(context, c, "Other palette is stopped at station."), 0;
    }
    if (!take_or_create(context, c, t)) return 0;
    return run_on_free(context, c, t);
}

// An existing palette is taken from wherever it stands and set on the station, which therefore has
// to be empty; a missing one is created there.
int CimPassPalette(SimWindowContext& context, int p, int conveyor, int station) {
    const Command c{"pass", p, conveyor, station};
    Target t;
    if (!find_target(context, c, t)) return 0;
    const PointWords here = words_at(t);
    if (here.palette != 0) return refuse(context, c, "Station isn't empty."), 0;
    if (here.stopped) return refuse(context, c, "Palette is stopped at station."), 0;
    if (!take_or_create(context, c, t)) return 0;
    return run_on_free(context, c, t);
}

// One pass moves each palette by at most one point. Palettes go in order of number, and a later
// one already sees the points freed or taken by earlier ones in the same pass.
int StepConveyorPalettes(SimWindowContext& context, int k) {
    ConveyorSlot* slot = live_slot(context, k);
    if (!slot) return 0;
    const int count = static_cast<int>(slot->points.size());
    auto point = [&](int i) -> ConveyerControlPoint& { return slot->points[static_cast<std::size_t>(i % count)]; };
    bool moved = false;
    auto& palettes = cim_state(context).palettes[static_cast<std::size_t>(k)];
    for (int p = 0; p < kPalettesPerConveyor; ++p) {
        const RwClump palette = palettes[static_cast<std::size_t>(p)];
        if (!palette) continue;
        const int a = palette_word(palette, kPointWord);
        if (a < 0 || a >= count || ReadPointWords(point(a)).stopped == 1) continue;
        // A station exactly five points ahead holds the palette where it is, until a command sets
        // it on a station. The look ahead wraps: with 25 points, a palette on 22 needs 23, 24, 0,
        // 1 and 2 unoccupied.
        bool clear = point(a + kFreePointsAhead).station == 0;
        for (int d = 1; clear && d <= kFreePointsAhead; ++d) clear = ReadPointWords(point(a + d)).palette == 0;
        if (!clear) continue;
        // The order matters: stand_on overwrites the record's point, after which the old one could
        // no longer be found.
        free_point(*slot, palette);
        stand_on(context, k, palette, p, (a + 1) % count, false);
        moved = true;
    }
    return moved ? 1 : 0;
}

int StepPalettes(SimWindowContext& context) {
    CimState& state = cim_state(context);
    // Also keeps the division below from dividing by zero.
    if (state.palettePeriod <= 0) return 0;
    const std::uint32_t now = platform::tick_count();
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps. With a period
    // of 800, an elapsed 1700 gives two passes.
    const std::uint32_t passes = std::min<std::uint32_t>(
        (now - state.lastPaletteTick) / static_cast<std::uint32_t>(state.palettePeriod), kMostPassesPerTick);
    if (passes == 0) return 0;
    // Time left over, 100 in that example, is dropped, as is whatever exceeds the limit. When no
    // pass was due, the old tick is kept so that time can add up.
    state.lastPaletteTick = now;
    const int last = conveyor_state(context).lastSlot;
    bool moved = false;
    for (std::uint32_t n = 0; n < passes; ++n) {
        // The step stands left of the "or" so that it runs for every slot, even after one has
        // already moved.
        for (int k = 0; k <= last && k < kConveyorSlots; ++k) moved = StepConveyorPalettes(context, k) != 0 || moved;
    }
    return moved ? 1 : 0;
}

// Divides the base period, so factors do not build up: with a base of 800, factor 2 gives 400 and
// factor 4 afterwards gives 200. A negative factor, or one larger than the base, leaves a period
// of zero or less, and StepPalettes then moves nothing.
void ScalePalettePeriod(SimWindowContext& context, int factor) {
    if (factor == 0) return;
    CimState& state = cim_state(context);
    state.palettePeriod = state.basePalettePeriod / factor;
}

}  // namespace ko3d
