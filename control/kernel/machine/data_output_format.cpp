// The text of a data output line: fields (@ and a letter), escapes and
// durations.
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/data_output_files.h"
#include "control/kernel/parse/program_text.h"
#include "platform/time/clock.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr int kRotaryAxis = 3;

// Whole seconds of the tick count. runStartTime and lastPartEnd are subtracted from this, so they
// must come from the same clock and not from the time of day.
int64_t now_seconds() { return static_cast<int64_t>(platform::tick_count() / 1000); }

// Prints six decimals, then drops trailing zeros and a bare point: 1.5 goes from "1.500000" to
// "1.5", and 2 ends as "2".
std::string number_text(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    std::string s = buffer;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is stripped to "-0"; the sign
    // must not reach the file.
    if (s == "-0") s = "0";
    return s;
}

// `letter` must already be upper case, as expand_field passes it; only the configured axis letter
// is folded here. No match gives -1.
int axis_index(const ControlContext* ctx, char letter) {
    for (int k = 0; k < ctx->axisCount && k < 4; ++k)
        if (std::toupper(static_cast<unsigned char>(ctx->axes[k].letter)) == letter) return k;
    return -1;
}

// Source 1 asks the controller's ops for the value when that slot is set; otherwise the context's
// own position is used. The shift comes off before scaling, so it is in the position's unit:
// position 3 with shift 1 on a metric machine gives "50.8".
std::string axis_value(ControlContext* ctx, int k, int32_t source) {
    double value = source == 1 && ctx->ops && ctx->ops->ops_read_axis_value ? ctx->ops->ops_read_axis_value(ctx, k)
                                                                            : ctx->axes[k].position;
    value -= ctx->positionShift[k];
    // The rotary fourth axis is kept as degrees divided by the degrees per
    // unit; the file shows it in degrees in every unit system.
    if (k == kRotaryAxis)
        value *= ctx->DegreesPerUnit();
    else if (ctx->metric)
        value *= kMillimetresPerInch;
    return number_text(value);
}

// Hours 0 and 12 both show as 12, and a single-digit hour is padded with a space: 00:05 gives
// "12:05AM", 13:05 gives " 1:05PM".
std::string time_of_day() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2d:%02d%cM", hour, local.tm_min, local.tm_hour >= 12 ? 'P' : 'A');
    return buffer;
}

std::string date_text() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%m/%d/%y", &local);
    return buffer;
}

std::string program_file_name(const ControlContext* ctx) {
    if (!ctx->program) return {};
    std::string path = ctx->program->Path();
    if (path.empty()) return {};
    // Backslashes are not separators to std::filesystem on POSIX; without this, "C:\NC\part.nc"
    // would come back whole instead of as "part.nc".
    for (char& c : path)
        if (c == '\\') c = '/';
    return std::filesystem::path(path).filename().string();
}

// The time fields after "@T"; false when the letter names none.
bool time_field(ControlContext* ctx, char letter, std::string& out) {
    const int64_t now = now_seconds();
    const int64_t started = ctx->runStartTime;
    switch (letter) {
    // Average per finished part in whole seconds: 100 seconds over 3 parts gives 33. Before the
    // first part is finished, the question marks avoid a division by zero.
    case 'A': out = ctx->partsCount > 0 ? format_duration((now - started) / ctx->partsCount) : "??:??"; return true;
    // The later of the two times counts, so a part end left from before this run's start is
    // ignored.
    case 'C': out = format_duration(now - std::max<int64_t>(ctx->lastPartEnd, started)); return true;
    case 'D': out = time_of_day(); return true;
    case 'L': out = std::to_string(ctx->currentTool.load()); return true;
    case 'T': out = format_duration(now - started); return true;
    default: return false;
    }
}

// One field after '@' at text[i]; returns the characters it used.
size_t expand_field(ControlContext* ctx, const std::string& text, size_t i, int32_t source, std::string& out) {
    if (i >= text.size()) return 0;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    const char next =
        i + 1 < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1]))) : 0;
    std::string value;
    // C and D are tested before the axes, so an axis with either letter cannot be shown. The count
    // includes the pass under way: no finished parts gives 1.
    if (c == 'C') {
        out += std::to_string(ctx->partsCount + 1);
        return 1;
    }
    if (c == 'D') {
        out += date_text();
        return 1;
    }
    if (c == 'F' && next == 'N') {
        out += program_file_name(ctx);
        return 2;
    }
    // When the second letter names no time field, T is tried as an axis letter below, and that
    // second letter stays in the line as text.
    if (c == 'T' && time_field(ctx, next, value)) {
        out += value;
        return 2;
    }
    // A letter that names no axis is still used up and writes nothing: without an axis Q, "@Q5"
    // gives "5".
    if (const int k = axis_index(ctx, c); k >= 0) out += axis_value(ctx, k, source);
    return 1;
}

}  // namespace

std::string format_duration(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const int64_t hours = seconds / 3600, minutes = seconds / 60 % 60, secs = seconds % 60;
    char buffer[48];
    // With hours shown the minutes keep two digits ("1:00:05", never "1:0:05").
    const char* minuteFormat = minutes || hours ? "%02lld:" : "0:";
    std::string s;
    if (hours) s = std::to_string(hours) + ":";
    // For "0:" the format takes no argument; printf ignores the extra one.
    std::snprintf(buffer, sizeof buffer, minuteFormat, static_cast<long long>(minutes));
    s += buffer;
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(secs));
    return s + buffer;
}

std::string data_output_expand(ControlContext* ctx, const char* textIn, int32_t source) {
    const std::string text = textIn ? textIn : "";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '@') {
            // The return value covers just the characters after '@'; the loop's own ++i passes the
            // '@'. Expanded text goes straight to `out` and is not scanned again, so an '@' in a
            // program's file name stays as it is.
            i += expand_field(ctx, text, i + 1, source, out);
        } else if (c == '~' && i + 1 < text.size() && text[i + 1] == '~') {
            out += '\n';
            ++i;
        } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 't' || text[i + 1] == '\\')) {
            out += text[i + 1] == 't' ? '\t' : '\\';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
