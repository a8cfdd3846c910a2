// An option manager for the rebuild tests, registered in place of the
// configuration server's: the server does not build configurations yet, so
// this one writes a small built file (DllGetClassObject), or refuses the
// base configuration (DllGetClassObjectNoLoad).
#include <fstream>

#include "MivoCfg/class_ids.h"
#include "MivoCfg/objects/opt_mgr_obj.h"
#include "platform/com/server.h"

namespace {

using namespace platform::com;

class BuildingOptMgr : public mivocfg::COptMgr {
public:
    HRESULT ProcessOptions(const std::string& output_file, std::int32_t, std::int32_t* result) override {
        std::ofstream(output_file, std::ios::binary) << "[Settings]\nBuilt=1\n";
        *result = 0;
        return S_OK;
    }
};

class RefusingOptMgr : public mivocfg::COptMgr {
public:
    HRESULT LoadOptions(const std::string&, const std::string&, std::int32_t* loaded) override {
        *loaded = 0;
        return S_OK;
    }
};

Module& module() {
    static Module instance;
    return instance;
}

constexpr ServerClass kBuilding[] = {{"MivoOptionMgr", mivocfg::kClsidMivoOptionMgr, "MivoCfg.MivoOptionMgr.1",
                                      "MivoCfg.MivoOptionMgr", "Both", &create_object<BuildingOptMgr>}};
constexpr ServerClass kRefusing[] = {{"MivoOptionMgr", mivocfg::kClsidMivoOptionMgr, "MivoCfg.MivoOptionMgr.1",
                                      "MivoCfg.MivoOptionMgr", "Both", &create_object<RefusingOptMgr>}};

}  // namespace

extern "C" HRESULT DllGetClassObject(const Guid& clsid, std::shared_ptr<IClassFactory>* factory) {
    return get_class_object(Server{"RebuildTestCfg.dll", kBuilding, module()}, clsid, factory);
}

extern "C" HRESULT DllGetClassObjectNoLoad(const Guid& clsid, std::shared_ptr<IClassFactory>* factory) {
    return get_class_object(Server{"RebuildTestCfg.dll", kRefusing, module()}, clsid, factory);
}
