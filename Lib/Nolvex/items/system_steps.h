#pragma once
// The longer system-item operations: controller reset, identity text,
// firmware query, PLC program load with its initial image, and the small
// synchronisations of the controller's enable and the axes' states.

#include <cstdint>
#include <string>

namespace nolvex {

struct Broker;
struct PlcDataImage;

int32_t ResetController(Broker& broker);
int32_t QueryIdentity(Broker& broker);
// The identity registers 8/91-8/94 as text: "first-second", or the second
// alone when the first is empty.
std::string identity_text(const int32_t words[4]);
int32_t QueryFirmware(Broker& broker);
int32_t LoadPlcProgram(Broker& broker, const char* path);
bool SyncControllerEnable(Broker& broker);
void ResetAxisStates(Broker& broker);

// Register 8/59 keeps which work offsets hold values: bit 5s + k for set s
// (G54-G59) and axis k, bit 31 for the work shift; written when it changed.
void SyncWorkOffsetFlags(Broker& broker, int axis, int set);
// Registers 8/99 (tools holding data) and 8/215 + 16t (the items tool t
// holds), written when they changed; nothing before the start-up ended.
void SyncToolDataFlags(Broker& broker, int tool, int item);
// The first slot 0-31 whose tool number is `number`; 0 also when none is.
int FindToolByNumber(const Broker& broker, int32_t number);

// The PLC's data image at a program load, from the current image values.
void build_initial_plc_image(const Broker& broker, PlcDataImage& image);
// "x.plc" has its data in "x.dtc"; names of four characters or fewer have none.
std::string plc_data_file(const std::string& path);
// Eight symbols of the identity code for a number, least significant first,
// high-order zero digits left out (zero bytes).
std::string identity_code(uint32_t number);

}  // namespace nolvex
