#pragma once
// Where the NextMove card's driver endpoints live on this machine.
//
// A driver device name such as "\\.\NextMovePCI0" names a Unix-domain socket
// in a folder that belongs to the user: $XDG_RUNTIME_DIR/mivo-nextmove, or
// /tmp/mivo-nextmove-<uid> without one. Beside the socket lie the card's
// dual-port image and its control socket; the library's named locks use lock
// files in the same folder, so only this user's programs share them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nextmove {

// The folder, created with mode 0700 when missing. Empty when it cannot be
// made, or when it exists but belongs to someone else or others may write it.
std::optional<std::filesystem::path> runtime_folder();

// "\\.\NextMovePCI0" -> "NextMovePCI0": the device name without the
// Windows device prefix; characters other than letters, digits, '_' and '-'
// become '_' so a name never leaves the folder.
std::string device_base_name(std::string_view device_name);

std::optional<std::filesystem::path> device_socket_path(std::string_view device_name);
std::optional<std::filesystem::path> device_image_path(std::string_view device_name);
std::optional<std::filesystem::path> device_control_path(std::string_view device_name);
std::optional<std::filesystem::path> lock_file_path(std::string_view lock_name);

}  // namespace nextmove
