#pragma once
// What the protocol needs of the serial link: opening it for a receiver (the
// render window's place) and closing it. KOSER32 stands behind it in the
// program; its reader hands chunks to the receiver as COPYDATA_SERIAL_BYTES.

#include "serial/serial_receiver.h"

namespace ko3d {

class SerialLink {
public:
    virtual ~SerialLink() = default;
    // Non-zero when the port is open; the receiver gets the bytes only then.
    virtual int open(koser::SerialReceiver* receiver) = 0;
    virtual void close() = 0;
};

// The link of the program: KOSER32's exported functions.
SerialLink& koser32_link();

// The automation methods' part: the open result, and 1 after closing.
int SimInitSerialPort(SerialLink& link, koser::SerialReceiver* receiver);
int SimExitSerialPort(SerialLink& link);

}  // namespace ko3d
