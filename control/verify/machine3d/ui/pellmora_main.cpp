// Pellmora: the small wait window the control program shows while the 3D
// control loads its machine. Pellmora /P=<pid> /A=<program> /M=<mutex>
// /F=<3D.CFG> /H=<first>. It ends when it is told to (SIGTERM) or when the
// program that started it has gone.
#include <signal.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstring>
#include <string>

namespace {

std::string argument(int argc, char** argv, const char* name) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0) return argv[i] + length;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long parent = std::atol(argument(argc, argv, "/P=").c_str());
    const bool first = argument(argc, argv, "/H=") == "1";
    QLabel label(first ? QStringLiteral("Preparing the 3D machine, please wait...")
                       : QStringLiteral("Reloading the 3D machine, please wait..."));
    label.setWindowTitle(QStringLiteral("Pellmora"));
    label.setAlignment(Qt::AlignCenter);
    label.setMinimumSize(320, 80);
    label.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    label.show();
    // A wait window never outlives the program it waits for.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (parent > 0 && ::kill(static_cast<pid_t>(parent), 0) != 0) app.quit();
    });
    watch.start(500);
    return app.exec();
}
