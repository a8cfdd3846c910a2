// The stepper API as a library: its class, and the entry points through
// which programs create its objects and register it.

#include "platform/com/server.h"

#include "PravoAPI/server/pravo_object.h"

namespace pravo {

using namespace platform::com;

Module& server_module() {
  static Module module;
  return module;
}

namespace {

constexpr ServerClass kClasses[] = {
    {"Pravo", kClsidPravo, kProgIdPravo, kProgIdPravoCurrent, "Both", &create_object<CPravo>},
};

Server server() { return {kLibrary, kClasses, server_module()}; }

}  // namespace
}  // namespace pravo

using platform::com::Guid;
using platform::com::HRESULT;
using platform::com::IClassFactory;

extern "C" HRESULT DllGetClassObject(const Guid& clsid, std::shared_ptr<IClassFactory>* factory) {
  return platform::com::get_class_object(pravo::server(), clsid, factory);
}

extern "C" HRESULT DllCanUnloadNow() { return platform::com::can_unload_now(pravo::server()); }

extern "C" HRESULT DllRegisterServer(const char* folder) {
  return platform::com::register_server(pravo::server(), folder);
}

extern "C" HRESULT DllUnregisterServer(const char* folder) {
  return platform::com::unregister_server(pravo::server(), folder);
}
