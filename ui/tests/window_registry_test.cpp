/*
 * Follows one widget's id from its first request to the widget's destruction, with null, zero and
 * unknown ids at the edges.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "ui/windows/window_registry.h"

namespace {

TEST(WindowRegistry, IdsNameLiveWidgetsOnlyAndAreNeverReused) {
    EXPECT_EQ(ui::window_handle(nullptr), 0u);
    EXPECT_EQ(ui::window_of(0), nullptr);
    auto first = std::make_unique<QWidget>();
    const ui::WindowHandle id = ui::window_handle(first.get());
    EXPECT_NE(id, 0u);
    EXPECT_EQ(ui::window_handle(first.get()), id);  // asked again: the same id
    EXPECT_EQ(ui::window_of(id), first.get());
    // Destroying the widget is all that happens here; no call tells the registry to forget it.
    first.reset();
    EXPECT_FALSE(ui::is_window(id));  // a destroyed window's id names nothing
    QWidget second;
    EXPECT_NE(ui::window_handle(&second), id);
    EXPECT_EQ(ui::window_of(id + 1000), nullptr);
}

}  // namespace
