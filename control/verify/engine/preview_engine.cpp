#include "control/verify/engine/preview_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace preview {
namespace {

constexpr int kMaxValues = 16;
constexpr long kStockBox = 24000;
constexpr long kRapid = 7000;
constexpr long kCut = 7001;
constexpr long kFirstTool = 20000, kLastTool = 20099;
constexpr int kMaxChords = 100000;

// Reads up to kMaxValues numbers; false when a word is not a number.
bool read_numbers(std::istringstream& in, double* values, int& count) {
    count = 0;
    std::string word;
    while (in >> word) {
        if (count == kMaxValues) return false;
        char* end = nullptr;
        values[count] = std::strtod(word.c_str(), &end);
        // Infinities and NaN ("inf", "nan", "2E4003") would make the stock
        // or a move without size: they are no numbers here.
        if (end == word.c_str() || *end || !std::isfinite(values[count])) return false;
        ++count;
    }
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The next word of `line` from `at`, as a whole number of type T; false at
// the end or when the word is something else.
template <typename T>
bool next_word(std::string_view line, std::size_t& at, T& value) {
    while (at < line.size() && is_blank(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !is_blank(line[end])) ++end;
    if (end == at) return false;
    const auto result = std::from_chars(line.data() + at, line.data() + end, value);
    if (result.ec != std::errc() || result.ptr != line.data() + end) return false;
    at = end;
    return true;
}

// The plain form of a command line, as the binding writes it: a sequence
// number, a code and up to kMaxValues finite numbers, read without a
// stream (a verify sends a line per move). False for anything else, which
// the stream-reading path then judges.
bool read_plain_line(std::string_view line, long& sequence, long& code, double* values, int& count) {
    std::size_t at = 0;
    if (!next_word(line, at, sequence) || !next_word(line, at, code)) return false;
    count = 0;
    for (;;) {
        while (at < line.size() && is_blank(line[at])) ++at;
        if (at == line.size()) return true;
        if (count == kMaxValues || !next_word(line, at, values[count]) || !std::isfinite(values[count])) return false;
        ++count;
    }
}

// The arc's plane axes: its two in-plane coordinates and the third.
struct PlaneAxes {
    double Point3::*u;
    double Point3::*v;
    double Point3::*w;
};

}  // namespace

int PreviewEngine::Fail(int result, std::string message) {
    error_ = std::move(message);
    return result;
}

int PreviewEngine::Open(const std::string& projectPath, PreviewSurface* surface, int, int) {
    open_ = false;
    cutter_.Discard();  // the moves of the stock before are no more wanted
    surface_ = surface;
    std::string error;
    if (!read_project(projectPath, project_, error)) return Fail(kBadProject, error);
    const auto setup = std::filesystem::path(projectPath).parent_path() / "PREVIEW.RVP";
    std::ifstream in(setup);
    if (!in) return Fail(kNoSetup, "cannot read " + setup.string());
    cutter_.SetThreads(project_.threads);
    field_ = HeightField{};
    tool_ = ToolProfile{};
    open_ = true;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (const int result = Execute(line); result != kOk) {
            open_ = false;
            return Fail(result, setup.string() + " line " + std::to_string(number) + ": " + error_);
        }
    }
    return kOk;
}

// The helper threads end here: the library may be unloaded next.
void PreviewEngine::Close() {
    open_ = false;
    surface_ = nullptr;
    cutter_.Discard();
    cutter_.Stop();
}

const HeightField& PreviewEngine::Field() {
    cutter_.Flush(field_);
    return field_;
}

void PreviewEngine::SetView(double first, double second) {
    firstAngle_ = first;
    secondAngle_ = second;
}

void PreviewEngine::Redraw() {
    if (!open_ || !surface_ || !surface_->present) return;
    cutter_.Flush(field_);
    PreviewStock stock{};
    stock.columns = field_.Columns();
    stock.rows = field_.Rows();
    stock.originX = field_.Corner().x;
    stock.originY = field_.Corner().y;
    stock.cell = field_.Cell();
    stock.bottom = field_.Bottom();
    stock.top = field_.Top();
    stock.heights = field_.Heights().data();
    stock.colours = field_.Colours().data();
    stock.firstAngle = firstAngle_;
    stock.secondAngle = secondAngle_;
    if (!field_.TakeChangedRows(stock.changedFirstRow, stock.changedRowCount))
        stock.changedFirstRow = stock.changedRowCount = 0;
    surface_->present(surface_->user, &stock);
}

int PreviewEngine::Execute(const std::string& line) {
    if (!open_) return Fail(kNotOpen, "not open");
    long sequence = 0, code = 0;
    double v[kMaxValues];
    int n = 0;
    if (read_plain_line(line, sequence, code, v, n)) {
        if (code >= kFirstTool && code <= kLastTool) return ExecuteTool(code, line);
        return ExecuteValues(code, v, n, line);
    }
    std::istringstream in(line);
    if (!(in >> sequence >> code)) return Fail(kBadLine, "bad line: " + line);
    if (code >= kFirstTool && code <= kLastTool) return ExecuteTool(code, line);
    if (!read_numbers(in, v, n)) return Fail(kBadLine, "bad number in: " + line);
    return ExecuteValues(code, v, n, line);
}

int PreviewEngine::ExecuteValues(long code, const double* v, int n, const std::string& line) {
    if (code == kRapid || code == kCut) {
        if (n < 3) return Fail(kBadLine, "three coordinates expected: " + line);
        const Point3 target{v[0], v[1], v[2]};
        if (code == kCut) CutTo(target);
        position_ = target;
        return kOk;
    }
    if (code / 100 == 71) {
        if (n < 6) return Fail(kBadLine, "centre and end expected: " + line);
        return ExecuteArc(code, v);
    }
    return ExecuteSetup(code, v, n);
}

// The stock box; the other set-up codes (tool limits, display choices) are
// accepted and have no bearing on the height field.
int PreviewEngine::ExecuteSetup(long code, const double* v, int n) {
    if (code == kStockBox) {
        if (n < 6) return Fail(kBadLine, "stock box needs six values");
        const double cell = project_.cellMm / kMmPerUnit;
        cutter_.Discard();
        field_.Reset({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, project_.maxCells);
        return kOk;
    }
    if (code >= 24000 && code < 25000) return kOk;
    return Fail(kUnknownCode, "unknown command " + std::to_string(code));
}

// "T<number> <shape+1> <diameter> <extra> 0 0 <angle> 0 <length> ...".
int PreviewEngine::ExecuteTool(long code, const std::string& line) {
    std::istringstream in(line);
    long sequence = 0, ignored = 0;
    std::string toolWord;
    int shape = 0;
    double diameter = 0, extra = 0, zero1 = 0, zero2 = 0, angle = 0;
    if (!(in >> sequence >> ignored >> toolWord >> shape >> diameter >> extra >> zero1 >> zero2 >> angle) ||
        toolWord.empty() || (toolWord[0] != 'T' && toolWord[0] != 't') || shape < 1 || shape > 4 || diameter < 0)
        return Fail(kBadLine, "bad tool definition: " + line);
    tool_ = ToolProfile(static_cast<ToolShape>(shape), diameter, extra, angle);
    static const uint32_t palette[] = {0xD4A017, 0x3C8DD8, 0x5CB85C, 0xD9534F, 0x9B59B6, 0xE67E22};
    toolColour_ = palette[static_cast<unsigned long>(code - kFirstTool) % std::size(palette)];
    return kOk;
}

void PreviewEngine::CutTo(const Point3& target) { cutter_.Add({position_, target, tool_, toolColour_}, field_); }

// Arcs as chords no further than a quarter cell from the circle.
int PreviewEngine::ExecuteArc(long code, const double* v) {
    static const PlaneAxes planes[] = {{&Point3::x, &Point3::y, &Point3::z},
                                       {&Point3::x, &Point3::z, &Point3::y},
                                       {&Point3::y, &Point3::z, &Point3::x}};
    const long form = code - 7172;
    if (form < 0 || form > 21 || form % 10 > 1) return Fail(kUnknownCode, "unknown arc " + std::to_string(code));
    const PlaneAxes& p = planes[form / 10];
    // In the ZX plane the direction is counted from Z to X, the reverse of
    // the X-to-Z angles used here.
    const bool ccw = (form % 10 == 1) != (form / 10 == 1);
    const Point3 centre{v[0], v[1], v[2]}, end{v[3], v[4], v[5]};
    const Point3 start = position_;
    const double r0 = std::hypot(start.*p.u - centre.*p.u, start.*p.v - centre.*p.v);
    const double r1 = std::hypot(end.*p.u - centre.*p.u, end.*p.v - centre.*p.v);
    const double a0 = std::atan2(start.*p.v - centre.*p.v, start.*p.u - centre.*p.u);
    const double a1 = std::atan2(end.*p.v - centre.*p.v, end.*p.u - centre.*p.u);
    double sweep = a1 - a0;
    if (ccw && sweep <= 1e-9) sweep += 2 * M_PI;
    if (!ccw && sweep >= -1e-9) sweep -= 2 * M_PI;
    const double radius = std::max(r0, r1);
    const double tolerance = std::min(field_.Cell() / 4, radius);
    const double step = radius > 1e-9 ? 2 * std::acos(1 - tolerance / radius) : M_PI;
    const int chords = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / std::max(step, 1e-6))), 1, kMaxChords);
    for (int k = 1; k < chords; ++k) {
        const double f = static_cast<double>(k) / chords;
        const double a = a0 + sweep * f, r = r0 + (r1 - r0) * f;
        Point3 q;
        q.*p.u = centre.*p.u + r * std::cos(a);
        q.*p.v = centre.*p.v + r * std::sin(a);
        q.*p.w = start.*p.w + (end.*p.w - start.*p.w) * f;
        CutTo(q);
        position_ = q;
    }
    CutTo(end);
    position_ = end;
    return kOk;
}

}  // namespace preview
