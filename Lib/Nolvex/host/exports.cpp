// The broker's exports under their plain names, bound by name by the hosts,
// by nolvexctl and by tests.
#include <dlfcn.h>

#include "Lib/Nolvex/host/host_poll.h"
#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/items/item_access.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/comm_thread.h"
#include "Lib/Nolvex/stream/refresh.h"
#include "Lib/Nolvex/turning/channel_buffer.h"
#include "Lib/Nolvex/turning/interp_state.h"

using nolvex::BrokerNotifyProc;
using nolvex::NCSharedMemory;
using nolvex::PlcMemory;

// C linkage keeps each name unmangled, so dlsym finds it by its exact spelling, and default
// visibility keeps it exported when the library is built with hidden symbols. C names cannot be
// overloaded, which is why variants carry a suffix such as II or 1.
#define NOLVEX_EXPORT extern "C" __attribute__((visibility("default")))

// Loads the bridge library and binds it but does not open the bridge; that is left to
// Nolvex_Reset, which refuses to run until a bridge and an image exist.
NOLVEX_EXPORT int32_t Nolvex_Initialize(const char* bridgeFile) { return nolvex::Initialize(bridgeFile); }
// Uses a bridge the host has already loaded and, unlike the start by file name, opens it at once.
// A null handle is refused before any state changes.
NOLVEX_EXPORT int32_t Nolvex_InitializeII(void* bridgeHandle) { return nolvex::InitializeWithHandle(bridgeHandle); }
// Just the low byte of each address is written, so 456 goes out as 200. The results tell sockets
// that did not open from a link that did not come up.
NOLVEX_EXPORT int32_t Nolvex_Reset(int32_t address3, int32_t address4) { return nolvex::Reset(address3, address4); }
// A null callback is accepted: the poll tests it before each call. The open also marks the link as
// up, so a first poll without a connection reports a loss.
NOLVEX_EXPORT int32_t Nolvex_Open(BrokerNotifyProc notify) { return nolvex::Open(notify); }
NOLVEX_EXPORT int32_t Nolvex_Loaded() { return nolvex::Loaded(); }
// Call this before Nolvex_Finalize: it tells a connected controller that communication ends, which
// Finalize alone does not do. Finalize does still stop the threads and drop the image.
NOLVEX_EXPORT int32_t Nolvex_Close() { return nolvex::Close(); }
NOLVEX_EXPORT int32_t Nolvex_Finalize() { return nolvex::Finalize(); }
// Both arguments are cut to their low byte, so class 258 with kind 0 counts as class 2 and answers
// 6.
NOLVEX_EXPORT int32_t Nolvex_GetDeviceCount(int32_t cls, int32_t kind) { return nolvex::DeviceCount(cls, kind); }
NOLVEX_EXPORT int32_t Nolvex_GetCurrentVersion() { return nolvex::kBrokerVersion; }

NOLVEX_EXPORT int32_t NCServerRequest(int32_t op, uint8_t cls, uint8_t id, uint8_t sub, uint8_t index, void* data) {
    return nolvex::ServeRequest({op, cls, id, sub, index}, data);
}

NOLVEX_EXPORT uint8_t DI500_LoadProc(void* module, const char* name, void** out) {
    void* address = nullptr;
    // On Linux a null module would make dlsym search the whole process, so the lookup runs just
    // for a real handle and name.
    if (module && name)
        nolvex::bind_bridge_proc([module](const std::string& n) { return dlsym(module, n.c_str()); }, name, address);
    // A failed lookup stores null here, so the caller is not left with an old pointer beside the 0
    // result.
    if (out) *out = address;
    return address != nullptr;
}

// The host's typed item access.
using nolvex::ItemAddress;

// The four numbers are class, id, sub and index, in the order ItemAddress takes them.
NOLVEX_EXPORT int32_t Nolvex_Query(int32_t c, int32_t i, int32_t s, int32_t x) {
    return nolvex::ItemQuery({c, i, s, x});
}
NOLVEX_EXPORT int32_t Nolvex_Execute(int32_t c, int32_t i, int32_t s, int32_t x) {
    return nolvex::ItemExecute({c, i, s, x});
}
// The byte count passed on gives the width of the value: 1 here, 4 for an integer and 8 for a
// double. Calling the variant of another type hands over a different width for the same item.
NOLVEX_EXPORT int32_t Nolvex_WriteByte(int32_t c, int32_t i, int32_t s, int32_t x, uint8_t value) {
    return nolvex::ItemWrite({c, i, s, x}, &value, sizeof value);
}
// A boolean travels as its byte and is not reduced to 0 or 1 here: 5 is handed on as 5.
NOLVEX_EXPORT int32_t Nolvex_WriteBoolean(int32_t c, int32_t i, int32_t s, int32_t x, uint8_t value) {
    return Nolvex_WriteByte(c, i, s, x, value);
}
NOLVEX_EXPORT int32_t Nolvex_WriteInteger(int32_t c, int32_t i, int32_t s, int32_t x, int32_t value) {
    return nolvex::ItemWrite({c, i, s, x}, &value, sizeof value);
}
NOLVEX_EXPORT int32_t Nolvex_WriteDouble(int32_t c, int32_t i, int32_t s, int32_t x, double value) {
    return nolvex::ItemWrite({c, i, s, x}, &value, sizeof value);
}
NOLVEX_EXPORT int32_t Nolvex_WriteString(int32_t c, int32_t i, int32_t s, int32_t x, const char* text) {
    return nolvex::ItemWriteText({c, i, s, x}, text);
}
NOLVEX_EXPORT int32_t Nolvex_ReadByte(int32_t c, int32_t i, int32_t s, int32_t x, uint8_t* out) {
    return nolvex::ItemRead({c, i, s, x}, out, sizeof *out);
}
NOLVEX_EXPORT int32_t Nolvex_ReadBoolean(int32_t c, int32_t i, int32_t s, int32_t x, uint8_t* out) {
    return Nolvex_ReadByte(c, i, s, x, out);
}
NOLVEX_EXPORT int32_t Nolvex_ReadInteger(int32_t c, int32_t i, int32_t s, int32_t x, int32_t* out) {
    return nolvex::ItemRead({c, i, s, x}, out, sizeof *out);
}
// Despite the name, the result is a four-byte integer and not text; characters are read through
// Nolvex_ReadString.
NOLVEX_EXPORT int32_t Nolvex_ReadStringII(int32_t c, int32_t i, int32_t s, int32_t x, int32_t* out) {
    return Nolvex_ReadInteger(c, i, s, x, out);
}
NOLVEX_EXPORT int32_t Nolvex_ReadDouble(int32_t c, int32_t i, int32_t s, int32_t x, double* out) {
    return nolvex::ItemRead({c, i, s, x}, out, sizeof *out);
}
// Fetches one character per call into a single byte, so a host that wants the text calls it
// repeatedly.
NOLVEX_EXPORT int32_t Nolvex_ReadString(int32_t c, int32_t i, int32_t s, int32_t x, uint8_t* out, int32_t p) {
    return nolvex::ItemReadCharacter({c, i, s, x}, out, p);
}
NOLVEX_EXPORT int32_t Nolvex_WriteByteArray(int32_t c, int32_t i, int32_t s, int32_t x, uint8_t value, int32_t p) {
    return nolvex::ItemWriteLetter({c, i, s, x}, value, p);
}

// The host's refresh finishes what the communication thread started.
NOLVEX_EXPORT void DoRefresh() { nolvex::DoRefresh(nolvex::broker()); }

// The line index beside an NC program. Its work allocates by the size of
// a host's file; nothing it throws may unwind into the host, and a failed
// allocation answers 2 as a table without memory does.
namespace {
constexpr int32_t kIndexWithoutMemory = 2;

// The callable is a template parameter, so no wrapper object has to be allocated before the try
// block is entered.
template <typename Work>
int32_t index_work(Work work) noexcept {
    try {
        return work();
    } catch (...) {
        // Every C++ exception from the work ends here, not just a failed allocation, so 2 can also
        // stand for another error.
        return kIndexWithoutMemory;
    }
}
}  // namespace

// Works on the broker's own line index, the same table that the deserialize call and the two slot
// calls below are given. The lambda captures by reference, which holds because it runs before this
// call returns.
NOLVEX_EXPORT int32_t Nolvex_FileInfoSerialize(const char* ncFile, uint64_t* progress) {
    return index_work([&] { return nolvex::SerializeLineIndex(nolvex::broker().lineIndex, ncFile, progress); });
}
// The short form takes its numbers from the caller and leaves the broker's line index out of it.
NOLVEX_EXPORT int32_t Nolvex_FileInfoSerialize1(const char* ncFile, int32_t n, int64_t first, int64_t second,
                                                uint64_t* progress) {
    return index_work([&] { return nolvex::SerializeShortLineIndex(ncFile, n, first, second, progress); });
}
NOLVEX_EXPORT int32_t Nolvex_FileInfoDeSerialize(const char* ncFile, uint64_t* progress) {
    return index_work([&] { return nolvex::DeserializeLineIndex(nolvex::broker().lineIndex, ncFile, progress); });
}
// The second argument is ignored; it keeps the place in the signature that hosts bind to.
NOLVEX_EXPORT int32_t Nolvex_ReadLong(int32_t slot, int32_t, int64_t* out) {
    return nolvex::ReadIndexSlot(nolvex::broker().lineIndex, slot, out);
}
NOLVEX_EXPORT int32_t Nolvex_WriteLong(int32_t slot, int32_t, int64_t value) {
    return nolvex::WriteIndexSlot(nolvex::broker().lineIndex, slot, value);
}

// The host's poll: change notifications, clocks and M, S and T completion.
NOLVEX_EXPORT int32_t Nolvex_Refresh() { return nolvex::HostPoll(nolvex::broker()); }

// Only channel 0 exists; its one error slot says whether an error is pending.
NOLVEX_EXPORT int32_t Read_NCGCodeError_Count(int32_t channel) {
    nolvex::Broker& b = nolvex::broker();
    // The image is tested first because the count dereferences it; without an image, or for a
    // channel other than 0, the answer is 0.
    return b.image && channel == 0 ? nolvex::gcode_error_count(*b.image, 0) : 0;
}

// The open set-up, close teardown and end of start-up work on the broker's
// own image; another image is refused.
NOLVEX_EXPORT int32_t Construct_NC_Shared_Memory(NCSharedMemory* image, PlcMemory** plc, void* module) {
    nolvex::Broker& b = nolvex::broker();
    // A refusal returns 0 and leaves the caller's PLC pointer as it was.
    if (!image || image != b.image) return 0;
    // The caller's module is adopted just when there is no bridge yet, so it cannot replace the
    // one set by an initialize call.
    if (module && !b.has_bridge()) b.bridgeHandle = module;
    const int32_t result = nolvex::ConstructSharedMemory(b);
    // Read after the set-up, so the caller gets the pointer the broker holds once that work has
    // run.
    if (plc) *plc = b.plc;
    return result;
}

NOLVEX_EXPORT int32_t Destruct_NC_Shared_Memory() {
    nolvex::DestructSharedMemory(nolvex::broker());
    return 0;
}

NOLVEX_EXPORT int32_t DoLoaded() {
    // FinishStartUp reads the image without a test of its own, hence this check. Unlike
    // Nolvex_Loaded, this call takes no baselines and does not start the interpreter.
    if (nolvex::broker().image) nolvex::FinishStartUp(nolvex::broker());
    return 0;
}

// Here 1 means success and 0 means no PLC memory was obtained; in that case the caller's pointer
// is set to null.
NOLVEX_EXPORT int32_t plc_init(PlcMemory** out) {
    PlcMemory* plc = nolvex::open_session_plc();
    if (out) *out = plc;
    return plc ? 1 : 0;
}

NOLVEX_EXPORT int32_t plc_close(PlcMemory* plc) {
    nolvex::close_session_plc(plc);
    return 1;
}

// The initial data image travels by value, whole.
NOLVEX_EXPORT int32_t plc_load_program(PlcMemory* plc, const char* path, nolvex::PlcDataImage initial) {
    return nolvex::load_plc_program(plc, path, initial);
}

// FinishStartUp calls the same pair according to plcEnabled, so on the broker's own PLC a later
// DoLoaded can undo a start or stop made here.
NOLVEX_EXPORT int32_t plc_start(PlcMemory* plc) { return nolvex::start_plc(plc); }
NOLVEX_EXPORT int32_t plc_stop(PlcMemory* plc) { return nolvex::stop_plc(plc); }

// The channel's interpreter operations, exported by name for the broker's
// own callers.
NOLVEX_EXPORT nolvex::turning::OutputBuffer* DoQuery_NCChannel_GCodeBuffer(int32_t unused, int32_t channel) {
    return nolvex::turning::DoQuery_NCChannel_GCodeBuffer(unused, channel);
}
NOLVEX_EXPORT void DoExecute_NCChannel_CheckStart(int32_t unused, int32_t channel) {
    nolvex::turning::DoExecute_NCChannel_CheckStart(unused, channel);
}
NOLVEX_EXPORT void DoExecute_NCChannel_CheckStop(int32_t unused, int32_t channel) {
    nolvex::turning::DoExecute_NCChannel_CheckStop(unused, channel);
}
NOLVEX_EXPORT void DoExecute_NCChannel_Reset(int32_t unused, int32_t channel) {
    nolvex::turning::DoExecute_NCChannel_Reset(unused, channel);
}
NOLVEX_EXPORT void DoExecute_NCChannel_SMTReset(int32_t unused, int32_t channel) {
    nolvex::turning::DoExecute_NCChannel_SMTReset(unused, channel);
}

// The interpreter's work areas for a host that drives it without a session
// (the macro variables through the host's own two operations).
using MacroReadProc = int32_t (*)(int32_t number, double* value);
using MacroWriteProc = void (*)(int32_t number, double value);
NOLVEX_EXPORT int32_t NCDecoding_Initialization(NCSharedMemory* image, nolvex::turning::OutputBuffer** output,
                                                MacroReadProc read, MacroWriteProc write) {
    // The lambdas copy the two function pointers, so they stay usable after this call returns.
    // Without a read operation a variable read answers 0 and leaves the value untouched; without a
    // write operation the value is dropped.
    return nolvex::turning::NCDecoding_Initialization(
        image, output, [read](int n, double& value) { return read ? read(n, &value) : 0; },
        [write](int n, double value) {
            if (write) write(n, value);
        });
}
NOLVEX_EXPORT int32_t NCDecoding_Finalization() { return nolvex::turning::NCDecoding_Finalization(); }
