/*
 * Resolves the packed operand words of PLC instructions to places in the data image and converts
 * between binary and BCD. Bit operands go through place_of; memory values go through memory_span
 * and are joined or split byte by byte, lowest byte first. An operand that names no valid place
 * reads as 0 and drops its write. Single bytes are accessed atomically, but a wider value is not,
 * so another thread may see it half updated.
 */
#include "Lib/Nolvex/plc/plc_operands.h"

#include <atomic>

namespace nolvex::plc {

AreaSpan area_span(PlcDataImage& image, uint8_t area) {
    switch (area) {
    case kInputs: return {image.inputs, sizeof image.inputs};
    case kOutputs: return {image.outputs, sizeof image.outputs};
    case kMarkers: return {image.markers, sizeof image.markers};
    case kStatus: return {image.status, sizeof image.status};
    case kCommands: return {image.commands, sizeof image.commands};
    case kData: return {image.data, sizeof image.data};
    default: return {};
    }
}

uint8_t load_byte(const uint8_t& byte) {
    // The cast gives atomic_ref the non-const object it needs; the load itself changes nothing.
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(byte)).load(std::memory_order_relaxed);
}

void store_byte(uint8_t& byte, uint8_t value) {
    std::atomic_ref<uint8_t>(byte).store(value, std::memory_order_relaxed);
}

namespace {

struct BitPlace {
    uint8_t* byte = nullptr;
    uint8_t mask = 0;
};

// Bit operands reach areas 1-5 only; the data area takes words.
BitPlace place_of(PlcDataImage& image, uint32_t word) {
    const uint8_t area = type_of(word);
    // An upper half of 0x0123 means byte address 18 (0x012) and bit 3. The bit field can hold up
    // to 15, so values above 7 are rejected below.
    const uint32_t bit = (word >> 16) & 0x0F;
    const uint32_t address = word >> 20;
    if (area < kInputs || area > kCommands || bit > 7) return {};
    const AreaSpan span = area_span(image, area);
    if (address >= span.size) return {};
    return {span.bytes + address, static_cast<uint8_t>(1u << bit)};
}

}  // namespace

bool read_bit(PlcDataImage& image, uint32_t word) {
    const BitPlace place = place_of(image, word);
    return place.byte && (load_byte(*place.byte) & place.mask);
}

void write_bit(PlcDataImage& image, uint32_t word, bool value) {
    const BitPlace place = place_of(image, word);
    // Status bits can be read by the program but not written as bits.
    if (!place.byte || type_of(word) == kStatus) return;
    // Setting or clearing in one atomic step keeps changes that another thread makes to the other
    // bits of the byte.
    std::atomic_ref<uint8_t> byte(*place.byte);
    if (value)
        byte.fetch_or(place.mask, std::memory_order_relaxed);
    else
        byte.fetch_and(static_cast<uint8_t>(~place.mask), std::memory_order_relaxed);
}

namespace {

AreaSpan memory_span(PlcDataImage& image, uint32_t word) {
    // The low nibble of the type must be 2 and the high nibble is the area: 0x32 means area 3.
    if ((type_of(word) & 0x0F) != 2) return {};
    return area_span(image, type_of(word) >> 4);
}

}  // namespace

uint32_t read_value(PlcDataImage& image, uint32_t word, int width, uint32_t offset) {
    if (is_constant(word)) {
        const uint32_t constant = parameter_of(word);
        return width >= 2 ? constant : constant & 0xFF;
    }
    const AreaSpan span = memory_span(image, word);
    const uint32_t start = parameter_of(word) + offset;
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Bytes beyond the end of the area count as 0, so a value across the end is read in part.
        if (start + i < span.size) value |= static_cast<uint32_t>(load_byte(span.bytes[start + i])) << (8 * i);
    }
    return value;
}

void write_value(PlcDataImage& image, uint32_t word, int width, uint32_t value, uint32_t offset) {
    const AreaSpan span = memory_span(image, word);
    const uint32_t start = parameter_of(word) + offset;
    // Stops at the end of the area; the bytes that fit are still written.
    for (int i = 0; i < width && start + i < span.size; ++i)
        store_byte(span.bytes[start + i], static_cast<uint8_t>(value >> (8 * i)));
}

bool valid_bcd(uint32_t value, int width) {
    for (int nibble = 0; nibble < 2 * width; ++nibble) {
        if (((value >> (4 * nibble)) & 0x0F) > 9) return false;
    }
    return true;
}

uint32_t from_bcd(uint32_t value, int width) {
    uint32_t result = 0;
    // Works from the top digit down: 0x25 gives 2 * 10 + 5. Digits are not checked, so 0x1A gives
    // 20; callers that care use valid_bcd first.
    for (int nibble = 2 * width - 1; nibble >= 0; --nibble) result = result * 10 + ((value >> (4 * nibble)) & 0x0F);
    return result;
}

uint32_t to_bcd(uint32_t value, int width) {
    uint32_t result = 0;
    // Stops after two digits per byte and silently loses higher ones, so callers must check the
    // range when that matters.
    for (int nibble = 0; nibble < 2 * width; ++nibble) {
        result |= (value % 10) << (4 * nibble);
        value /= 10;
    }
    return result;
}

}  // namespace nolvex::plc
