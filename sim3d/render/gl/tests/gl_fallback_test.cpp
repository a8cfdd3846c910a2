// Headless (Qt's offscreen platform, no OpenGL): "MSWindows" is refused so
// that callers fall back to "NullDevice"; pictures are simply absent.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "sim3d/render/rwl.h"

namespace {

TEST(GlFallbackTest, WithoutOpenGlOnlyTheNullDeviceOpens) {
    EXPECT_EQ(RwOpen("MSWindows"), 0);
    EXPECT_EQ(RwOpen("MSWindowsWinG"), 0);
    ASSERT_EQ(RwOpen("NullDevice"), 1);
    const RwCamera camera = RwCreateCamera(16, 16);
    ASSERT_EQ(RwBeginCameraUpdate(camera, nullptr), 1);
    ASSERT_EQ(RwEndCameraUpdate(camera), 1);
    EXPECT_TRUE(RwGetCameraImage(camera).isNull());
    QImage window(16, 16, QImage::Format_RGB32);
    QPainter painter(&window);
    EXPECT_EQ(RwShowCameraImage(camera, &painter), 0);
    painter.end();
    RwDestroyCamera(camera);
    EXPECT_TRUE(RwGetCameraImage(camera).isNull());
    RwClose();
}

}  // namespace
