#pragma once
// A simulated NextMove card behind its driver's socket and its dual-port
// image: boot loader, firmware start, heartbeat, mailbox, console with the
// resident program, move buffer and axes, inputs, outputs, ADC and CAN
// nodes. A control channel beside the socket sets inputs, injects faults and
// dumps the card's state.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/nextmove/wire/dpr_image.h"
#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/card_memory.h"
#include "hwsim/nextmove/card_motion.h"

namespace nmcard {

// Status the card's firmware answers for a function code it does not know.
inline constexpr uint16_t kUnknownCommand = 2;
// Status for a CAN node that is not on the bus.
inline constexpr uint16_t kNoCanNode = 22;

struct CardOptions {
    bool pci = true;
    int number = 0;  // PCI card number, or ISA port base
};

// What the last request carried, as the card received it.
struct RequestTrace {
    uint16_t code = 0;
    std::vector<uint32_t> transmit;
    std::vector<float> extra;
    uint32_t receive_values = 0;
    std::vector<uint32_t> chunks;  // mailbox chunks as the card took them
};

class NextMoveCard {
public:
    explicit NextMoveCard(CardOptions options);
    ~NextMoveCard();
    NextMoveCard(const NextMoveCard&) = delete;
    NextMoveCard& operator=(const NextMoveCard&) = delete;

    // The driver's device name ("\\.\NextMovePCI0", "\\.\NextMove320").
    std::string device_name() const;

    // Creates the image and the sockets and starts serving. False (with
    // error()) when the endpoints cannot be made.
    bool start();
    void stop();
    const std::string& error() const { return error_; }

    // One control-channel command; the reply text.
    std::string control(const std::string& command);

    // What the card saw, for benches and tests.
    RequestTrace last_request();
    uint64_t requests();
    float dac_percent(int channel);
    // The last value a setting command gave for its first argument (axis,
    // bank, channel), and the command codes in the order the card took them.
    uint32_t setting(uint16_t code, int first_argument);
    std::vector<uint16_t> command_codes();
    // The moves the card has begun, with the speed each was commanded.
    std::vector<MoveRun> moves_run();

    // ---- for the driver server and the image service ----
    uint16_t execute(uint16_t code, const std::vector<uint32_t>& transmit, const std::vector<float>& extra,
                     uint32_t receive_values, std::vector<uint32_t>& reply, std::vector<uint32_t> chunks = {});
    uint16_t reset_to_boot_loader();
    uint16_t load_blocks(uint32_t entry, const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& blocks,
                         bool start_after);
    uint16_t start_firmware(uint32_t entry);
    void store_program(std::string text);
    std::string program_text();
    // The console seen from the driver: one byte each way.
    uint16_t console_read(uint8_t& byte);
    uint16_t console_write(uint8_t byte);

    CardMemory& memory() { return memory_; }
    std::mutex& mutex() { return mutex_; }

private:
    friend class ImageService;
    friend class ConsoleInterpreter;

    void serve_driver();
    void serve_control();
    void handle_driver_client(int fd);
    void register_event_channel(int fd, nextmove::WordReader& in);
    void run_image_service();
    void run_heartbeat();
    void update_time();
    void start_home_search(int axis);
    // A new count for the axis: its switch and the probe's surface stay
    // where they are on the machine, so their counts move with it.
    void set_position(int axis, double position);
    void touch_surface(double before);
    void publish();
    void resident_program();
    void log_error(const std::string& text);
    uint16_t motion_command(uint16_t code, const std::vector<uint32_t>& tx);
    uint16_t parameter_command(uint16_t code, const std::vector<uint32_t>& tx, std::vector<uint32_t>& reply);
    uint16_t io_command(uint16_t code, const std::vector<uint32_t>& tx, std::vector<uint32_t>& reply, bool& known);
    void console_line(const std::string& line);
    void start_program();
    void console_char(char c);
    void console_out(const std::string& text);
    void pump_console();
    void service_command_word();
    void service_mailbox();
    void fill_info_block();
    void service_reset_latch();
    std::string dump();

    CardOptions options_;
    std::string error_;
    nextmove::DprImage image_;
    CardMemory memory_;
    std::mutex mutex_;
    std::atomic<bool> running_{false};
    std::vector<std::thread> threads_;
    int driver_fd_ = -1;
    int control_fd_ = -1;
    std::string socket_path_, control_path_, image_path_;

    // firmware
    enum class Stage { boot_loader, running, failed };
    Stage stage_ = Stage::boot_loader;
    uint32_t version_ = 0;
    std::map<uint32_t, uint32_t> dsp_memory_;
    bool reset_armed_ = false;
    int boot_ready_countdown_ = 0;

    // motion and input/output
    CardMotion motion_;
    uint32_t inputs_ = 0;
    uint32_t outputs_ = 0;
    bool drive_enable_ = false;
    uint16_t adc_[8] = {};
    float dac_[8] = {};
    std::map<int, int> can_node_types_;
    std::map<int, int32_t> can_inputs_, can_outputs_;
    int32_t misc_error_ = 0;
    bool daughter_card_ = true;
    int latch_input_[kAxes] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Home switches of the axes (card axis -> position where it trips);
    // axes 0-2 have theirs at 0 until the control channel moves them.
    std::map<int, double> home_switch_ = {{0, 0.0}, {1, 0.0}, {2, 0.0}};
    // A surface the probe touches: while the axis stands at or below it the
    // input is on, and crossing it downwards fires an armed latch there.
    struct ProbeSurface {
        int axis = -1;
        double at = 0.0;
        int input = -1;
    };
    ProbeSurface surface_;
    bool capture_fault_ = false;  // the latch never fires (a broken probe circuit)
    int latch_mode_[kAxes] = {};
    std::map<uint32_t, uint32_t> settings_;  // (code << 8 | axis) -> last value sent
    std::map<int, float> parameters_;
    float parameter_answer_ = 0.0f;
    int buffered_polls_ = 0;

    // resident program and console
    std::string program_;
    bool program_running_ = false;
    std::string console_line_;
    bool loading_ = false;
    std::string load_buffer_;
    std::deque<char> console_pending_;

    // faults and trace
    std::atomic<bool> heartbeat_frozen_{false};
    bool mailbox_frozen_ = false;
    long console_cut_ = -1;  // bytes of the next console answer before the card goes quiet; -1 all
    int busy59_ = 0;
    int busy92_ = 0;
    std::atomic<uint32_t> heartbeat_{0};
    RequestTrace last_;
    uint64_t requests_ = 0;
    std::vector<uint16_t> codes_;  // the first 20000 commands
    std::vector<std::string> errors_;
    std::map<int, int> event_channels_;  // event kind -> the driver connection told of it
};

}  // namespace nmcard
