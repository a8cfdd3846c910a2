// The configuration server as a library: its classes, and the entry points
// through which programs create its objects and register it.

#include "platform/com/server.h"

#include "MivoCfg/codetable/custom_cod.h"
#include "MivoCfg/objects/ini_section_obj.h"
#include "MivoCfg/objects/mivo_ini.h"
#include "MivoCfg/objects/opt_mgr_obj.h"
#include "MivoCfg/objects/option_obj.h"
#include "MivoCfg/render/axis_objects.h"
#include "MivoCfg/render/nm_config.h"
#include "MivoCfg/render/sc_config.h"
#include "MivoCfg/render/step_config.h"
#include "MivoCfg/server/server_module.h"

namespace mivocfg {

using namespace platform::com;

// Gives the platform's COM layer what it needs to create and register this library's objects. The
// entry points at the end pass it one bundle: kLibrary, the class table and the module that keeps
// count of live objects. The table ties a class id to the function that makes the object. The
// module is a function-local static, built on first use, so it is ready even when another static
// initialiser asks for it first.
Module& server_module() {
    static Module module;
    return module;
}

namespace {

// A row holds the name, the class id, the numbered and the plain program id, the threading model
// and the maker. An "Apartment" object lives in a single-threaded apartment; "Both" lets it be
// created in either kind, so its class must cope with calls from several threads before a row may
// say so.
constexpr ServerClass kClasses[] = {
    {"MivoOptionMgr", kClsidMivoOptionMgr, "MivoCfg.MivoOptionMgr.1", "MivoCfg.MivoOptionMgr", "Both",
     &create_object<COptMgr>},
    {"MivoINI", kClsidMivoINI, "MivoCfg.MivoINI.1", "MivoCfg.MivoINI", "Both", &create_object<CTarkINICtl>},
    {"MivoOptionObj", kClsidMivoOptionObj, "MivoCfg.MivoOptionObj.1", "MivoCfg.MivoOptionObj", "Both",
     &create_object<CTKOptionObj>},
    {"MivoINISection", kClsidMivoINISection, "MivoCfg.MivoINISection.1", "MivoCfg.MivoINISection", "Apartment",
     &create_object<CINISectionObj>},
    {"MivoNMConfig", kClsidMivoNMConfig, "MivoCfg.MivoNMConfig.1", "MivoCfg.MivoNMConfig", "Apartment",
     &create_object<CNMConfig>},
    {"MivoNMAxis", kClsidMivoNMAxis, "MivoCfg.MivoNMAxis.1", "MivoCfg.MivoNMAxis", "Apartment",
     &create_object<CNMAxis>},
    {"MivoPVConfig", kClsidMivoPVConfig, "MivoCfg.MivoPVConfig.1", "MivoCfg.MivoPVConfig", "Apartment",
     &create_object<CStepConfig>},
    {"MivoPVAxis", kClsidMivoPVAxis, "MivoCfg.MivoPVAxis.1", "MivoCfg.MivoPVAxis", "Apartment",
     &create_object<CPVAxis>},
    {"MivoSCConfig", kClsidMivoSCConfig, "MivoCfg.MivoSCConfig.1", "MivoCfg.MivoSCConfig", "Apartment",
     &create_object<CSCConfig>},
    {"MivoSCAxis", kClsidMivoSCAxis, "MivoCfg.MivoSCAxis.1", "MivoCfg.MivoSCAxis", "Apartment",
     &create_object<CSCAxis>},
    {"MivoCustomCOD", kClsidMivoCustomCOD, "MivoCfg.MivoCustomCOD.1", "MivoCfg.MivoCustomCOD", "Apartment",
     &create_object<CCustomCOD>},
};

Server server() { return {kLibrary, kClasses, server_module()}; }

}  // namespace
}  // namespace mivocfg

// This stands outside the namespaces; the qualified name still reaches server() although that sits
// in an unnamed namespace.
MIVO_COM_SERVER_ENTRY_POINTS(mivocfg::server(), )
