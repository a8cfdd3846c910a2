#pragma once
// The engine's HostSink over real windows: window ids are those of the
// widget registry; copy-data is a sent WM_COPYDATA, notifications are posted
// or sent window messages; message boxes go to an installable box sink (the
// program shows them, tests and ko3dsim-host record them).

#include <functional>

#include "sim3d/engine/host_sink.h"

namespace ko3d {

using SimBoxSink = std::function<int(const SimMessageBox& box)>;

class WindowHostSink : public HostSink {
public:
    void send_copy_data(WindowId target, std::uint32_t code, std::string_view text) override;
    void post_message(WindowId target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t send_message(WindowId target, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam) override;
    int show_message_box(const SimMessageBox& box) override;
    bool window_exists(WindowId window) const override;
};

// The one sink of the process, installed into the engine on first use.
WindowHostSink& window_host_sink();
// Where message boxes go; null restores the modal QMessageBox.
void set_sim_box_sink(SimBoxSink sink);

}  // namespace ko3d
