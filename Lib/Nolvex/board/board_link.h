#pragma once
// The link to the serial input/output board: one port per process, opened
// while the broker sets up, used by the PLC scan thread once per pass and
// closed after that thread has ended.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial/com_ports.h"

namespace nolvex {

struct PlcMemory;

namespace board {

constexpr char kBoardPortName[] = "COM3:";
constexpr int kBoardBaud = 57600;
// A write of one frame waits at most 10 ms a byte plus 100 ms.
constexpr int kBoardWriteTimeoutMs = 10 * 11 + 100;

// Opens the port exclusively, raw, with the line format given (parity 0 none,
// 1 odd, 2 even; stop bits 0 one, 2 two), RTS raised and both queues purged;
// reads never wait and writes are bounded. "COM<n>:" names the device of
// [SerialPorts] COM<n> (through `read`), any other name is a device path.
// The port becomes visible to `Comm` only once all of it is done. False when
// the device can't be opened.
bool CommOpen(const std::string& name, int baud, int parity, int byteSize, int stopBits,
              const platform::SettingReader& read = {});
// One exchange: judges what arrived since the previous call, drops the rest,
// then sends the request for `outputs`. True only for a valid data reply
// (`inputs` then holds its word); `status` is the code of a valid status reply,
// else 0.
bool Comm(uint64_t outputs, uint32_t inputs[2], int& status);
// Closes the port; true when a port was open and closed.
bool CommClose();
// The count of reply bytes waiting for the next exchange (0 without a port).
std::size_t CommWaiting();

// The scan pass's exchange: the output word from the images, the input image
// from a valid data reply. Nothing happens without an open port.
void exchange_with_board(PlcMemory& plc);

// The milling PLC: a block whose scan thread exchanges with the board on
// every pass, and the board's port opened on "COM3:" after the thread has
// started. nullptr (no thread, no port) when the block can't be allocated.
PlcMemory* open_board_plc(const platform::SettingReader& read = {});
// Stops the scan thread, frees the block, then closes the port.
void close_board_plc(PlcMemory* plc);

}  // namespace board
}  // namespace nolvex
