#pragma once
// The program-chaining serial port: one process-wide port, opened for
// reading at 9600 baud, 8 data bits, no parity, 1 stop bit, read one byte at
// a time with a 500 ms wait. The programs name ports COM1..COM9; each maps
// to a device through the configuration profile, section "SerialPorts",
// key "COM<n>" (by default COM1 is /dev/ttyS0, COM2 /dev/ttyS1 ...).

#include <cstdint>
#include <functional>
#include <string>

// 1 when open, 0 on any failure (the port is then closed). The queue sizes
// are the driver's business on this platform and only checked for sense.
int chain_port_open(int port, int inputQueue, int outputQueue);
// 1 and the byte when one arrived, 0 when none came within the wait or the
// read failed.
int chain_port_read_byte(uint8_t* out);
// Always 1.
int chain_port_close();
bool chain_port_is_open();

// The device a port number stands for (tests put a pseudo-terminal there).
using ChainPortDevices = std::function<std::string(int port)>;
void chain_port_set_devices(ChainPortDevices devices);
std::string chain_port_device(int port);
// The wait for a byte (500 ms; tests shorten it).
void chain_port_set_read_timeout(int milliseconds);
// The reason the last open failed (for the log).
std::string chain_port_last_error();

// For the chain command: 0 when the port is open, else the run's stop code
// (37 "Invalid COM Port specified." for a port outside COM1..COM4, 38
// "Unable to open specified COM Port" when it cannot be opened).
int chain_port_open_for_chain(int port);
