#pragma once
// The running instance's door for a second start: a local socket in the
// user's runtime folder, beside the single-instance lock, named after the
// main window's class. It understands one request, "activate", which brings
// the running main window to the front.

#include <QObject>
#include <functional>
#include <string>

class QLocalServer;

// "<runtime folder>/MivoFRAME.socket".
std::string activation_socket_path();

class ActivationServer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kRequest = "activate";

    explicit ActivationServer(std::function<void()> onActivate, QObject* parent = nullptr);
    ~ActivationServer() override;

    // Listens at `path`. Only the holder of the instance lock listens, so a
    // socket file found there is a dead instance's and is replaced.
    bool Listen(const std::string& path = activation_socket_path());
    void Close();
    bool IsListening() const;

private:
    void OnConnection();

    std::function<void()> onActivate_;
    QLocalServer* server_;
};

// Asks the instance listening at `path` to come to the front; true when the
// request was delivered. Never waits long: a running instance that does not
// answer is left alone.
bool request_activation(const std::string& path = activation_socket_path());
