#include "sim3d/render/rwx/shape_path.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/rwx/shape_name.h"

namespace rwl {

namespace {
std::optional<std::filesystem::path> findFile(const std::filesystem::path& candidate) {
    const auto found = platform::find_path_nocase(candidate);
    if (found && platform::regular_file_exists(*found)) return found;
    return std::nullopt;
}

std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    const std::string& path = Library::get().shapePath;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(';', start), path.size());
        std::string folder = prepareShapeName(std::string_view(path).substr(start, end - start));
        if (!folder.empty()) folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}
}  // namespace

std::optional<std::filesystem::path> findShapeFile(std::string_view name, const std::filesystem::path* besides) {
    const std::filesystem::path file(prepareShapeName(name));
    if (file.empty()) return std::nullopt;
    if (file.is_absolute()) return findFile(file);
    if (besides)
        if (auto found = findFile(*besides / file)) return found;
    const std::vector<std::string> folders = searchFolders();
    if (folders.empty()) return findFile(file);
    for (const std::string& folder : folders)
        if (auto found = findFile(std::filesystem::path(folder) / file)) return found;
    return std::nullopt;
}

}  // namespace rwl

int RwSetShapePath(const char* path, int mode) {
    rwl::Library& lib = rwl::Library::get();
    if (!path || (mode != 1 && mode != 2)) {
        lib.fail(rwBADARG);
        return 0;
    }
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
    return static_cast<int>(path.size());
}
