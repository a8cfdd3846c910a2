/*
 * Runs a 3D control inside a host widget and hangs the fixture, stock, spacer and changer under
 * the scene's table. Create comes first: it activates the control in the host, opens the scene and
 * looks for the table. Rebuild then replaces the parts asked for and renders, and does nothing
 * without a control or a table. Clicks arrive as window messages at the host, while PickedTags
 * answers for a given point.
 */
#include "control/verify/machine3d/ui/setup_preview.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/com/class_registry.h"
#include "platform/log/logger.h"
#include "sim3d/engine/object_data.h"
#include "ui/messages/window_message.h"

namespace machine3d {

namespace {
constexpr unsigned kPreviewObjectClicked = 0x8003;
constexpr int kPreviewTableTag = 2;
}  // namespace

C3DWnd::C3DWnd(QWidget* parent) : QWidget(parent) {
    // Together with the empty paintEvent this keeps Qt from filling the background over what the
    // control has drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("3DWnd"));
}

// Ordinary Qt events go on to QWidget. Every window message ends here and is answered with 1,
// whether or not it is the click message; for a click, wParam carries the tag and lParam the id.
bool C3DWnd::event(QEvent* e) {
    auto* m = ui::WindowMessage::from(e);
    if (!m) return QWidget::event(e);
    if (m->message() == kPreviewObjectClicked && onClicked)
        onClicked(static_cast<int>(m->wParam()), static_cast<int>(m->lParam()));
    m->setResult(1);
    return true;
}

void C3DWnd::resizeEvent(QResizeEvent*) { Fill(); }

void C3DWnd::Fill() {
    // A QPointer turns null when its window is destroyed, so windows the control has already
    // closed are skipped.
    for (const QPointer<QWidget>& w : filled)
        if (w) w->setGeometry(QRect(QPoint(0, 0), size()));
}

// The queried interface is released before the dispatch pointer it came from. The host is not
// deleted here, as it belongs to its parent widget, the area.
SetupPreview::~SetupPreview() {
    control_.reset();
    dispatch_.reset();
}

std::string SetupPreview::Create(QWidget* area, const std::string& sceneFile, const std::string& machineName) {
    host_ = new C3DWnd(area);
    auto* fill = new QVBoxLayout(area);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(host_);
    // The render window takes its size when it opens: the host has the
    // area's from the start.
    host_->setGeometry(area->rect());
    if (platform::com::failed(platform::com::create_instance(std::string(ko3d::kClsidKo3DSimCtrl), &dispatch_)) ||
        !dispatch_)
        return "Fail to create 3D";
    control_ = platform::com::query<ko3d::IKo3DSim>(dispatch_);
    auto embedding = platform::com::query<ko3d::IKo3DSimEmbedding>(dispatch_);
    if (!control_ || !embedding) return "Fail to create 3D";
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        // Nothing could be drawn or answered without a screen.
        embedding->SetDevices({"NullDevice"});
        embedding->SetMessageBoxHandler([](const ko3d::SimMessageBox& box) {
            platform::log_message(platform::LOG_ERROR, "3D preview: " + box.text);
            return 1;
        });
    }
    embedding->InPlaceActivate(host_);
    std::int64_t window = 0;
    const ko3d::Variant opened = control_->Open3D(4, sceneFile, 0);
    // Success needs both a result that converts to an integer and a window other than 0. Dropping
    // control_ on failure turns the later calls into no-ops, since they test it first.
    if (platform::com::failed(opened.to(window)) || window == 0) {
        control_.reset();
        return "Fail to init 3D";
    }
    for (QWidget* w : {embedding->ControlWindow(), embedding->RenderWindow()})
        if (w) {
            w->setGeometry(host_->rect());
            w->show();
            host_->filled.push_back(w);
        }
    // Once the dialog's layout has given the host its size.
    QTimer::singleShot(0, host_, [host = host_] { host->Fill(); });
    // The table is looked up by name first: machine "PELLION1" gives "PELLION1TABLE". Next comes
    // the machine's own clump, searched for the part tagged 2, and the whole machine serves if it
    // has none. When neither name is found, table_ stays 0.
    ko3d::koObjectData record;
    if (control_->GetObjectDataName(machineName + "TABLE", &record) && record.clump) {
        table_ = record.clump;
    } else if (control_->GetObjectDataName(machineName, &record) && record.clump) {
        // A scene whose table is a part of the machine: its table part.
        table_ = RwFindTaggedClump(record.clump, kPreviewTableTag);
        if (!table_) table_ = record.clump;
    }
    return {};
}

// Takes the handle by reference and zeroes it, so a later call cannot destroy the same clump
// twice.
void SetupPreview::Remove(RwClump& clump) {
    if (clump) RwDestroyClump(clump);
    clump = 0;
}

// Each flagged part is destroyed before its successor is made; parts not flagged keep their
// clumps.
void SetupPreview::Rebuild(CVirtualMill& model, const MachineSetup& s, bool fixture, bool stock, bool changer) {
    if (!control_ || !table_) return;
    if (fixture) {
        Remove(fixture_);
        fixture_ = model.MakeFixture(FixtureSpec::Of(s));
        if (fixture_) RwAddChildToClump(table_, fixture_);
        // The stock is made from the same FixtureSpec as the fixture, so a new fixture brings new
        // stock even if the caller did not ask for it.
        stock = true;
    }
    if (stock) {
        Remove(stock_);
        Remove(spacer_);
        StockParts parts = model.MakeStock(FixtureSpec::Of(s), s.stockColor, false);
        stock_ = parts.stock;
        spacer_ = parts.spacer;
        for (RwClump c : {spacer_, stock_})
            if (c) RwAddChildToClump(table_, c);
        // Place runs after the spacer and the stock have been attached to the table; keep that
        // order.
        parts.Place();
    }
    if (changer) {
        Remove(changer_);
        // Kind 1 is the one changer with a model here. For another kind, or with no changer
        // present, the old model is gone and nothing replaces it.
        if (s.changerPresent && s.changerKind == 1) {
            changer_ = model.MakeChangerModel(1, s.atcX, s.atcY, s.atcZ);
            if (changer_) RwAddChildToClump(table_, changer_);
        }
    }
    Render();
}

void SetupPreview::Render() {
    if (control_) control_->RenderView(ko3d::Variant());
}

void SetupPreview::DefaultCamera(int modelIndex) {
    if (!control_) return;
    ko3d::CameraPosData camera;
    camera.viewKey = 0;
    camera.CameraAngle = 90;
    camera.CameraYAngle = 0;
    camera.FixedDistance = 0.4f;
    // The VDR builds share the VDR's camera; the others the Pellion's.
    const bool vdr = modelIndex == 0 || modelIndex == 9;
    const float target[3] = {vdr ? 0.0f : 0.02f, vdr ? 0.35f : 0.3f, vdr ? 0.04f : 0.02f};
    for (int i = 0; i < 3; ++i) camera.Target[i] = target[i];
    control_->SetCameraPos(&camera);
    // Mode 0 is what ToggleClick uses for off, so going to the default camera also ends a click
    // mode that was still waiting.
    control_->SetNextClick(ko3d::Variant(), 0);
    Render();
}

// Asking for the mode already set switches it off: 2 asked for twice gives 2, then 0. Asking for a
// different mode replaces the current one directly.
void SetupPreview::ToggleClick(short mode) {
    if (!control_) return;
    control_->SetNextClick(ko3d::Variant(), control_->GetNextClick(ko3d::Variant()) == mode ? 0 : mode);
}

short SetupPreview::NextClick() { return control_ ? control_->GetNextClick(ko3d::Variant()) : 0; }

void SetupPreview::EscapeAll() {
    if (control_) control_->EscapeAll();
}

// Climbs from the hit clump through its parents until there is none, so the innermost part's tag
// comes first. The result is empty without a control, on a miss, or when the pick is of a kind
// other than 1.
std::vector<int> SetupPreview::PickedTags(int x, int y) {
    std::vector<int> tags;
    if (!control_) return tags;
    RwPickRecord pick;
    if (!control_->GetPickedRecord(ko3d::Variant(), &pick, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) ||
        pick.kind != 1)
        return tags;
    for (RwClump c = pick.clump; c; c = RwGetClumpParent(c)) tags.push_back(RwGetClumpTag(c));
    return tags;
}

}  // namespace machine3d
