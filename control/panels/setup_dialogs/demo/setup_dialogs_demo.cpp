// Shows one of the set-up dialogs over a small three-axis mill (travel 10 in
// each axis, eight user systems) and, with a file name, saves a picture of
// it. Usage: setup_dialogs_demo home|goto|cs [picture.png]

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "control/kernel/machine/control.h"
#include "control/panels/setup_dialogs/dlg_ref_pt.h"
#include "control/panels/setup_dialogs/dlg_set_value.h"
#include "control/panels/setup_dialogs/dlg_setup_cs.h"
#include "platform/profile/text_convert.h"

namespace {

// Fills in a simulation context by hand, with just three of the eight user systems moved away from
// zero so that their marks stand apart.
std::unique_ptr<ControlContext> sample_mill() {
    auto ctx = std::make_unique<ControlContext>();
    ctx->kind = KIND_SIMULATION;
    ctx->axisCount = 3;
    ctx->axes = std::make_unique<AxisState[]>(3);
    const char letters[] = "XYZ";
    for (int i = 0; i < 3; ++i) {
        ctx->axes[i].letter = letters[i];
        ctx->axisLetters[i] = letters[i];
        ctx->axes[i].stroke = 10;
    }
    ctx->linearFeed = 20;
    ctx->coordSystemCount = 8;
    // Nine entries for eight systems: the user systems start at index 1, and entry 0 is not copied
    // into the dialog.
    ctx->workOffsets.assign(9, AxisValues{});
    ctx->workOffsets[1] = {-4, 3, -2, 0};
    ctx->workOffsets[2] = {2.5, -1.5, -4, 0};
    ctx->workOffsets[3] = {6, 6, -1, 0};
    ctx->activeSystem = 1;
    return ctx;
}

// Returns null for an unknown name, which main turns into exit code 2. The dialogs are given the
// bare context pointer, so the context must outlive them.
std::unique_ptr<QDialog> make_dialog(const std::string& which, ControlContext* ctx) {
    if (which == "home") return std::make_unique<CDlgRefPt>(HomingFacts{false, false, "SimMill3"}, nullptr, ctx);
    if (which == "goto") {
        auto d = std::make_unique<CDlgGoto>(nullptr, ctx);
        d->values = {1.25, -0.5, -0.125, 0};
        d->feed = 20;
        return d;
    }
    if (which == "cs") {
        auto d = std::make_unique<CDlgSetupCS>(ctx, nullptr);
        // Records count from 0 and work offsets from 1, so record 0 takes {-4, 3, -2}. In the same
        // way active 0 corresponds to activeSystem 1.
        for (int i = 0; i < 8; ++i)
            for (int a = 0; a < 3; ++a) d->records[i][a] = ctx->workOffsets[i + 1][a];
        d->active = 0;
        d->resize(720, 620);
        return d;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    if (argc < 2) {
        std::fprintf(stderr, "usage: setup_dialogs_demo home|goto|cs [picture.png]\n");
        return 2;
    }
    // Declared before the dialog so that it is destroyed after it.
    auto ctx = sample_mill();
    std::unique_ptr<QDialog> dialog = make_dialog(argv[1], ctx.get());
    if (!dialog) return 2;
    if (argc > 2) {
        const QString file = QString::fromLocal8Bit(argv[2]);
        // Fires inside the event loop of exec below, when the dialog has had half a second to lay
        // itself out and paint. The reject then ends exec, so saving a picture needs no operator.
        QTimer::singleShot(500, dialog.get(), [&dialog, file] {
            dialog->grab().save(file);
            dialog->reject();
        });
    }
    dialog->exec();
    return 0;
}
