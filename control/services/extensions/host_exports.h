#pragma once
// Functions the program exports to its extension libraries, by name. An
// extension declares them itself (this header may serve) and finds them in
// the program when it is loaded; the program is linked so that its dynamic
// symbol table holds them (CMake ENABLE_EXPORTS).
//
// On the NextMove back-end several of them reach the device; on the other
// back-ends they fall back to the control context's own input and output
// sets.

#include <cstdint>

struct ControlContext;

extern "C" {

int GetAppVersion();
int GetRawInputs();
int GetRawOutputs();
int SetRawOutput(unsigned n, int on);
int GetADC(int channel);
void* GetNMCritSection();
int GetNMHandle();
void* GetInputStateStruct();
void* GetOutputStateStruct();
void* GetNMIOCritSection();
int AddDetailInfo(const char* text);
uintptr_t GetMainWindow();
int GetTargetPosition(double* out);
ControlContext* GetControlPointer();
int SetADC(int channel, int value);
int SetJogOverride(int percent);
int GetRunMode();
}

namespace shell {

// The version GetAppVersion reports.
inline constexpr int kHostAppVersion = 259;

struct HostExport {
    const char* name;
    int ordinal;
    void* address;
};
// The exported functions with their Windows ordinals (for a listing, and so
// that linking the extension host always pulls them into the program).
const HostExport* host_exports(int* count);

// The raw-output image of the NextMove back-end (bit n: last value written
// to raw output n); forgotten when extensions are unloaded.
uint32_t raw_output_image();
void reset_raw_output_image();

}  // namespace shell
