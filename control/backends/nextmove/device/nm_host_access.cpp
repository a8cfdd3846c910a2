/*
 * Gives host code access to the device's inputs, outputs, locks and images by forwarding to CNM.
 * Methods that use the card wrapper directly take the card lock themselves; the rest leave locking
 * to the device. Locks and images are returned as untyped pointers into the device, so they are
 * valid only as long as it lives.
 */
#include "control/backends/nextmove/device/nm_host_access.h"

#include "control/backends/nextmove/device/cnm.h"

namespace nextmove {

int32_t NMHostAccess::digital_input_word() {
    std::lock_guard card(device_.CardLock());
    uint32_t word = 0;
    device_.Wrapper().ReadDpr(280, &word);
    return static_cast<int32_t>(word);
}

bool NMHostAccess::output_on(int output) { return device_.IsOutputOn(output); }

void NMHostAccess::set_output(int output, bool on) { device_.SetOutput(output, on); }

// The second bank is the first CAN output node's word.
void NMHostAccess::set_bank2_output(int output, bool on) {
    const NMConfig& config = device_.Config();
    // Node 0 means that no second bank is configured, and the request is ignored.
    if (!config.canOutNodes[0] || output < 0 || output > 31) return;
    std::lock_guard card(device_.CardLock());
    int32_t word = 0;
    device_.Wrapper().ReadCanOutputs(config.canOutNodes[0], &word);
    // The node takes a whole word, so one bit is changed in the word just read: output 3 changes
    // 0x8. The lock spans both calls to keep another holder's change from being lost.
    word = on ? (word | (1 << output)) : (word & ~(1 << output));
    device_.CheckResultIfError(device_.Wrapper().WriteCanOutputs(config.canOutNodes[0], 0, word));
}

bool NMHostAccess::set_card_output(int output, bool on) {
    std::lock_guard card(device_.CardLock());
    return device_.CheckResultIfError(device_.Wrapper().SetDigitalOutput(output, on)) == 0;
}

int32_t NMHostAccess::analog_input(int channel) { return device_.AdcValue(channel); }

void NMHostAccess::set_analog_output(int channel, int32_t value) { device_.SetADC(channel, value); }

// The cast comes before the type is lost, so the receiver must cast back to std::recursive_mutex
// and not to the lock's own type.
void* NMHostAccess::controller_lock() { return static_cast<std::recursive_mutex*>(&device_.CardLock()); }

void* NMHostAccess::io_lock() { return &device_.InputImageLock(); }

void* NMHostAccess::input_image() { return &device_.StatusImage(); }

void* NMHostAccess::output_image() { return &device_.OutputImage(); }

void NMHostAccess::add_detail_info(const char* text) { device_.AddDetailInfo(text); }

}  // namespace nextmove
