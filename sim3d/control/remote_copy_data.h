#pragma once
// WM_COPYDATA from another process: a local socket named after the
// receiving window class and its process, in the user's own runtime folder
// (class names repeat across processes, as window classes do). A frame is the
// code and the byte count as 32-bit little-endian words, then the bytes;
// a count over the limit ends the connection. Each frame is handed to the
// window as the sent WM_COPYDATA an in-process sender gives it.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>
#include <string_view>

class QLocalServer;
class QLocalSocket;

namespace ko3d {

// Larger than any text a window takes (4,095 bytes), so the window's own
// checks see what was sent; beyond it the peer is not one of ours.
inline constexpr std::uint32_t kRemoteCopyDataLimit = 65536;

// "<runtime folder>/<class>-<process id>.copydata"; the folder is the user's only.
std::string copy_data_socket_path(std::string_view windowClass, long processId);

class RemoteCopyDataServer : public QObject {
public:
    RemoteCopyDataServer(QObject* window, std::string_view windowClass);
    ~RemoteCopyDataServer() override;
    bool listening() const;

private:
    void on_connection();
    void on_ready_read(QLocalSocket* socket);

    QPointer<QObject> window_;
    QLocalServer* server_;
};

// Sends one copy-data message to the window of that class in the process
// (0: the first window of that class that answers, as a window found by its
// class is); false when none listens or the send did not finish within
// timeoutMs.
bool send_remote_copy_data(std::string_view windowClass, std::uint32_t code, std::string_view bytes, long processId = 0,
                           int timeoutMs = 2000);

}  // namespace ko3d
