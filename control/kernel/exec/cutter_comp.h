#pragma once
// Cutter radius compensation: while it is on, every move in the
// compensation plane becomes an offset element at the tool radius beside the
// programmed path; consecutive elements are joined at their corners
// (intersection, or extension to a cut line for outside corners and
// reversals); moves that would cut backwards are dropped or reported; and
// the records are released to the run queue behind a look-ahead of 1 to 32
// elements. Records are changed in place; only connecting lines and arcs
// are added.

#include <array>
#include <cstdint>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/geometry.h"

struct ExecEngine;

// Texts of the compensation's messages (also keys of the language file).
inline constexpr const char* kOvercutMessage = "ERROR! Motion will cause overcutting.";
inline constexpr const char* kCompAtProgramEnd = "Warning! Cutter Comp should be cancelled before Program End";
inline constexpr const char* kCompBufferError = "Warning!  Error occured with motion in Cutter Comp Buffer";

constexpr double kCompPi = 3.14159265358979323846;

// Corner thresholds, radians.
constexpr double kRejoinStraightTurn = 0.08726646259971649;  // 5 degrees
constexpr double kRejoinFullTurn = 6.19591884457987;         // 355 degrees
constexpr double kReversalBand = 0.0174532925199433;         // 1 degree

enum CompElementFlags : uint32_t {
    ELEM_PREV_RADIUS_ZERO = 0x1,
    ELEM_RADIUS_ZERO = 0x2,
    ELEM_REJOINED = 0x4,
};

struct CompElement {
    bool used = false;
    CommandBlock* source = nullptr;
    BlockList before;  // records that arrived since the previous element; run at this one's start
    BlockList after;   // connecting lines and arcs made when this element was finished
    BlockList behind;  // records of a dropped element, and those a cancel releases with it
    bool arc = false;
    bool left = true;
    uint32_t flags = 0;
    double prevRadius = 0, radius = 0;
    Vec2 start, end;  // programmed, in the plane
    Vec2 startNormal, endNormal;
    Vec2 offStart, offEnd;
    Vec2 tanStart, tanEnd;  // programmed unit tangents
    Vec2 dirStart, dirEnd;  // of the offset element
    Vec2 centre;
    double progRadius = 0, offRadius = 0;
    double progSweep = 0;  // signed, radians
    bool invalid = false, finished = false, final = false;
    Vec2 finishedStart, finishedEnd;
    Vec2 lastBefore;  // the last point before it was finished
    bool lastBeforeValid = false;
};

constexpr int kCompRing = 34;

// What the compensation keeps between records.
struct CutterComp {
    std::array<CompElement, kCompRing> ring{};
    int lastTaken = kCompRing - 1;
    CompElement* pending = nullptr;
    std::array<CompElement*, kCompRing> waiting{};  // oldest first
    int waitingCount = 0;
    double radius = 0;  // the radius in force
    Vec2 last;
    bool lastValid = false;
    bool lastWasFeed = false;
    double lastFeed = 0;
    int32_t error = 0;  // the error of the record being processed
    // The path was let go for a barrier: the tool stands at `last`, and the
    // next move goes on from there.
    bool releasedForBarrier = false;
};

CutterComp& cutter_comp();

// The compensation step of the look-ahead (installed by cutter_comp_install).
int32_t comp_process(ExecEngine* engine, CommandBlock* record, BlockList* out, BlockList* hold);
// Frees what the elements hold and forgets them (the end of a run).
void cutter_comp_clear();
void cutter_comp_install();

// --- internal to the compensation ------------------------------------------------
// Fills a fresh element from a move; 0, or 16 for a radius change on an arc.
int32_t comp_element_build(CompElement& e, CommandBlock* move, double radius, int32_t phase,
                           const AxisPoint* direction);
// The finishing of an element at a point (its source's plane end).
void comp_finish_at(CompElement& e, Vec2 point);
// A connecting line from the last point, appended to the element's `after`
// list. `next` (may be null) is a line element whose direction it must not reverse.
void comp_connect(CompElement& e, Vec2 target, const CompElement* next);
// Joins the pending element with the next one: 0 or 14/15.
int32_t comp_join(CompElement& p, CompElement& n);
// An overcut of a finished element.
bool comp_overcut(const CompElement& e);
Vec2 comp_normal(Vec2 direction, double radius, bool left);
// The plane axes in force.
int comp_first_axis();
int comp_second_axis();
