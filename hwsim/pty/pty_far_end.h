#pragma once
// The far end of a simulated serial board: a raw pseudo-terminal whose
// master side the board keeps and whose slave path the host opens as its
// serial port.

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace hwsim {

// Opens a raw pseudo-terminal; on success `master` holds its master side and
// `device` the path of its slave side. The slave side is closed again here:
// holding it would keep the exclusive flag the host sets after the host lets go.
inline bool open_pty_far_end(int& master, std::string& device, std::string* error) {
    termios raw{};
    cfmakeraw(&raw);
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        if (error) *error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    ::close(slave);
    device = name;
    return true;
}

}  // namespace hwsim
