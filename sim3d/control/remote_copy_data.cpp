/*
 * Carries copy-data messages between processes over local sockets, one socket file for each
 * receiving window. The sender builds a frame and finds the socket by process id, or tries those
 * of the class in turn. The server buffers what arrives until a frame is whole, then sends it to
 * its window as WM_COPYDATA. Both sides derive the path from the same folder and name rules, so a
 * change to either must be made for both.
 */
#include "sim3d/control/remote_copy_data.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <cstring>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "ui/messages/copy_data_receiver.h"

namespace ko3d {
namespace {

constexpr int kHeaderBytes = 8;

// Goes from the highest byte down: 01 02 00 00 gives 0x0201, or 513. The unsigned cast keeps bytes
// from 0x80 up from being sign-extended into the higher ones.
std::uint32_t read_word(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

void append_word(QByteArray& out, std::uint32_t value) {
    // The lowest byte goes first whatever the machine's byte order, so 513 is written as 01 02 00
    // 00.
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The user's runtime folder, or a folder of the user's own below /tmp that
// nobody else may enter.
std::filesystem::path runtime_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // A variable that is unset, empty or names no existing folder leads to the folder below /tmp.
    if (runtime && *runtime && std::filesystem::is_directory(runtime, ec)) return runtime;
    std::filesystem::path folder = std::filesystem::path("/tmp") / ("ko3dsim-" + std::to_string(::getuid()));
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // mkdir also fails when the folder is already there, so its result is not looked at and this
    // check decides. lstat does not follow links, so a link in its place fails as no directory; so
    // does a folder of another user. The empty path then means that there is no folder.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return {};
    ::chmod(folder.c_str(), 0700);
    return folder;
}

constexpr const char* kSocketSuffix = ".copydata";

// The timeout applies to each wait separately, so a call can last longer than timeoutMs. True
// means the bytes were written to the socket, not that the window has handled them.
bool send_to(const std::string& path, const QByteArray& frame, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(frame);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    // The disconnect may already be complete, and then there is nothing to wait for.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return sent;
}

// The sockets of every process's windows of that class.
std::vector<std::string> sockets_of_class(std::string_view windowClass) {
    std::vector<std::string> paths;
    const std::filesystem::path folder = runtime_folder();
    // The dash ends the class name: "Abc" finds "Abc-120.copydata" but not "AbcD-120.copydata".
    const std::string prefix = std::string(windowClass) + "-";
    std::error_code ec;
    // With the error code an unreadable or empty folder path gives no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + std::strlen(kSocketSuffix) &&
            name.compare(name.size() - std::strlen(kSocketSuffix), std::string::npos, kSocketSuffix) == 0)
            paths.push_back(entry.path().string());
    }
    // Directory order is arbitrary, so sorting fixes which socket is tried first. The order is
    // that of text: process 1000 comes before 999.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

std::string copy_data_socket_path(std::string_view windowClass, long processId) {
    const std::filesystem::path folder = runtime_folder();
    if (folder.empty()) return {};
    return (folder / (std::string(windowClass) + "-" + std::to_string(processId) + kSocketSuffix)).string();
}

RemoteCopyDataServer::RemoteCopyDataServer(QObject* window, std::string_view windowClass)
    : QObject(window), window_(window), server_(new QLocalServer(this)) {
    // Access options take effect when listening starts, so they are set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &RemoteCopyDataServer::on_connection);
    const std::string path = copy_data_socket_path(windowClass, static_cast<long>(::getpid()));
    // Without a folder the server stays idle, and listening() tells the owner so.
    if (path.empty()) return;
    // Class names are new in every process, but a dead process's socket may remain.
    QLocalServer::removeServer(QString::fromStdString(path));
    server_->listen(QString::fromStdString(path));
}

RemoteCopyDataServer::~RemoteCopyDataServer() {
    if (server_->isListening()) server_->close();
}

bool RemoteCopyDataServer::listening() const { return server_->isListening(); }

void RemoteCopyDataServer::on_connection() {
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The socket deletes itself once the peer has gone; the handler below is tied to this
        // server and ends with it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
    }
}

void RemoteCopyDataServer::on_ready_read(QLocalSocket* socket) {
    // One signal may bring several frames or part of one. The header is peeked, not read, so an
    // incomplete frame stays in the buffer until more arrives: a count of 5 needs 13 bytes.
    while (socket->bytesAvailable() >= kHeaderBytes) {
        const QByteArray header = socket->peek(kHeaderBytes);
        const std::uint32_t code = read_word(header.constData());
        const std::uint32_t count = read_word(header.constData() + 4);
        // Checked before waiting for the body, so an oversized count ends the connection at once.
        if (count > kRemoteCopyDataLimit) {
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < kHeaderBytes + static_cast<qint64>(count)) return;
        socket->skip(kHeaderBytes);
        const QByteArray bytes = socket->read(count);
        ui::CopyData data;
        data.dwData = code;
        data.cbData = count;
        // Points into the local array, which lasts for this pass of the loop; a receiver that
        // needs the bytes later has to copy them.
        data.lpData = bytes.constData();
        ui::send_window_message(window_, ui::WM_COPYDATA, 0, reinterpret_cast<ui::LParam>(&data));
    }
}

bool send_remote_copy_data(std::string_view windowClass, std::uint32_t code, std::string_view bytes, long processId,
                           int timeoutMs) {
    // The same limit as the receiver's, so a message it would cut off is not sent; exactly 65536
    // bytes still pass.
    if (bytes.size() > kRemoteCopyDataLimit) return false;
    QByteArray frame;
    append_word(frame, code);
    append_word(frame, static_cast<std::uint32_t>(bytes.size()));
    frame.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A given process is the sole target: if it does not answer, no other window of the class is
    // tried.
    if (processId != 0) {
        const std::string path = copy_data_socket_path(windowClass, processId);
        return !path.empty() && send_to(path, frame, timeoutMs);
    }
    for (const std::string& path : sockets_of_class(windowClass)) {
        if (send_to(path, frame, timeoutMs)) return true;  // a dead process's socket does not answer
    }
    return false;
}

}  // namespace ko3d
