/*
 * Carries a one-line request from a second start to the running instance over a local socket. The
 * client writes the request and a newline; the server gathers bytes until a whole line is there,
 * hangs up and runs the callback. The server side is driven by Qt signals, so it needs a running
 * event loop.
 */
#include "control/frame/instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <filesystem>

#include "control/services/cmdline/single_instance.h"

namespace {
constexpr int kConnectWaitMs = 500;
constexpr qint64 kMaxRequestBytes = 64;  // a longer request is no request of ours
constexpr const char* kSocketName = "MivoFRAME";
}  // namespace

std::string activation_socket_path() {
    std::filesystem::path path = shell::instance_lock_path(kSocketName);
    path.replace_extension(".socket");
    return path.string();
}

ActivationServer::ActivationServer(std::function<void()> onActivate, QObject* parent)
    : QObject(parent), onActivate_(std::move(onActivate)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &ActivationServer::OnConnection);
}

ActivationServer::~ActivationServer() { Close(); }

bool ActivationServer::Listen(const std::string& path) {
    const QString name = QString::fromStdString(path);
    // A socket file left on disk would make listen fail because the address is in use.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

void ActivationServer::Close() {
    if (server_->isListening()) server_->close();
}

bool ActivationServer::IsListening() const { return server_->isListening(); }

void ActivationServer::OnConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Bytes may come in pieces: after "acti" the handler waits for the next readyRead,
            // while 65 bytes without a newline end the connection.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequestBytes).trimmed();
            socket->disconnectFromServer();
            if (line == kRequest && onActivate_) onActivate_();
        });
    }
}

// Waits at most about a second, 500 ms to connect and 500 ms to write. True means the bytes were
// written, not that the window came forward.
bool request_activation(const std::string& path) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(kConnectWaitMs)) return false;
    socket.write(QByteArray(ActivationServer::kRequest) + '\n');
    const bool sent = socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    return sent;
}
