#pragma once
// The broker-wide state: one instance per loaded library, reached by every
// export. The host calls the exports from one thread; what the communication
// and PLC threads share with it sits in the image and the PLC memory.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Lib/Nolvex/image/image_functions.h"
#include "Lib/Nolvex/image/nc_shared_memory.h"
#include "Lib/Nolvex/image/plc_memory.h"
#include "Lib/Nolvex/model/bridge_procs.h"
#include "Lib/Nolvex/model/line_index.h"
#include "Lib/Nolvex/model/macro_variables.h"
#include "Lib/Nolvex/model/poll_state.h"
#include "platform/dynlib/dynamic_library.h"

namespace nolvex {

namespace turning {
struct OutputBuffer;
}
struct ChannelLink;

// Channel values the broker keeps outside the image.
struct ChannelValues {
    std::array<int32_t, 3> actionValues{};   // items 1/118-1/120, registers 3/70-3/72
    std::array<int32_t, 2> actionLengths{};  // items 1/121-1/122 in ten-thousandths, 3/73-3/74
    double value124 = 0;                     // register 4/607
    double value125 = 0;                     // register 3/610
    int32_t value126 = 0;                    // register 3/55
    // The inclination's cosine and sine, for the axis items.
    double inclinationCos = 1, inclinationSin = 0;
    // Where an interrupted run of the selected program keeps its state.
    std::string breakFile;
};

// Axis values the broker keeps outside the image.
struct AxisValues {
    std::array<int32_t, 6> value73{}, value74{};  // registers 3/(100k + 12), 3/(100k + 13)
    std::array<double, 6> value75{};              // register 3/(100k + 4)
    // Hand-wheel pulses taken over on axes 5 and 6 (those of axes 1-4 go
    // into the stream's manual offsets, which the next blocks absorb).
    std::array<int32_t, 2> handWheelPulses{};
    uint32_t homedMask = 0;
};

using BrokerNotifyProc = void (*)(int32_t cls, int32_t id, int32_t sub, int32_t index);

struct Broker {
    // The bridge: loaded by name, or a handle the host loaded itself.
    platform::DynamicLibrary bridgeLibrary;
    void* bridgeHandle = nullptr;
    BridgeLink bridge;

    // The image while the broker is initialised, else null. Its memory is
    // kept for the life of the library and only cleared by the finalize: the
    // bridge keeps the address of the connected flag from its first open for
    // as long as it is loaded, and must never write into freed memory.
    NCSharedMemory* image = nullptr;
    std::unique_ptr<NCSharedMemory> imageStorage;
    PlcMemory* plc = nullptr;
    BrokerNotifyProc notify = nullptr;
    bool linked = false;
    bool startUp = false;
    int axisCount = 0;
    std::filesystem::path hostFolder;   // where the program's files would go
    std::filesystem::path filesFolder;  // "Files" in the user's data folder
    // Permanent macro variables whose file could not be written: the value
    // stands for the session and the write reported the failure.
    std::map<int, double> unsavedMacros;
    uint32_t savedOffsetsMask = 0;  // register 8/59
    uint32_t toolMask = 0;          // register 8/99
    std::array<uint32_t, kToolRecords> toolWords{};
    uint32_t axisNameMask = 0;  // register 8/98
    ModeState mode;
    MacroVariables macros;
    int32_t systemValue25 = 0;  // register 3/54
    ChannelValues channelValues;
    AxisValues axisValues;
    LineIndex lineIndex;  // kept for the life of the process

    // The interpreter's output records while it runs, and the stream of
    // blocks to the controller with its communication thread.
    turning::OutputBuffer* output = nullptr;
    std::unique_ptr<ChannelLink> link;

    // Baselines of the host poll, taken at the end of start-up.
    std::unique_ptr<NCSharedMemory> imageBaseline;
    std::unique_ptr<PlcDataImage> plcBaseline;
    std::array<uint8_t, 128> inputBaseline{};
    HostPollState poll;

    uint8_t* connected() { return image ? &image->connected : nullptr; }
    std::string_view firmware() const;

    // Register access through the bridge, with the failure of a missing
    // procedure already folded in.
    bool read_register(int32_t bank, int32_t number, int32_t& value);
    bool write_register(int32_t bank, int32_t number, int32_t value);
    // Looks a procedure up in whichever bridge is known.
    SymbolLookup bridge_lookup() const;
    bool has_bridge() const { return bridgeLibrary || bridgeHandle; }
};

Broker& broker();

}  // namespace nolvex
