/*
 * Turns a set of measured values into poses, shades and digit textures on the tagged parts of a
 * panel model. A command line is parsed into a ProcessCtrlItem, or a caller supplies one, and the
 * item's type selects one of three drawing routines. Each routine looks up the parts it needs
 * before it moves the first one. Most poses replace the joint, so redrawing the same item gives
 * the same picture; the valve turns and the shared pump angle instead advance from draw to draw.
 */
#include "sim3d/cell/process_control.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim3d/cell/machine_parts.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/file_builders.h"
#include "sim3d/objects/object_builders.h"

namespace ko3d {
namespace {

// The parts of one drawing, found first: a drawing with a part missing
// changes nothing.
class Parts {
public:
    explicit Parts(RwClump root) : root_(root) {}
    // Tag b is searched only below the part tagged a, so tag 1 under 111 and tag 1 under 112 stay
    // distinct. One miss clears ok_ for good, which lets a caller do all its lookups and test
    // once.
    RwClump at(int a, int b = 0) {
        RwClump p = root_ ? RwFindTaggedClump(root_, a) : 0;
        if (p && b) p = RwFindTaggedClump(p, b);
        if (!p) ok_ = false;
        return p;
    }
    bool ok() const { return ok_; }

private:
    RwClump root_;
    bool ok_ = true;
};

// The shift is added after the scaling and is therefore not scaled itself. Both replace the old
// joint, so stretches don't build up over repeated draws.
void stretch_up(RwClump part, float sy, float up, float sxz = 1) {
    const RwMatrix m = RwScratchMatrix();
    RwScaleMatrix(m, sxz, sy, sxz, rwREPLACE);
    RwTranslateMatrix(m, 0, up, 0, rwPOSTCONCAT);
    RwTransformClumpJoint(part, m, rwREPLACE);
}

void move_up(RwClump part, float up) { PosePartAt(part, 0, up, 0); }

void turn(RwClump part, float degrees, RwV3d axis = {0, 0, 1}) { PosePartTurned(part, axis, degrees); }

// Unlike turn, this adds to the joint's present transform: two calls of 20 degrees leave the part
// turned by 40.
void turn_added(RwClump part, float degrees) {
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, 0, 1, 0, degrees, rwREPLACE);
    RwTransformClumpJoint(part, m, rwPOSTCONCAT);
}

void show(RwClump part, bool on) { RwSetClumpState(part, on ? rwON : rwOFF); }

float f(double v) { return static_cast<float>(v); }

// A stream's column: hidden, or its rate across and the empty tank's height.
void stream(RwClump part, bool shown, double rate, double level) {
    // A hidden stream keeps its old joint, which is replaced when it is next shown.
    if (!shown) {
        show(part, false);
        return;
    }
    // The higher the liquid, the shorter the stream: level 0 keeps the full height, level 142.5
    // halves it and lifts it by 0.1425. A rate of 50 makes it half as wide in x and z.
    stretch_up(part, f((285 - level) / 285), f(level / 1000), f(rate / 100));
    show(part, true);
}

struct Tank {
    RwClump column, empty, float6, float5, lever, leverArm, lever110;
};

bool find_tank(Parts& p, Tank& t) {
    // The braces fill Tank by position, so this order must match its fields. The result also
    // covers every lookup made earlier through the same Parts.
    t = {p.at(100), p.at(101), p.at(6), p.at(5), p.at(109), p.at(109, 1), p.at(110)};
    return p.ok();
}

void draw_tank(const Tank& t, double level) {
    const float L = f(level);
    // The added 0.001 leaves the column at scale 1 when the tank is empty. Level 100 gives a scale
    // of 101 and a lift of 0.05, half the level in metres, because scaling about the middle grows
    // the column both ways.
    stretch_up(t.column, (L / 1000 + 0.001f) / 0.001f, L / 2000);
    // The empty space shrinks as the column grows: at level 100 its scale is 0.219 / 0.319, about
    // 0.69, and the same half-level lift makes up for the end that would otherwise drop.
    stretch_up(t.empty, (0.319f - L / 1000) / 0.319f, L / 2000);
    // Falls linearly from 1 at level 0 to 0.146 at level 300; level 150 gives 0.573.
    const float s = (1 - L / 300) * 0.854f + 0.146f;
    stretch_up(t.float6, s, L / 300 * 0.005f);
    stretch_up(t.float5, s, L / 300 * 0.005f);
    const float k = FloatLeverAngle(level);
    turn(t.lever, k);
    // The arm lies inside the lever's hierarchy and inherits its turn, so the opposite angle keeps
    // the arm's own direction unchanged.
    turn(t.leverArm, -k);
    turn(t.lever110, k);
}

// Looks its three parts up again, so callers must have checked tags 106 to 108 before they start
// drawing.
void run_switch_and_alarm(Parts& p, const ProcessCtrlItem& item) {
    const RwClump runLamp = p.at(106), runSwitch = p.at(108), alarm = p.at(107);
    SetPartShade(runLamp, item.stopped ? 0.2f : 0.8f);
    turn(runSwitch, item.stopped ? 0.0f : 120.0f);
    if (item.alarm) {
        SetPartShade(alarm, 0.8f);
        // The lit alarm button is also pushed in by 0.005; the other branch puts it back at its
        // rest position.
        PosePartAt(alarm, 0, 0, -0.005f);
    } else {
        SetPartShade(alarm, 0.4f);
        PosePartAt(alarm, 0, 0, 0);
    }
}

// The four displays' digit parts, display 200 first.
bool find_digits(Parts& p, std::vector<RwClump>& digits) {
    for (int d = 200; d <= 500; d += 100) {
        // Tags are 201 to 205 inside 200, 301 to 305 inside 300 and so on, which gives 20 digits
        // in the order of the record's display characters. Tag 302 therefore shows display[6].
        for (int k = 1; k <= 5; ++k) digits.push_back(p.at(d, d + k));
    }
    return p.ok();
}

void fill_displays(const std::vector<RwClump>& digits, const char* display) {
    // The limit of 20 matches the size of the record's display array, which has no terminator to
    // stop at.
    for (std::size_t i = 0; i < digits.size() && i < 20; ++i) {
        const std::string file = DisplayTexture(display[i]);
        RwTexture texture = RwReadTexture(file.c_str());
        // The callback receives the address of the local texture handle, which stays valid because
        // the walk ends before the loop body does.
        RwForAllPolygonsInClump(
            digits[i],
            [](RwPolygon polygon, void* data) { return RwSetPolygonTexture(polygon, *static_cast<RwTexture*>(data)); },
            &texture);
    }
}

short draw_level_flow(RwClump root, const ProcessCtrlItem& item) {
    Parts p(root);
    Tank tank;
    std::vector<RwClump> digits;
    const RwClump inValve = p.at(111, 1), inStream = p.at(111, 2), outValve = p.at(112, 1), outStream = p.at(112, 2);
    const RwClump needle = p.at(102), lamp = p.at(104), inLamp = p.at(105), outLamp = p.at(103);
    // The results are dropped on purpose: the lookups only make a missing lamp, switch or alarm
    // fail the test below, before anything is drawn.
    p.at(106), p.at(107), p.at(108);
    if (!find_tank(p, tank) || !find_digits(p, digits)) return 0;
    fill_displays(digits, item.display);
    draw_tank(tank, item.level);
    // Each draw with a nonzero inflow turns the valve another 20 degrees, so repeated updates make
    // it rotate.
    if (item.inflow != 0) turn_added(inValve, 20);
    stream(inStream, item.inflowMin <= item.inflow, item.inflow, item.level);
    const bool running = item.stopped == 0;
    if (item.outflow != 0 && running) turn_added(outValve, 20);
    // The outflow needs the panel running as well as its minimum reached, whereas the inflow above
    // ignores the stopped flag. A rate equal to the minimum counts as reached.
    stream(outStream, item.outflowMin <= item.outflow && running, item.outflow, item.level);
    // Three degrees per unit: an outflow of 40 puts the needle at -120.
    turn(needle, f(-3 * item.outflow));
    // Percentages map to a glow from 0.2 at 0 to 0.8 at 100, so 50 gives 0.5.
    SetPartShade(lamp, f(0.2 + 0.6 * item.lampLevel / 100));
    SetPartShade(inLamp, f(0.2 + 0.6 * item.inflow / 100));
    SetPartShade(outLamp, running ? f(0.2 + 0.6 * item.outflow / 100) : 0.2f);
    run_switch_and_alarm(p, item);
    return 1;
}

// Slides piston k along its own direction, 60 * k degrees round the x axis from z. For piston 0
// the offset is 0 at angle 0 and 0.01 + 0.043 - 0.033 = 0.02 at angle 180, a stroke of twice the
// 0.01 crank radius.
void move_piston(RwClump piston, int k, int angle) {
    const double a = 60.0 * k * 0.0174532;
    const double pa = (angle - 180) * 0.0174532, pk = (angle - 180 + 60 * k) * 0.0174532;
    const double c = k == 0 || k == 3 ? 0.033 : 0.032;
    const double d = 0.01 * std::cos(pk) + std::sqrt(0.043 * 0.043 - std::pow(0.01 * std::sin(pa), 2)) - c;
    PosePartAt(piston, 0, f(-std::sin(a) * d), f(std::cos(a) * d));
}

short draw_temper(RwClump root, const ProcessCtrlItem& item) {
    Parts p(root);
    Tank tank;
    const RwClump pumpStream = p.at(112, 1), outValve = p.at(111, 1), outStream = p.at(111, 2);
    const RwClump needle = p.at(102), outLamp = p.at(103), pumpLamp = p.at(104), pumpOn = p.at(105);
    const RwClump heat113 = p.at(113), heat9 = p.at(9), wheel = p.at(300, 304), crank = p.at(200, 210);
    const RwClump plunger = p.at(500, 505), column = p.at(500, 507);
    std::vector<RwClump> pistons;
    // The pistons are found directly under the crank and not through Parts, so they need their own
    // check below. As its descendants they are carried round with it, and move_piston adds only
    // the slide.
    for (int tag = 211; tag <= 216; ++tag) pistons.push_back(crank ? RwFindTaggedClump(crank, tag) : 0);
    p.at(106), p.at(107), p.at(108);
    for (RwClump piston : pistons) {
        if (!piston) return 0;
    }
    if (!find_tank(p, tank)) return 0;
    draw_tank(tank, item.level);
    move_up(plunger, f(-item.pumpRate * 0.0001));
    // Scale and lift run against each other: a pump rate of 50 gives half the height and a lift of
    // 0.03, a rate of 100 full height and no lift.
    stretch_up(column, f(item.pumpRate / 100), f(0.06 - 0.06 * item.pumpRate / 100));
    const bool running = item.stopped == 0;
    if (item.pumpRate != 0 && running) {
        int& a = PumpAngle();
        // Each running draw advances 5 degrees, so 72 draws make a full turn and 355 wraps to 0.
        // The angle is shared, so drawing one panel also moves the starting point of the next.
        a = (a + 5) % 360;
        stream(pumpStream, true, item.pumpRate, item.level);
        turn(wheel, static_cast<float>(a));
        turn(crank, static_cast<float>(a), {1, 0, 0});
        for (int k = 0; k < 6; ++k) move_piston(pistons[static_cast<std::size_t>(k)], k, a);
    } else {
        // With the pump at rest the wheel, crank and pistons keep their last pose; only the stream
        // disappears.
        show(pumpStream, false);
    }
    if (item.outflow != 0 && running) turn_added(outValve, 20);
    stream(outStream, item.outflowMin <= item.outflow && running, item.outflow, item.level);
    turn(needle, f(-3 * item.outflow));
    SetPartShade(outLamp, running ? f(0.2 + 0.6 * item.outflow / 100) : 0.2f);
    SetPartShade(pumpLamp, running ? f(0.2 + 0.6 * item.pumpRate / 100) : 0.2f);
    const float heat = running ? f(0.2 + 0.6 * item.heating / 100) : 0.2f;
    SetPartShade(heat113, heat);
    SetPartShade(heat9, heat);
    SetPartShade(pumpOn, running && item.pumpRate != 0 ? 0.8f : 0.2f);
    run_switch_and_alarm(p, item);
    return 1;
}

short draw_pressure(RwClump root, const ProcessCtrlItem& item) {
    Parts p(root);
    const RwClump piston = p.at(100, 10), valve10 = p.at(109, 10), valve5 = p.at(109, 5), motor = p.at(103, 1);
    const RwClump needle1 = p.at(102, 1), needle2 = p.at(101, 1), needle3 = p.at(106, 1), scale3 = p.at(106, 5);
    const RwClump needle4 = p.at(105, 1), scale4 = p.at(105, 5), alarm = p.at(117), run = p.at(114);
    const RwClump runSwitch = p.at(166), compressorLamp = p.at(113), relief = p.at(104, 5);
    if (!p.ok()) return 0;
    // A running panel opens the valves and motor by a fifth before the compressor adds its share.
    // At compressor 100, valve10 moves by -0.002 - 0.008 = -0.01 and the motor turns by -60 - 240
    // = -300 degrees.
    const float r = item.stopped ? 0.0f : 0.2f, c = f(item.compressor);
    move_up(piston, c * 0.0003f);
    move_up(valve10, -0.01f * r - c * 0.00008f);
    move_up(valve5, -0.005f * r - c * 0.00004f);
    turn(motor, -300 * r - 2.4f * c);
    // The full sweep is 300 degrees, reached at 1 for these two needles and at 2.5 for the next
    // two, so a gauge3 of 2 reads -240.
    turn(needle1, f(-300 * item.pressure));
    turn(needle2, f(-300 * item.pressureSet));
    turn(needle3, f(-300 * item.gauge3 / 2.5));
    turn(needle4, f(-300 * item.gauge4 / 2.5));
    move_up(scale3, f(-item.gauge3 * 0.006 / 2.5));
    move_up(scale4, f(-item.gauge4 * 0.006 / 2.5));
    SetPartShade(alarm, item.alarm ? 0.7f : 0.2f);
    SetPartShade(run, item.stopped ? 0.2f : 0.7f);
    SetPartShade(compressorLamp, 0.2f + 0.5f * c / 100);
    turn(runSwitch, item.stopped ? 0.0f : 120.0f);
    // The relief part lifts only above the set pressure: 0.6 against 0.5 raises it by 0.007, and
    // at or below the setting it rests at 0.
    const double over = item.pressure - item.pressureSet;
    move_up(relief, over > 0 ? f(0.07 * over) : 0.0f);
    return 1;
}

// The length is bounded by the field because a type that fills all 32 bytes carries no terminator.
std::string_view type_of(const ProcessCtrlItem& item) { return {item.type, strnlen(item.type, sizeof item.type)}; }

// The data items after CURRENTINFO; a missing one reads 999 (998 as an integer).
struct Items {
    std::vector<std::string> words;
    std::size_t next = 0;
    // Past the end the position stays put, so reading or skipping too far is harmless. An empty
    // word is present and reads as 0, not as the missing value.
    double real() { return next < words.size() ? std::atof(words[next++].c_str()) : 999; }
    std::int32_t whole() { return next < words.size() ? std::atoi(words[next++].c_str()) : 998; }
    void skip(int n) {
        for (int i = 0; i < n; ++i) real();
    }
};

}  // namespace

int& PumpAngle() {
    static int angle = 0;
    return angle;
}

float FloatLeverAngle(double level) {
    // Below this level the lever rests on its stop. The formula gives about 128.1 degrees at 65,
    // so the lever doesn't jump there; at 170 it stands at 90.
    if (level <= 65) return 128;
    return static_cast<float>(std::asin((170 - level) / 170) / 0.0174532 + 90);
}

std::string DisplayTexture(char c) {
    // A character names a file: a blank, or a separator that would reach
    // outside the resource folder, shows the blank digit.
    if (c == '*' || c == '/' || c == '\\' || c == '\0' || c == ' ') return "SPACE.BMP";
    return std::string(1, c) + ".BMP";
}

// The type must be set first, since it decides which values are cleared. Values of the other types
// are left alone, and an unknown type changes nothing, not even stopped and alarm.
void InitProcessCtrlItem(ProcessCtrlItem& item) {
    const std::string_view type = type_of(item);
    if (type == "LEVELFLOW") {
        item.reserved80[0] = item.reserved80[1] = 0;
        item.lampLevel = item.level = item.reserved112 = item.inflow = item.inflowMin = 0;
        item.outflow = item.outflowMin = 0;
        std::memset(item.display, '*', sizeof item.display);
    } else if (type == "TEMPER") {
        item.level = item.outflow = item.outflowMin = 0;
        item.temperIn1 = item.reserved184 = item.heating = 0;
        item.pumpRate = 0;
        item.temperIn3 = 0;
    } else if (type == "PRESSURE") {
        item.pressure = item.pressureSet = item.reserved232 = item.compressor = item.gauge3 = item.gauge4 = 0;
    } else {
        return;
    }
    item.stopped = 1;
    item.alarm = 0;
}

short DrawProcessCtrlItem(SimWindowContext& context, const ProcessCtrlItem& item) {
    const std::string_view type = type_of(item);
    // Tested before the object lookup, so a panel with nothing to animate succeeds even when no
    // clump can be found.
    if (type != "LEVELFLOW" && type != "TEMPER" && type != "PRESSURE") return 1;
    // A clump in the record takes precedence over its id.
    const RwClump root = item.clump ? static_cast<RwClump>(item.clump) : FindObjectByIntID(context, item.intId);
    if (!root) return 0;
    if (type == "LEVELFLOW") return draw_level_flow(root, item);
    if (type == "TEMPER") return draw_temper(root, item);
    return draw_pressure(root, item);
}

short SimDrawProcessCtrlItem(SimWindowContext& context, const ProcessCtrlItem& item) {
    const short drawn = DrawProcessCtrlItem(context, item);
    if (drawn) RenderAllViews(context);
    return drawn;
}

short HandleProcessCtrlCommand(SimWindowContext& context, std::string_view line) {
    char word[32] = {}, data[512] = {};
    int id = 0, kind = 0, format = 0;
    // The last field ends at the first blank, so the data items must be joined by commas without
    // spaces. The widths leave room for the terminators, and a line with fewer than five fields is
    // refused.
    if (std::sscanf(std::string(line).c_str(), "%31s %d %d %d %511s", word, &id, &kind, &format, data) < 5) return 0;
    if (kind != 0 && kind != 1 && kind != 3) return 0;
    Items items;
    std::string current;
    for (const char* c = data;; ++c) {
        // The terminator closes a word too, so the last item is kept; two commas in a row produce
        // an empty word.
        if (*c == ',' || *c == ' ' || *c == '\t' || *c == '\0') {
            items.words.push_back(current);
            current.clear();
            if (*c == '\0') break;
        } else {
            current += *c;
        }
    }
    if (items.words.empty() || items.words[0] != "CURRENTINFO") return 0;
    items.next = 1;
    // InitProcessCtrlItem isn't called here, so stopped stays 0: a command draws its panel as
    // running, without alarm and with minimum flows of 0.
    ProcessCtrlItem item;
    item.intId = item.extId = id;
    const char* type = kind == 0 ? "LEVELFLOW" : kind == 1 ? "TEMPER" : "PRESSURE";
    std::strncpy(item.type, type, sizeof item.type - 1);
    // Format 1 puts three extra items in front of the values, which makes the first value word 4
    // instead of word 1.
    if (format == 1) {
        items.skip(2);
        items.whole();
    }
    const bool long_form = format == 2;
    if (kind == 0) {
        std::strncpy(item.name, "LEVELFLOW1", sizeof item.name - 1);
        std::memset(item.display, '*', sizeof item.display);
        // Format 2 has five items in front and two more after the level: the level is word 6, the
        // inflow word 9 and the outflow word 10. In format 0 they are words 1, 2 and 3.
        if (long_form) items.skip(5);
        item.level = items.real();
        if (long_form) items.skip(2);
        item.inflow = items.real();
        item.outflow = items.real();
        items.whole();
    } else if (kind == 1) {
        if (long_form) items.skip(5);
        item.temperIn1 = items.real();
        if (long_form) items.skip(2);
        item.heating = items.real();
        item.temperIn3 = items.whole();
        item.level = items.real();
        item.pumpRate = items.real();
        items.whole();
    } else {
        if (long_form) items.skip(5);
        item.pressure = items.real();
        item.pressureSet = items.real();
        if (long_form) items.skip(2);
        item.compressor = items.real();
        items.whole();
        // These two gauges aren't read from the command; the fixed values put their needles at
        // -240 and -120 degrees.
        item.gauge3 = 2.0;
        item.gauge4 = 1.0;
    }
    return DrawProcessCtrlItem(context, item);
}

RwClump BuildProcessCtrlObject(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    ProcessCtrlItem item;
    // With the clump set, the first draw needs no lookup by id.
    item.clump = static_cast<std::uint32_t>(root);
    const koObjectData& r = context.pendingObject;
    std::memcpy(item.name, r.name, sizeof item.name);
    std::memcpy(item.type, r.type, sizeof item.type);
    item.intId = r.intId;
    item.extId = r.extId;
    InitProcessCtrlItem(item);
    if (DrawProcessCtrlItem(context, item)) return root;
    // A model lacking a needed part is destroyed again, so the caller gets either a drawn panel or
    // 0.
    RwDestroyClump(root);
    return 0;
}

}  // namespace ko3d
