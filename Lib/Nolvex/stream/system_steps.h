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
int32_t QueryFirmware(Broker& broker);
int32_t LoadPlcProgram(Broker& broker, const char* path);
bool SyncControllerEnable(Broker& broker);
void ResetAxisStates(Broker& broker);

// The PLC's data image at a program load, from the current image values.
void build_initial_plc_image(const Broker& broker, PlcDataImage& image);
// "x.plc" has its data in "x.dtc"; names of four characters or fewer have none.
std::string plc_data_file(const std::string& path);
// Eight symbols of the identity code for a number, least significant first,
// high-order zero digits left out (zero bytes).
std::string identity_code(uint32_t number);

}  // namespace nolvex
