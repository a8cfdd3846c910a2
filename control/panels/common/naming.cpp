/*
 * Cuts file names out of paths and turns a machine type text into its position in
 * kMachineModelCodes. The type text comes from an installed callback that get_machine_model_index
 * asks again on each call, so no index is cached here. The callback slot is shared state behind a
 * mutex.
 */
#include "control/panels/common/naming.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

std::string copy_file_name(std::string_view path) {
    const auto separator = path.find_last_of("\\/");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

void copy_file_name(const char* path, char* out) {
    if (out == nullptr) return;
    // A null path becomes an empty view, so out then receives just the terminator.
    const std::string name = copy_file_name(path != nullptr ? std::string_view(path) : std::string_view());
    std::memcpy(out, name.c_str(), name.size() + 1);
}

int machine_model_index(std::string_view machineType) {
    std::string upper(machineType);
    // std::toupper is undefined for negative values, hence the unsigned char parameter.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto found = std::find(kMachineModelCodes.begin(), kMachineModelCodes.end(), upper);
    return found == kMachineModelCodes.end() ? -1 : static_cast<int>(found - kMachineModelCodes.begin());
}

namespace {

struct TypeSource {
    std::mutex lock;
    std::function<std::string()> source;
};

TypeSource& type_source() {
    static TypeSource instance;
    return instance;
}

}  // namespace

void set_machine_type_source(std::function<std::string()> source) {
    std::lock_guard guard(type_source().lock);
    type_source().source = std::move(source);
}

int get_machine_model_index() {
    // Copied under the lock but called after its release, so a source that calls
    // set_machine_type_source itself can't deadlock.
    std::function<std::string()> source;
    {
        std::lock_guard guard(type_source().lock);
        source = type_source().source;
    }
    return source ? machine_model_index(source()) : -1;
}
