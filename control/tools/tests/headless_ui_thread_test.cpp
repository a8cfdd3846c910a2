// Work a back-end hands to the main window's thread runs in a headless run
// too: in order, off the poster's thread, and nothing posted is lost when
// the run ends.

#include "control/tools/headless_ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<uintptr_t> g_order;
std::thread::id g_ranOn;

void record(uintptr_t argument) {
    std::lock_guard lock(g_mutex);
    g_order.push_back(argument);
    g_ranOn = std::this_thread::get_id();
}

TEST(HeadlessUiThread, PostedCallsRunInOrderOffThePostersThreadAndAllBeforeItEnds) {
    g_order.clear();
    KernelServices services;
    {
        HeadlessUiThread ui;
        ui.Install(services);
        for (uintptr_t i = 1; i <= 100; ++i)
            services.postMainWindow(kCallInUiThreadMessage, i, reinterpret_cast<intptr_t>(&record));
        services.postMainWindow(kCallInUiThreadMessage + 1, 7, reinterpret_cast<intptr_t>(&record));  // not a call
        services.postMainWindow(kCallInUiThreadMessage, 8, 0);                                        // no function
    }
    // Once the thread has gone, a late post goes nowhere instead of to it.
    services.postMainWindow(kCallInUiThreadMessage, 9, reinterpret_cast<intptr_t>(&record));
    std::lock_guard lock(g_mutex);
    ASSERT_EQ(g_order.size(), 100u);
    for (uintptr_t i = 0; i < g_order.size(); ++i) EXPECT_EQ(g_order[i], i + 1);
    EXPECT_NE(g_ranOn, std::this_thread::get_id());
}

}  // namespace
