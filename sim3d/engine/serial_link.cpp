/*
 * Puts the KOSER32 functions behind the SerialLink interface, so that the two automation functions
 * work with whichever link they are given.
 */
#include "sim3d/engine/serial_link.h"

#include "serial/koser32.h"

namespace ko3d {
namespace {

class Koser32Link : public SerialLink {
public:
    int open(koser::SerialReceiver* receiver) override { return InitSerialPort(receiver); }
    void close() override { ExitSerialPort(); }
};

}  // namespace

SerialLink& koser32_link() {
    static Koser32Link link;
    return link;
}

int SimInitSerialPort(SerialLink& link, koser::SerialReceiver* receiver) { return link.open(receiver); }

int SimExitSerialPort(SerialLink& link) {
    // close returns nothing, so the answer is 1 in any case.
    link.close();
    return 1;
}

}  // namespace ko3d
