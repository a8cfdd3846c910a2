#pragma once
// The eight procedures of the controller bridge the broker calls, bound by
// name ("Pontiro_Proc1".."Pontiro_Proc8", or the same with one leading
// underscore). A procedure the bridge does not have stays unbound; calling it
// acts as a failed exchange (a register access fails, the open and the
// handshake leave the connected flag clear, packing packs nothing, the status
// buffer keeps the last status) and is logged once, never a call through null.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace nolvex {

// Looks a name up in a loaded library; nullptr when absent.
using SymbolLookup = std::function<void*(const std::string& name)>;

// One procedure: the name, then "_" + name. True when found.
bool bind_bridge_proc(const SymbolLookup& lookup, const std::string& name, void*& out);

class BridgeLink {
public:
    static constexpr int kProcedures = 8;

    // Binds all eight again from `lookup`; each one found or left unbound.
    void bind(const SymbolLookup& lookup);
    void unbind();
    bool bound(int procedure) const;  // 1-8

    int32_t open(uint8_t* connected);                                             // Pontiro_Proc1
    void close();                                                                 // Pontiro_Proc2
    void connect(uint8_t* connected);                                             // Pontiro_Proc3
    bool write(int32_t bank, int32_t number, int32_t value, uint8_t* connected);  // Pontiro_Proc4
    bool read(int32_t bank, int32_t number, int32_t* value, uint8_t* connected);  // Pontiro_Proc5
    int8_t pack(const uint8_t* ring, int32_t end, int32_t* readIndex);            // Pontiro_Proc6
    void exchange(uint8_t* status);                                               // Pontiro_Proc7
    void header(const uint8_t bytes[3]);                                          // Pontiro_Proc8

private:
    using Open = int32_t (*)(uint8_t*);
    using Close = void (*)();
    using Connect = int32_t (*)();
    using Write = uint8_t (*)(int32_t, int32_t, int32_t);
    using Read = uint8_t (*)(int32_t, int32_t, int32_t*);
    using Pack = int8_t (*)(const uint8_t*, int32_t, int32_t*);
    using Exchange = void (*)(uint8_t*);
    using Header = uint8_t (*)(const uint8_t*);

    // Logs the first call of a missing procedure; true when it is missing.
    bool missing(int procedure, const void* address);
    static void clear_flag(uint8_t* connected);

    std::atomic<void*> procs_[kProcedures] = {};
    std::atomic<uint32_t> reported_{0};
};

}  // namespace nolvex
