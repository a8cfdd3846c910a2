#include "Lib/Nolvex/board/board_link.h"

#include <atomic>
#include <memory>

#include "Lib/Nolvex/board/board_frame.h"
#include "Lib/Nolvex/board/board_image.h"
#include "Lib/Nolvex/image/plc_memory.h"
#include "platform/serial/serial_port.h"

namespace nolvex::board {

namespace {

// Published only once fully set up, so the scan thread never sees a port
// half-configured; cleared before it is closed.
std::atomic<platform::SerialPort*> board_port{nullptr};

// Single buffers: only the scan thread exchanges, one frame at a time.
uint8_t receive_buffer[kFrameSize];

platform::SerialSettings board_line(int baud, int parity, int byteSize, int stopBits) {
    platform::SerialSettings line;
    line.baud = baud;
    line.dataBits = byteSize;
    line.parity = parity == 1 ? 'O' : parity == 2 ? 'E' : 'N';
    line.stopBits = stopBits == 2 ? 2 : 1;
    line.flow = platform::FlowControl::Unchanged;  // the driver's handshake stays
    line.readTimeoutMs = 0;                        // a read takes what has arrived and never waits
    line.writeTimeoutMs = kBoardWriteTimeoutMs;
    return line;
}

std::string board_device(const std::string& name, const platform::SettingReader& read) {
    const int port = platform::com_port_number(name);
    return port > 0 ? platform::com_port_device(port, read) : name;
}

}  // namespace

bool CommOpen(const std::string& name, int baud, int parity, int byteSize, int stopBits,
              const platform::SettingReader& read) {
    CommClose();
    auto port = std::make_unique<platform::SerialPort>();
    if (!port->Open(board_device(name, read), board_line(baud, parity, byteSize, stopBits))) return false;
    port->SetRts(true);  // a pseudo-terminal has no modem lines; that is no failure
    port->Purge();
    board_port.store(port.release());
    return true;
}

bool Comm(uint64_t outputs, uint32_t inputs[2], int& status) {
    status = 0;
    platform::SerialPort* port = board_port.load();
    if (!port) return false;
    const long n = port->ReadAvailable(receive_buffer, kFrameSize, 0);
    if (n >= 0) port->Purge();  // whatever came beyond the first frame is stale
    const Reply reply = judge_reply(receive_buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (reply.kind == ReplyKind::Status) status = reply.status;
    if (reply.kind == ReplyKind::Data) {
        inputs[0] = reply.inputs[0];
        inputs[1] = reply.inputs[1];
    }
    // Line errors are not held by the terminal driver, so nothing needs
    // clearing before the write; its outcome is not examined.
    const SerialIoFrame request = build_request(outputs);
    port->Write(request.data(), request.size());
    return reply.kind == ReplyKind::Data;
}

bool CommClose() {
    std::unique_ptr<platform::SerialPort> port(board_port.exchange(nullptr));
    return port != nullptr;
}

std::size_t CommWaiting() {
    platform::SerialPort* port = board_port.load();
    return port ? port->BytesWaiting() : 0;
}

void exchange_with_board(PlcMemory& plc) {
    uint32_t inputs[2] = {0, 0};
    int status = 0;
    if (Comm(board_output_word(plc), inputs, status) && status <= 0) take_board_inputs(plc, inputs);
}

PlcMemory* open_board_plc(const platform::SettingReader& read) {
    set_plc_pass_hook(&exchange_with_board);
    PlcMemory* plc = create_plc();
    if (!plc) return nullptr;
    CommOpen(kBoardPortName, kBoardBaud, 0, 8, 0, read);
    return plc;
}

void close_board_plc(PlcMemory* plc) {
    close_plc(plc);
    CommClose();
}

}  // namespace nolvex::board
