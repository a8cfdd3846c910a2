// The 3D control as a server library: its control class and property page,
// and the entry points through which hosts create them by class id.
#include <QLabel>

#include "platform/com/server.h"
#include "sim3d/control/ko3dsim_ctrl.h"

namespace ko3d {
namespace {

using namespace platform::com;

class CKo3DSimPropPage : public Implements<IKo3DSimPropPage> {
public:
    QWidget* CreatePage(QWidget* parent) override {
        auto* page = new QWidget(parent);
        page->setWindowTitle(QStringLiteral("Ko3DSim Property Page"));
        return page;
    }
};

Module& server_module() {
    static Module module;
    return module;
}

constexpr ServerClass kClasses[] = {
    {"Ko3DSimCtrl", kClsidKo3DSimCtrl, kProgIdKo3DSimCtrl, "KO3DSIM.Ko3DSimCtrl", "Apartment",
     &create_object<CKo3DSimCtrl>},
    {"Ko3DSimPropPage", kClsidKo3DSimPropPage, "KO3DSIM.Ko3DSimPropPage.1", "KO3DSIM.Ko3DSimPropPage", "Apartment",
     &create_object<CKo3DSimPropPage>},
};

Server server() { return {"Ko3DSim.dll", kClasses, server_module()}; }

}  // namespace
}  // namespace ko3d

MIVO_COM_SERVER_ENTRY_POINTS(ko3d::server(), )
