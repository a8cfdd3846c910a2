// The library's one link, started on first use with this process' folders.
#include <memory>
#include <mutex>

#include "serial/koser32.h"
#include "serial/koser_testing.h"

namespace koser {
namespace {

// Guards only the making and replacing of g_app; calls into the link run after it is released, one
// at a time under the link's own mutex.
std::mutex g_appLock;
std::unique_ptr<CSerialApp> g_app;

CSerialApp& app() {
    std::lock_guard guard(g_appLock);
    if (!g_app) g_app = std::make_unique<CSerialApp>(SettingsFolders::OfThisProcess());
    return *g_app;
}

}  // namespace

CSerialApp& RestartSerialApp(const SettingsFolders& folders) {
    std::lock_guard guard(g_appLock);
    // Destroying the old link first closes its port and log before the new one starts, perhaps on
    // the same files; the assignment alone would build the new link first.
    g_app.reset();
    g_app = std::make_unique<CSerialApp>(folders);
    return *g_app;
}

}  // namespace koser

extern "C" {

int InitSerialPort(koser::SerialReceiver* receiver) { return koser::app().InitSerialPort(receiver); }

void ExitSerialPort() { koser::app().ExitSerialPort(); }

int WriteSerialPort(const char* data, int count) { return koser::app().WriteSerialPort(data, count); }

int SerialPortSetting(int port, koser::SerialReceiver* receiver) {
    return koser::app().SerialPortSetting(port, receiver);
}

int GetDefaultSerialPortNumber() { return koser::app().GetDefaultSerialPortNumber(); }
}
