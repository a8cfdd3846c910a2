// A worker thread writes a plain int that a timer's slot then reads, with no
// lock, atomic or join between them: a data race on purpose. The slot runs
// inside Qt's event loop, so every stack of the read passes through Qt.
#include <QCoreApplication>
#include <QTimer>
#include <thread>

namespace {
int sharedCount = 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::thread writer([] { sharedCount = 42; });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&app] { app.exit(sharedCount == 42 ? 0 : 1); });
    timer.start(20);
    const int status = app.exec();
    writer.join();
    return status;
}
