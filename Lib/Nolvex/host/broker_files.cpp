/*
 * Serves the numbered macro variables and keeps the permanent ones and the work offsets on disk.
 * ReadMacroVariable and WriteMacroVariable sort a number by range: to the in-memory values, to one
 * file per permanent variable, or, for tool and offset numbers, to a request on the object model;
 * reads also cover PLC bits and positions. While a check runs, macro writes reach neither the
 * files nor the object model.
 */
#include "Lib/Nolvex/model/broker_files.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/items/register_items.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/object_model.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"

namespace nolvex {

namespace {

// Uses the image untested, so callers must come after the null test in the two public macro
// functions.
bool checking(const Broker& b) { return load_shared(b.image->channels[0].checkStartTick) > 0; }

// A variable that names an object-model item.
struct ItemVariable {
    uint8_t cls, id, sub, index;
};

// Tool offsets #2001-#2932: wear and geometry of X, Z and the nose radius.
bool tool_variable(int n, ItemVariable& item) {
    // A range starts one above its base: 2105 becomes id 14, index 5. Numbers between the ranges
    // name no tool item.
    static constexpr struct {
        int base;
        uint8_t id;
    } kRanges[] = {{2000, 3}, {2100, 14}, {2200, 9}, {2700, 2}, {2800, 13}, {2900, 8}};
    for (const auto& r : kRanges)
        if (n > r.base && n <= r.base + kToolRecords) {
            item = {NC_CLASS_TOOL, r.id, 0, static_cast<uint8_t>(n - r.base)};
            return true;
        }
    return false;
}

// Work offsets: #5201-#5206 the shift, #5221-#5326 G54-G59 (six of every
// twenty), #7001-#7946 G54.1 P1-P48 (ids above 5 are left to the object
// model to refuse).
bool offset_variable(int n, ItemVariable& item) {
    if (n >= 5201 && n <= 5206) {
        item = {NC_CLASS_WORK_OFFSET, static_cast<uint8_t>(n - 5201), 2, 0};
        return true;
    }
    // 5243 is 22 above 5221, so it is id 2 of index 1 (G55); 5227 leaves remainder 6 and names
    // nothing.
    if (n >= 5221 && n <= 5326 && (n - 5221) % 20 < 6) {
        item = {NC_CLASS_WORK_OFFSET, static_cast<uint8_t>((n - 5221) % 20), 0, static_cast<uint8_t>((n - 5221) / 20)};
        return true;
    }
    if (n >= 7001 && n <= 7946) {
        // 7023 gives p = 1 (23 * 0.05 = 1.15), so id 2 and index 2. At 7020 p is already 1 and the
        // id would be -1; the mask makes that 255, which the object model is left to refuse.
        const int p = static_cast<int>((n - 7000) * 0.05);
        item = {NC_CLASS_WORK_OFFSET, static_cast<uint8_t>((n - 7001 - 20 * p) & 0xFF), 2, static_cast<uint8_t>(p + 1)};
        return true;
    }
    return false;
}

// Axis items differ by index, counted from 1 (5021 is index 1); channel items differ by id:
// 5001-5006 give 101-106, 5041-5046 give 0-5.
bool channel_variable(int n, ItemVariable& item) {
    if (n >= 5001 && n <= 5006)
        item = {NC_CLASS_CHANNEL, static_cast<uint8_t>(101 + n - 5001), 0, 0};
    else if (n >= 5021 && n <= 5026)
        item = {NC_CLASS_AXIS, 1, 0, static_cast<uint8_t>(n - 5020)};
    else if (n >= 5041 && n <= 5046)
        item = {NC_CLASS_CHANNEL, static_cast<uint8_t>(n - 5041), 0, 0};
    else
        return false;
    return true;
}

int32_t request(int32_t op, const ItemVariable& v, double& value) {
    return ServeRequest({op, v.cls, v.id, v.sub, v.index}, &value);
}

// A missing file, or one that is not exactly the raw bytes of a double, reads as 0.
double read_file_value(const Broker& b, int n) {
    std::string bytes;
    double value = 0;
    if (platform::read_file(macro_variable_file(b, n), bytes) && bytes.size() == sizeof value)
        std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

int32_t plc_variable(const Broker& b, int n, double& value) {
    if (!b.plc) return 0;
    // 1000-1007 are the bits of command byte 3, 1008-1015 those of byte 4, and 1032 is both as one
    // number: bytes 1 and 2 give 513.
    const uint8_t c3 = load_shared(b.plc->data.commands[3]), c4 = load_shared(b.plc->data.commands[4]);
    if (n < 1008)
        value = (c3 >> (n - 1000)) & 1;
    else if (n < 1016)
        value = (c4 >> (n - 1008)) & 1;
    else
        value = c3 + 256 * c4;
    return 0;
}

double active_work_offset(const NCSharedMemory& m, int k) {
    const int code = load_shared(m.channels[0].modalCodes[10]);
    if (code >= 54 && code <= 59) return m.workOffsets[code - 54][k];
    // Code 60 is extended row 0, 61 row 1 and so on; a code outside both ranges means no offset.
    if (code >= 60 && code - 60 < kExtendedOffsetRows) return m.extendedWorkOffsets[code - 60][k];
    return 0;
}

// #5601-#5604: where axis k stands in program coordinates.
int32_t program_position(Broker& b, int k, double& value) {
    NCSharedMemory& m = *b.image;
    const NCChannelRecord& c = m.channels[0];
    int32_t counts = 0;
    if (!b.read_register(5, 50 + k, counts)) return register_failure(b, Strictness::FollowLink);
    double p = counts * 0.0001;
    // With an inclined axis the reading of axis 0 runs along the slant: at 30 degrees a reading of
    // 10 gives axis 0 8.66 and adds 5 to axis 2.
    if (c.inclinedAxisOn && k == 0) {
        p *= std::cos(c.inclination * kDegrees);
    } else if (c.inclinedAxisOn && k == 2) {
        int32_t x = 0;
        if (b.read_register(5, 50, x)) p += 0.0001 * x * std::sin(c.inclination * kDegrees);
    }
    // Noted before the offsets come off, so a read of these variables also updates the axis
    // record.
    m.axes[k].notedPosition = p;
    value = p - load_shared(c.externalWorkOffset[k]) - m.workShift[k] - (k < 3 ? c.activeToolOffset[k] : 0.0) -
            active_work_offset(m, k);
    // Doubled last, so the offsets above are subtracted as radius values.
    if (k == 0 && m.diameterProgramming) value *= 2;
    return 0;
}

int32_t read_permanent(Broker& b, int n, double& value) {
    if (checking(b) && b.macros.cached(n)) {
        value = b.macros.check_value(n);
        return 0;
    }
    // A value that could not be saved goes before the file, which still holds an older one or
    // none.
    const auto unsaved = b.unsavedMacros.find(n);
    value = unsaved != b.unsavedMacros.end() ? unsaved->second : read_file_value(b, n);
    b.macros.cache(n, value);
    return 0;
}

// Written whole or not at all; without a files folder nothing can be.
std::error_code save_file(const Broker& b, const std::filesystem::path& name, const std::string& bytes) {
    if (b.filesFolder.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    return platform::atomic_write_file(b.filesFolder / name, bytes);
}

int32_t write_permanent(Broker& b, int n, double value) {
    // During a check the value goes to the cache only, where read_permanent finds it; the file
    // stays as it was.
    if (checking(b)) {
        b.macros.cache(n, value);
        return NC_OK;
    }
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    if (const std::error_code ec = save_file(b, std::filesystem::path("MacroVars") / std::to_string(n), bytes)) {
        platform::log_printf(platform::LOG_WARNING, "Macro variable #%d not saved in %s: %s", n,
                             b.filesFolder.string().c_str(), ec.message().c_str());
        // Kept in memory so that reads still give the new value; the next successful save of this
        // number drops it.
        b.unsavedMacros[n] = value;
        return NC_ERR_NOT_SAVED;
    }
    b.unsavedMacros.erase(n);
    return NC_OK;
}

}  // namespace

std::filesystem::path macro_variable_file(const Broker& b, int n) {
    return b.filesFolder / "MacroVars" / std::to_string(n);
}

int32_t SaveWorkOffsets(Broker& b, int row, int axis, double value) {
    NCSharedMemory& m = *b.image;
    if (!(b.savedOffsetsMask & (1u << 30))) {
        b.savedOffsetsMask |= 1u << 30;
        b.write_register(8, 59, static_cast<int32_t>(b.savedOffsetsMask));
    }
    // Row 0 is the work shift and row r the extended row r - 1, so kExtendedOffsetRows itself is
    // still valid. A row or axis outside changes no offset and still returns NC_OK.
    if (axis < 0 || axis > 4 || row < 0 || row > kExtendedOffsetRows) return NC_OK;
    (row == 0 ? m.workShift : m.extendedWorkOffsets[row - 1])[axis] = value;
    // The file is written as a whole each time, the work shift first and the extended rows after
    // it. The image already has the new value, and keeps it if the save fails.
    std::string bytes(kWorkOffsetFileSize, '\0');
    std::memcpy(bytes.data(), m.workShift, sizeof m.workShift);
    std::memcpy(bytes.data() + sizeof m.workShift, m.extendedWorkOffsets, sizeof m.extendedWorkOffsets);
    if (const std::error_code ec = save_file(b, "G54P", bytes)) {
        platform::log_printf(platform::LOG_WARNING, "The work offsets G54P were not saved in %s: %s",
                             b.filesFolder.string().c_str(), ec.message().c_str());
        return NC_ERR_NOT_SAVED;
    }
    return NC_OK;
}

int32_t ReadMacroVariable(Broker& b, int n, double& value) {
    // A number that no range below takes reads as 0 with status 0.
    value = 0;
    if (!b.image) return 0;
    ItemVariable item{};
    if (n >= 0 && n < MacroVariables::kValues) return b.macros.read(n, value, checking(b));
    if (n >= MacroVariables::kValues && n < MacroVariables::kCheckBuffer) return read_permanent(b, n, value);
    if ((n >= 1000 && n <= 1015) || n == 1032) return plc_variable(b, n, value);
    if (tool_variable(n, item) || channel_variable(n, item) || offset_variable(n, item)) {
        double read = 0;
        const int32_t status = request(NC_OP_READ, item, read);
        if (status == NC_OK) value = read;
        return status;
    }
    const NCChannelRecord& c = b.image->channels[0];
    if (n == 5080)
        value = c.currentTool;
    else if (n >= 5081 && n <= 5083)
        value = c.activeToolOffset[n - 5081];
    else if (n >= 5601 && n <= 5604)
        return program_position(b, n - 5601, value);
    return 0;
}

int32_t WriteMacroVariable(Broker& b, int n, double value) {
    if (!b.image) return 0;
    if (n >= 0 && n < MacroVariables::kValues) return b.macros.write(n, value, checking(b));
    if (n >= MacroVariables::kValues && n < MacroVariables::kCheckBuffer) return write_permanent(b, n, value);
    // The two ranges above handle a check themselves; from here on a write would change real
    // offsets, so a check drops it.
    if (checking(b)) return 0;
    ItemVariable item{};
    if (tool_variable(n, item) || offset_variable(n, item)) return request(NC_OP_WRITE, item, value);
    // Positions, PLC bits and unknown numbers take no write, yet the call returns 0.
    return 0;
}

}  // namespace nolvex
