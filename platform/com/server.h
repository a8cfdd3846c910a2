#pragma once
// What a server library declares about itself, and the helpers behind the
// four entry points it exports:
//
//   extern "C" HRESULT DllGetClassObject(const Guid& clsid, std::shared_ptr<IClassFactory>* factory);
//   extern "C" HRESULT DllCanUnloadNow();
//   extern "C" HRESULT DllRegisterServer(const char* folder);    // writes <folder>/<Library>.classes
//   extern "C" HRESULT DllUnregisterServer(const char* folder);  // removes it
//
// Registering a server means writing its registration file beside the
// programs (the build does it with the comreg tool); creating an object by
// class id or ProgID then finds the library through that file.

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "platform/com/class_factory.h"
#include "platform/com/module.h"

namespace platform::com {

using CreateFunction = std::shared_ptr<IUnknown> (*)(Module& module);

// The CreateFunction of an object class T (an Implements<...> class).
template <class T>
std::shared_ptr<IUnknown> create_object(Module& module) {
    return query<IUnknown>(module.make<T>());
}

// One creatable class, as it is registered.
struct ServerClass {
    std::string_view coclass;                      // "MivoINI"
    std::string_view clsid;                        // as published, letter case kept
    std::string_view prog_id;                      // "MivoCfg.MivoINI.1"
    std::string_view version_independent_prog_id;  // "MivoCfg.MivoINI"; empty when none
    std::string_view threading_model;              // "Both", "Apartment"
    CreateFunction create;
};

struct Server {
    std::string_view library;  // the name clients load it by: "MivoCfg.dll"
    std::span<const ServerClass> classes;
    Module& module;
};

// Names of the entry points, and their types.
inline constexpr char kGetClassObjectEntry[] = "DllGetClassObject";
inline constexpr char kCanUnloadNowEntry[] = "DllCanUnloadNow";
inline constexpr char kRegisterServerEntry[] = "DllRegisterServer";
inline constexpr char kUnregisterServerEntry[] = "DllUnregisterServer";
using GetClassObjectFunction = HRESULT (*)(const Guid& clsid, std::shared_ptr<IClassFactory>* factory);
using CanUnloadNowFunction = HRESULT (*)();
using RegisterServerFunction = HRESULT (*)(const char* folder);

// The factory of class `clsid`; CLASS_E_CLASSNOTAVAILABLE when the server has none.
HRESULT get_class_object(const Server& server, const Guid& clsid, std::shared_ptr<IClassFactory>* factory);

// S_OK when no object of the server is alive and no lock is held, else S_FALSE.
HRESULT can_unload_now(const Server& server);

// Writes the server's registration file into `folder` (atomically); E_FAIL
// when it cannot be written.
HRESULT register_server(const Server& server, const std::filesystem::path& folder);

// Removes the registration file; always S_OK.
HRESULT unregister_server(const Server& server, const std::filesystem::path& folder);

}  // namespace platform::com

// The four entry points a server library exports by name, over the Server
// that `server_expr` yields; `export_attr` is the library's export marker
// (empty where every symbol is exported).
#define MIVO_COM_SERVER_ENTRY_POINTS(server_expr, export_attr)                                      \
    extern "C" export_attr platform::com::HRESULT DllGetClassObject(                                \
        const platform::com::Guid& clsid, std::shared_ptr<platform::com::IClassFactory>* factory) { \
        return platform::com::get_class_object(server_expr, clsid, factory);                        \
    }                                                                                               \
    extern "C" export_attr platform::com::HRESULT DllCanUnloadNow() {                               \
        return platform::com::can_unload_now(server_expr);                                          \
    }                                                                                               \
    extern "C" export_attr platform::com::HRESULT DllRegisterServer(const char* folder) {           \
        return platform::com::register_server(server_expr, folder);                                 \
    }                                                                                               \
    extern "C" export_attr platform::com::HRESULT DllUnregisterServer(const char* folder) {         \
        return platform::com::unregister_server(server_expr, folder);                               \
    }
