// The installed set-up dialog factory and the handle table exports.

#include "Turnkit/server/setup_runner.h"

#include <QImage>
#include <QPainter>

#include "Turnkit/server/handle_table.h"
#include "Turnkit/turnkit_api.h"

namespace turnkit {

namespace {

SetupDialogFactory& factory_slot() {
    static SetupDialogFactory factory = nullptr;
    return factory;
}

}  // namespace

std::unique_ptr<SetupDialog> make_setup_dialog() {
    const SetupDialogFactory factory = factory_slot();
    return factory ? factory() : nullptr;
}

}  // namespace turnkit

using turnkit::HandleKind;
using turnkit::handles;

extern "C" {

std::int32_t TurnkitRegisterImage(QImage* image) { return handles().add_target(HandleKind::Image, image); }

std::int32_t TurnkitRegisterPainter(QPainter* painter) {
    return painter && painter->isActive() ? handles().add_target(HandleKind::Painter, painter) : 0;
}

bool TurnkitReleaseTarget(std::int32_t id) { return handles().release_target(id); }

const turnkit::Curve* TurnkitCurve(std::int32_t id) { return handles().curve(id); }

const double* TurnkitPoints(std::int32_t id, std::int32_t* count) {
    const auto* points = handles().points(id);
    if (count) *count = points ? static_cast<std::int32_t>(points->size()) : 0;
    if (!points || points->empty()) return nullptr;
    static_assert(sizeof(Vec2) == 2 * sizeof(double));
    return &points->front().x;
}

void TurnkitSetSetupDialogFactory(turnkit::SetupDialogFactory factory) { turnkit::factory_slot() = factory; }
}
