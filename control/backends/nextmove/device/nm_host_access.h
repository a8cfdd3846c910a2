#pragma once
// What extension libraries reach of the NextMove device through the
// program's exported functions: inputs, outputs, analog values, detail text
// and the card and input-image locks.

#include "control/services/extensions/host_access.h"

namespace nextmove {

class CNM;

class NMHostAccess : public shell::NextMoveHostAccess {
public:
    explicit NMHostAccess(CNM& device) : device_(device) {}
    int32_t digital_input_word() override;
    bool output_on(int output) override;
    void set_output(int output, bool on) override;
    void set_bank2_output(int output, bool on) override;
    bool set_card_output(int output, bool on) override;
    int32_t analog_input(int channel) override;
    void set_analog_output(int channel, int32_t value) override;
    void* controller_lock() override;
    void* io_lock() override;
    void* input_image() override;
    void* output_image() override;
    void add_detail_info(const char* text) override;

private:
    CNM& device_;
};

}  // namespace nextmove
