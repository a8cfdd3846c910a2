#pragma once
// The machine's identification line, which the message bar shows between
// runs: "[<kind>] <model>: <serial number>" and the product line.

#include <string>

struct ControlContext;

struct MachineIdentity {
    bool simulation = false;
    std::string modelName;    // "ModelName" of the machine's description
    int driveType = 0;        // the back-end device's drive type word
    std::string displayName;  // the model as the operator knows it
    std::string serial;       // machine setting "SN"
};

// The kind, in English: "Simulation", "On-Line", or "High Performance" /
// "Standard" followed by " Drives".
std::string machine_kind(const MachineIdentity& machine);
// `kind` is the (translated) kind.
std::string identification_line(const std::string& kind, const MachineIdentity& machine,
                                const std::string& productLine);

// The identity of the machine the context runs: its description is found in
// the configuration folder of the settings. The drive type word is the
// back-end's own (0 where none is reported).
MachineIdentity read_machine_identity(const ControlContext* ctx, int driveType = 0);
