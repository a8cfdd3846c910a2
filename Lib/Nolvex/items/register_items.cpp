/*
 * Performs single register exchanges through the broker and converts between the register's int32
 * and an item's value. Each exchange returns a done flag beside the status, and callers must test
 * the flag before storing anything, since a failure under FollowLink has status 0 while the
 * connected flag is set. The conversions touch no shared state; the encoded one also depends on
 * the firmware string.
 */
#include "Lib/Nolvex/items/register_items.h"

#include <cmath>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

int32_t register_failure(Broker& broker, Strictness strictness) {
    if (strictness == Strictness::Strict) return NC_ERR_LINK;
    return load_shared(broker.image->connected) == 0 ? NC_ERR_LINK : NC_OK;
}

RegisterResult query_register(Broker& broker, int32_t bank, int32_t number, int32_t& value, Strictness strictness) {
    // The bridge works on a copy, so a failed read cannot disturb the caller's value.
    int32_t read = value;
    if (!broker.read_register(bank, number, read)) return {false, register_failure(broker, strictness)};
    value = read;
    return {true, NC_OK};
}

RegisterResult write_register_item(Broker& broker, int32_t bank, int32_t number, int32_t value, Strictness strictness) {
    if (broker.write_register(bank, number, value)) return {true, NC_OK};
    return {false, register_failure(broker, strictness)};
}

double from_register(Conversion conversion, int32_t value, std::string_view firmware) {
    switch (conversion) {
    case Conversion::TenThousandths: return value * 0.0001;
    case Conversion::Thousandths: return value * 0.001;
    case Conversion::Encoded: return DecodeControllerValue(value, firmware);
    case Conversion::Whole: return value;
    case Conversion::Flag:
    // Only 1 counts as set, so the -1 that SignedFlag sends for off reads back as 0.
    case Conversion::SignedFlag: return value == 1 ? 1 : 0;
    case Conversion::FlagNonZero: return value != 0 ? 1 : 0;
    case Conversion::Byte: return static_cast<uint8_t>(value);
    }
    return 0;
}

int32_t to_register(Conversion conversion, double value, std::string_view firmware) {
    switch (conversion) {
    case Conversion::TenThousandths: return ToTenThousandths(value);
    case Conversion::Thousandths: return ToThousandths(value);
    case Conversion::Encoded: return EncodeControllerValue(value, firmware);
    case Conversion::Whole:
        // The negated comparison also catches NaN, which becomes 0; values too large for an int32
        // stop at its limits.
        if (!(std::fabs(value) < 2147483648.0)) return value > 0 ? INT32_MAX : (value < 0 ? INT32_MIN : 0);
        return static_cast<int32_t>(value);
    case Conversion::Flag:
    case Conversion::FlagNonZero: return value != 0 ? 1 : 0;
    case Conversion::SignedFlag: return value != 0 ? 1 : -1;
    // Reducing by 256 first keeps the cast to int32 in range: 300 gives 44 and -1 gives 255.
    case Conversion::Byte: return static_cast<uint8_t>(static_cast<int32_t>(std::fmod(value, 256.0)));
    }
    return 0;
}

double as_read(Conversion conversion, double value, std::string_view firmware) {
    return conversion == Conversion::Encoded ? ControllerRoundTrip(value, firmware) : value;
}

}  // namespace nolvex
