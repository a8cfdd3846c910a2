// The lathe tool library server as a library: its classes, the entry points
// through which programs create its objects and register it, and the start
// that sets its own geometric tolerance when it is loaded.

#include "platform/com/server.h"

#include "Turnkit/server/library_obj.h"
#include "Turnkit/server/module_settings.h"
#include "Turnkit/turnkit_api.h"

namespace turnkit {

using namespace platform::com;

namespace {

constexpr ServerClass kClasses[] = {
    {"TTool", kClsidTTool, "Turnkit.Turnkit.1", "Turnkit.Turnkit", "Apartment", &create_object<CTTool>},
    {"TToolLibrary", kClsidTToolLibrary, "TurnkitLibrary.TurnkitLibrary.1", "TurnkitLibrary.TurnkitLibrary",
     "Apartment", &create_object<CTToolLibrary>},
    {"TToolMaterial", kClsidTToolMaterial, "Turnkit.TurnkitMaterial.1", "Turnkit.TurnkitMaterial", "Apartment",
     &create_object<CTToolMaterial>},
};

Server server() { return {kLibrary, kClasses, server_module()}; }

// Loading the library reads its tolerance, as the application object's start did.
const bool kStarted = [] {
    load_module_tolerance();
    return true;
}();

}  // namespace
}  // namespace turnkit

MIVO_COM_SERVER_ENTRY_POINTS(turnkit::server(), TURNKIT_API)
