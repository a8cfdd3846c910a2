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

MIVO_COM_SERVER_ENTRY_POINTS(pravo::server(), )
