#pragma once
// The rules every register item shares: the failure rule, and the
// conversions between a register's int32 and the item's value.

#include <cstdint>
#include <string_view>

namespace nolvex {

struct Broker;

enum class Strictness { FollowLink, Strict };
inline constexpr Strictness kStrict = Strictness::Strict;

// Status of a failed exchange: 7 for strict items and whenever the connected
// flag is clear, else 0 (the bridge flags the link down itself when it gives
// up, so a lost controller still shows as 7).
int32_t register_failure(Broker& broker, Strictness strictness);

// The outcome of one exchange: whether the bridge acknowledged it, and the
// request's status (0 on success, the failure rule's status otherwise).
struct RegisterResult {
    bool done;
    int32_t status;
};

// A query: when done, `value` holds the register; else it is left as it was.
RegisterResult query_register(Broker& broker, int32_t bank, int32_t number, int32_t& value, Strictness strictness);
RegisterResult write_register_item(Broker& broker, int32_t bank, int32_t number, int32_t value, Strictness strictness);

enum class Conversion { TenThousandths, Thousandths, Encoded, Whole, Flag, FlagNonZero, SignedFlag, Byte };

double from_register(Conversion conversion, int32_t value, std::string_view firmware);
int32_t to_register(Conversion conversion, double value, std::string_view firmware);
// What a read of an item held as `value` returns: encoded items show the
// value the controller can hold, every other item the value itself.
double as_read(Conversion conversion, double value, std::string_view firmware);

}  // namespace nolvex
