#pragma once
// KOSER32, the serial link of the 3D simulation: a host registers a receiver
// (the place of its window) and gets every chunk of bytes received on the
// port configured in KOSER.INI; it may also send bytes out.

#include "serial/serial_receiver.h"

extern "C" {
// 1 when a port is open; the receiver is registered only then, and only when
// it is valid.
int InitSerialPort(koser::SerialReceiver* receiver);
// Closes the port, ends the reader, forgets the receiver.
void ExitSerialPort();
// 1 when all bytes went out, 0 without a port.
int WriteSerialPort(const char* data, int count);
// Moves the link to COM<port>: 1 when open there; a port that cannot open
// leaves no port open and keeps the earlier port's name.
int SerialPortSetting(int port, koser::SerialReceiver* receiver);
// The Port key of KOSER.INI, 1 when missing.
int GetDefaultSerialPortNumber();
}
