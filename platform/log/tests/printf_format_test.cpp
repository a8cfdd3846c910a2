/*
 * Checks which printf formats are accepted for which argument types, and what text they produce.
 * The static_asserts are settled while compiling, so a wrong verdict from printf_format_fits stops
 * the build. The one runtime test builds a table by calling format_printf for each row, then
 * compares every result with its expected text.
 */
#include "platform/log/printf_format.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/log/log_level.h"

namespace platform {
namespace {

// Formats that do not fit their arguments must not compile.
static_assert(!printf_format_fits<int>("%s"));
static_assert(!printf_format_fits<const char*>("%d"));
static_assert(!printf_format_fits<int>("%f"));
static_assert(!printf_format_fits<double>("%d"));
static_assert(!printf_format_fits<int*>("%n"));
// A width taken from the arguments is refused, even though two ints would satisfy it in plain
// printf.
static_assert(!printf_format_fits<int, int>("%*d"));
static_assert(!printf_format_fits<int>("%d %d"));
static_assert(!printf_format_fits<int, int>("%d"));
// A single percent sign at the end starts a conversion that never finishes; "%%" is the way to
// print one.
static_assert(!printf_format_fits<>("100%"));
static_assert(!printf_format_fits<int>("%'d"));
static_assert(!printf_format_fits<std::uint8_t*>("%s"));
static_assert(printf_format_fits<>("100%% done"));
static_assert(printf_format_fits<long, unsigned long long>("%ld %llu"));
static_assert(printf_format_fits<double, char, void*>("%-8.3f %c %p"));
static_assert(printf_format_fits<std::string, std::string_view, char[4]>("%s%s%s"));
static_assert(printf_format_fits<LogLevel, bool>("%d %d"));

TEST(FormatPrintf, FollowsPrintfForEachKindOfArgument) {
    const std::string long_text(200, 'x');
    // As a signed 32-bit number this is 0xFFF3FFFF - 2^32 = -786433, the text expected for "%d"
    // below.
    const std::uint32_t log_mask = 0xFFF3FFFFu;
    const struct {
        // Filled while the table is built, so all formatting is done before the first comparison.
        std::string got;
        std::string expected;
    } cases[] = {
        {format_printf("File Size:     %d Bytes", 1234), "File Size:     1234 Bytes"},
        {format_printf("%02d%02d%02d", 24, 1, 5), "240105"},
        {format_printf("%d", log_mask), "-786433"},  // a 32-bit value read as int
        {format_printf("%u|%x|%X", -1, -1, 255), "4294967295|ffffffff|FF"},
        {format_printf("%d %lld", -5LL, INT64_MIN), "-5 -9223372036854775808"},
        {format_printf("%hd", 7), "7"},
        {format_printf("[%5d|%-5d|%+d|%05d]", 42, 42, 42, -42), "[   42|42   |+42|-0042]"},
        {format_printf("%.3f %e %g", 2.5, 1500.0, 0.25), "2.500 1.500000e+03 0.25"},
        {format_printf("%c%c", 'O', 75), "OK"},
        {format_printf("[%-6s][%6s][%.2s]", "ab", std::string("cd"), std::string_view("efgh")), "[ab    ][    cd][ef]"},
        {format_printf("Deleted old %s file '%s'", "log", "/tmp/a b.log"), "Deleted old log file '/tmp/a b.log'"},
        {format_printf("%s", "100% %n %s %d"), "100% %n %s %d"},
        {format_printf("%s", static_cast<const char*>(nullptr)), "(null)"},
        {format_printf("%d%%", 50), "50%"},
        {format_printf("%s!", long_text), long_text + "!"},
        {format_printf("level %d, %d", LOG_ERROR, true), "level 18, 1"},
        {format_printf("no arguments"), "no arguments"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

}  // namespace
}  // namespace platform
