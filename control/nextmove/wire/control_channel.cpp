/*
 * Sends one command over a fresh connection to the card's control socket and returns the single
 * reply frame as text; a missing path, connection or complete reply all give nullopt.
 */
#include "control/nextmove/wire/control_channel.h"

#include <unistd.h>

#include "control/nextmove/wire/frame.h"
#include "control/nextmove/wire/runtime_folder.h"

namespace nextmove {

std::optional<std::string> send_control(std::string_view device_name, const std::string& command) {
    const auto path = device_control_path(device_name);
    const int fd = path ? connect_unix(path->string()) : -1;
    if (fd < 0) return std::nullopt;
    Bytes reply;
    const bool ok = send_frame(fd, Bytes(command.begin(), command.end())) && receive_frame(fd, reply);
    ::close(fd);
    if (!ok) return std::nullopt;
    return std::string(reply.begin(), reply.end());
}

}  // namespace nextmove
