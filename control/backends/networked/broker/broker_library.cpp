/*
 * Calls a broker library through twenty exports looked up by name and kept in one pointer table.
 * Bind has to return 0 before Initialize, Reset, Open or Loaded is used, since these go straight
 * through the table. The item calls instead hand a lambda to Write or Read, which take the lock,
 * read the ready byte afresh and only then reach the export. The destructor ends the session but
 * keeps the module mapped.
 */
#include "control/backends/networked/broker/broker_library.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/log/logger.h"

namespace networked {

namespace {

// Indexes into exports_. The order must match kBrokerExports, because Bind fills slot i from name
// i: kOpen is 2 and so is "Nolvex_Open". An entry added in one list alone would send calls to the
// wrong function with the wrong signature.
enum Export {
    kInitialize,
    kReset,
    kOpen,
    kLoaded,
    kClose,
    kFinalize,
    kQuery,
    kExecute,
    kWriteBoolean,
    kWriteByte,
    kWriteString,
    kWriteInteger,
    kWriteDouble,
    kReadBoolean,
    kReadString,
    kReadInteger,
    kReadByte,
    kReadDouble,
    kGetDeviceCount,
    kRefresh
};

using AddressCall = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
// The four address parts come first, then the value or the pointer that receives it. V has to be
// the exact type the export takes, since nothing checks it.
template <typename V>
using ValueCall = int32_t (*)(int32_t, int32_t, int32_t, int32_t, V);

template <typename F>
F as(void* p) {
    return reinterpret_cast<F>(p);
}

// The system error of a load that failed, as the host reports it: the file
// missing, or present and not loadable.
int load_error_code(const std::filesystem::path& path) {
    // The error_code overload keeps exists from throwing; a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? ENOEXEC : ENOENT;
}

// Gives a positive system code the form of a Win32 HRESULT, so 2 becomes 0x80070002. Zero and
// negative codes pass unchanged.
int32_t as_hresult(int code) {
    return code > 0 ? static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(code) & 0xFFFFu)) : code;
}

}  // namespace

// Works on a local library and moves it into library_ only once all the exports are found, so
// IsLoaded also means that the table is complete.
int32_t BrokerLibrary::Bind(const std::string& file, const std::filesystem::path& folder) {
    const std::filesystem::path where = folder.empty() ? platform::program_library_folder() : folder;
    platform::DynamicLibrary library = platform::DynamicLibrary::load(file, where);
    if (!library) {
        const int code = load_error_code(library.path());
        platform::log_printf(platform::LOG_ERROR, "Error (%d): Missing Broker DLL '%s'", code,
                             (where / file).string().c_str());
        return as_hresult(code);
    }
    for (int i = 0; i < 20; ++i) {
        exports_[i] = library.find_symbol<void*>(kBrokerExports[i]);
        if (exports_[i]) continue;
        platform::log_printf(platform::LOG_ERROR, "Error: Missing Broker DLL Export: '%s'", kBrokerExports[i]);
        // Pointers found so far would point into a module that is about to be unloaded.
        for (void*& e : exports_) e = nullptr;
        return kBindFailed;  // the library goes with `library`
    }
    library_ = std::move(library);
    // Ready answers yes from here until the first guarded call reads the controller's own byte.
    ready_.store(1);
    return 0;
}

// An object that was never bound has no session to end. Otherwise Close goes before Finalize,
// while the table still points into a loaded module.
BrokerLibrary::~BrokerLibrary() {
    if (!IsLoaded()) return;
    as<int32_t (*)()>(exports_[kClose])();
    as<int32_t (*)()>(exports_[kFinalize])();
    // Unloading a library whose statics outlive this object is not safe.
    static auto* kept = new std::vector<platform::DynamicLibrary>();
    // The vector is allocated and never deleted, so no static destructor unloads the module at
    // exit.
    kept->push_back(std::move(library_));
}

int32_t BrokerLibrary::Initialize(const char* bridge) const {
    return as<int32_t (*)(const char*)>(exports_[kInitialize])(bridge);
}
int32_t BrokerLibrary::Reset(int32_t a3, int32_t a4) const {
    return as<int32_t (*)(int32_t, int32_t)>(exports_[kReset])(a3, a4);
}
int32_t BrokerLibrary::Open(BrokerNotify notify) const {
    return as<int32_t (*)(BrokerNotify)>(exports_[kOpen])(notify);
}
int32_t BrokerLibrary::Loaded() const { return as<int32_t (*)()>(exports_[kLoaded])(); }
// Takes the lock but does not look at the ready byte, so the broker is also served while the
// controller is not ready. Unbound, it does nothing and returns 0.
int32_t BrokerLibrary::Refresh() const {
    std::lock_guard guard(lock_);
    return IsLoaded() ? as<int32_t (*)()>(exports_[kRefresh])() : 0;
}

// Needs lock_ held, as Write and Read do. It calls the export directly because ReadBoolean would
// come back here through Read without end. A failed read counts as not ready.
bool BrokerLibrary::RefreshReady() {
    if (!IsLoaded()) return false;
    uint8_t ready = 0;
    if (as<ValueCall<uint8_t*>>(exports_[kReadBoolean])(0, 1, 0, 0, &ready) != 0) ready = 0;
    ready_.store(ready);
    return ready != 0;
}

// Goes through Write, so a query skipped while the controller is not ready also returns 0.
int32_t BrokerLibrary::Query(ItemAddress a) {
    return Write([&] { return as<AddressCall>(exports_[kQuery])(a.cls, a.id, a.sub, a.index); });
}
int32_t BrokerLibrary::Execute(ItemAddress a) {
    return Write([&] { return as<AddressCall>(exports_[kExecute])(a.cls, a.id, a.sub, a.index); });
}
int32_t BrokerLibrary::WriteBoolean(ItemAddress a, bool v) {
    return Write(
        [&] { return as<ValueCall<uint8_t>>(exports_[kWriteBoolean])(a.cls, a.id, a.sub, a.index, v ? 1 : 0); });
}
int32_t BrokerLibrary::WriteByte(ItemAddress a, uint8_t v) {
    return Write([&] { return as<ValueCall<uint8_t>>(exports_[kWriteByte])(a.cls, a.id, a.sub, a.index, v); });
}
int32_t BrokerLibrary::WriteInteger(ItemAddress a, int32_t v) {
    return Write([&] { return as<ValueCall<int32_t>>(exports_[kWriteInteger])(a.cls, a.id, a.sub, a.index, v); });
}
int32_t BrokerLibrary::WriteDouble(ItemAddress a, double v) {
    return Write([&] { return as<ValueCall<double>>(exports_[kWriteDouble])(a.cls, a.id, a.sub, a.index, v); });
}
int32_t BrokerLibrary::WriteString(ItemAddress a, const std::string& v) {
    return Write(
        [&] { return as<ValueCall<const char*>>(exports_[kWriteString])(a.cls, a.id, a.sub, a.index, v.c_str()); });
}
// When refused as not ready, this and the other reads return kBrokerNotReady and leave the out
// value as the caller set it.
int32_t BrokerLibrary::ReadBoolean(ItemAddress a, uint8_t* v) {
    return Read([&] { return as<ValueCall<uint8_t*>>(exports_[kReadBoolean])(a.cls, a.id, a.sub, a.index, v); });
}
int32_t BrokerLibrary::ReadByte(ItemAddress a, uint8_t* v) {
    return Read([&] { return as<ValueCall<uint8_t*>>(exports_[kReadByte])(a.cls, a.id, a.sub, a.index, v); });
}
int32_t BrokerLibrary::ReadInteger(ItemAddress a, int32_t* v) {
    return Read([&] { return as<ValueCall<int32_t*>>(exports_[kReadInteger])(a.cls, a.id, a.sub, a.index, v); });
}
int32_t BrokerLibrary::ReadDouble(ItemAddress a, double* v) {
    return Read([&] { return as<ValueCall<double*>>(exports_[kReadDouble])(a.cls, a.id, a.sub, a.index, v); });
}
// Uses the Write path though it asks for a value: while the controller is not ready the result is
// 0, not kBrokerNotReady.
int32_t BrokerLibrary::GetDeviceCount(int32_t cls, int32_t kind) {
    return Write([&] { return as<int32_t (*)(int32_t, int32_t)>(exports_[kGetDeviceCount])(cls, kind); });
}

int32_t report_broker_status(const char* name, int32_t status) {
    if (status == 0) return 0;
    // The cast through uint32_t stops a negative status from being sign-extended where long has 64
    // bits: E_FAIL prints as 0x80004005.
    platform::log_printf(platform::LOG_ERROR, "SIEGAPI: %s returns unknown error 0x%08lx", name,
                         static_cast<unsigned long>(static_cast<uint32_t>(status)));
    return status;
}

}  // namespace networked
