/*
 * Finds model files by name and keeps the library's search path, which findShapeFile reads afresh
 * at each call.
 */
#include "sim3d/render/rwx/shape_path.h"

#include <cstring>
#include <string>

#include "platform/files/files.h"
#include "sim3d/render/core/library.h"
#include "sim3d/render/core/search_path.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/rwx/shape_name.h"

namespace rwl {

std::optional<std::filesystem::path> findShapeFile(std::string_view name, const std::filesystem::path* besides) {
    const std::string prepared = prepareShapeName(name);
    if (prepared.empty()) return std::nullopt;
    const std::filesystem::path file(prepared);
    if (besides && !file.is_absolute()) {
        const auto found = platform::find_path_nocase(*besides / file);
        // A folder of that name is no match; the search goes on along the path.
        if (found && platform::regular_file_exists(*found)) return found;
    }
    return findOnSearchPath(Library::get().shapePath, prepared);
}

}  // namespace rwl

int RwSetShapePath(const char* path, int mode) {
    rwl::Library& lib = rwl::Library::get();
    // Checked before anything changes, so a refused call keeps the old path.
    if (!path || (mode != 1 && mode != 2)) {
        lib.fail(rwBADARG);
        return 0;
    }
    // Appending to an empty path replaces it, which avoids a leading ';'.
    if (mode == 1 || lib.shapePath.empty()) {
        lib.shapePath = path;
    } else {
        lib.shapePath += ';';
        lib.shapePath += path;
    }
    return 1;
}

int RwGetShapePath(char* buffer, int size) {
    const std::string& path = rwl::Library::get().shapePath;
    if (buffer && size > 0) {
        const size_t n = std::min(path.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, path.data(), n);
        buffer[n] = '\0';
    }
    // Returns the full length, not the copied one: a result of size or more means the text was
    // cut.
    return static_cast<int>(path.size());
}
