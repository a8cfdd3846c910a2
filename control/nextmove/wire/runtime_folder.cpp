/*
 * Derives the files through which programs and cards find each other: a device or lock name is
 * reduced to a plain file name, given a suffix and placed in a per-user folder. That folder is
 * created and checked again on each call, and without it each path function gives nullopt.
 */
#include "control/nextmove/wire/runtime_folder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace nextmove {

namespace {

bool owned_privately(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link fails the folder test. Mode 0755 passes;
    // 0775 does not, because the group could write.
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0022) == 0;
}

std::optional<std::filesystem::path> in_folder(const std::string& file) {
    auto folder = runtime_folder();
    if (!folder) return std::nullopt;
    return *folder / file;
}

}  // namespace

std::optional<std::filesystem::path> runtime_folder() {
    std::filesystem::path folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        folder = std::filesystem::path(runtime) / "mivo-nextmove";
    } else {
        folder = std::filesystem::path("/tmp") / ("mivo-nextmove-" + std::to_string(::getuid()));
    }
    // An existing folder is fine at this point, since the ownership check below judges old and new
    // ones alike.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!owned_privately(folder)) return std::nullopt;
    return folder;
}

// Turns \\.\NextMovePCI0 or //./NextMovePCI0 into NextMovePCI0. Slashes and dots left after the
// prefix become underscores, so the result cannot point outside the folder.
std::string device_base_name(std::string_view device_name) {
    for (std::string_view prefix : {"\\\\.\\", "//./"}) {
        if (device_name.substr(0, prefix.size()) == prefix) {
            device_name.remove_prefix(prefix.size());
            break;
        }
    }
    std::string name(device_name);
    for (char& c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) c = '_';
    }
    return name;
}

std::optional<std::filesystem::path> device_socket_path(std::string_view device_name) {
    return in_folder(device_base_name(device_name) + ".sock");
}

std::optional<std::filesystem::path> device_image_path(std::string_view device_name) {
    return in_folder(device_base_name(device_name) + ".dpr");
}

std::optional<std::filesystem::path> device_control_path(std::string_view device_name) {
    return in_folder(device_base_name(device_name) + ".ctl");
}

std::optional<std::filesystem::path> lock_file_path(std::string_view lock_name) {
    return in_folder(device_base_name(lock_name) + ".lock");
}

}  // namespace nextmove
