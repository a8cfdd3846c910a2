// The OpenGL renderer on a (virtual) screen: pictures read back from the
// cameras' framebuffers. Run under xvfb-run.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <initializer_list>

#include "platform/profile/text_convert.h"
#include "sim3d/render/core/library.h"
#include "sim3d/render/gl/gl_renderer.h"
#include "sim3d/render/rwl.h"

namespace {

// The picture shows 5 units across at depth 5, so one unit there is 12.8 pixels and a 2 x 2 square
// about 25.6 pixels wide, centred on pixel 32.
constexpr int kSize = 64;
const QColor kBackground(0, 0, 255);

// A camera at the origin looking along +z (picture right at world -x), a
// light along its axis, and 2 x 2 squares at depth 5 that fill the middle
// 40 % of the picture.
class GlRenderTest : public ::testing::Test {
protected:
    // The scene and the light are built straight in the library, past the Rw calls. The raw
    // pointer is taken before ownership moves into adopt, and the light is linked both ways: it
    // knows its scene, and the scene's list is what setLights walks.
    void SetUp() override {
        ASSERT_EQ(RwOpen("MSWindows"), 1) << "no OpenGL 3.3 context on this display";
        renderer = dynamic_cast<rwl::GlRenderer*>(lib().renderer.get());
        ASSERT_NE(renderer, nullptr);
        scene = lib().adopt(std::make_unique<rwl::Scene>());
        camera = RwCreateCamera(kSize, kSize);
        ASSERT_EQ(RwSetCameraBackColor(camera, 0, 0, 1), 1);
        auto light = std::make_unique<rwl::Light>();
        light->direction = {0, 0, 1};
        rwl::Light* raw = light.get();
        lightHandle = lib().adopt(std::move(light));
        raw->scene = lib().scene(scene);
        lib().scene(scene)->lights.push_back(raw);
    }
    void TearDown() override {
        lib().release(scene);
        lib().release(lightHandle);
        RwDestroyCamera(camera);
        RwClose();
    }
    static rwl::Library& lib() { return rwl::Library::get(); }

    // Adds a one-polygon clump to the scene and returns it for the test to alter. The two corner
    // lists hold the same square wound in opposite directions; the winding decides which side is
    // the front. After a change to geometry or material that follows a render, the test must call
    // touch(), or the old buffers are drawn again.
    rwl::Clump& addSquare(float z = 5, bool back = false) {
        auto clump = std::make_unique<rwl::Clump>();
        const std::initializer_list<rwl::Vec3> front = {{-1, -1, z}, {-1, 1, z}, {1, 1, z}, {1, -1, z}};
        const std::initializer_list<rwl::Vec3> away = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
        rwl::Polygon polygon;
        polygon.colour = {1, 0, 0};
        polygon.surface = {0, 1, 0};  // all its light from the one on the axis
        for (const rwl::Vec3& p : back ? away : front) {
            // The index is taken before the vertex is appended, so it is the place that vertex
            // will get: 0, 1, 2, 3.
            polygon.vertices.push_back(static_cast<int>(clump->vertices.size()));
            clump->vertices.push_back({p});
        }
        clump->polygons.push_back(polygon);
        rwl::Clump* raw = clump.get();
        lib().adopt(std::move(clump));
        raw->scene = lib().scene(scene);
        lib().scene(scene)->clumps.push_back(raw);
        return *raw;
    }

    // Draws one full frame. The picture is fetched after the end of the update because that is
    // when the framebuffer is read back. The checks are EXPECT, as ASSERT cannot be used in a
    // function that returns a value.
    QImage render() {
        EXPECT_EQ(RwBeginCameraUpdate(camera, nullptr), 1);
        EXPECT_EQ(RwClearCameraViewport(camera), 1);
        EXPECT_EQ(RwRenderScene(scene), 1);
        EXPECT_EQ(RwEndCameraUpdate(camera), 1);
        return RwGetCameraImage(camera);
    }

    // Compares red, green and blue each within the tolerance, which leaves room for rounding in
    // shading and blending; alpha is ignored.
    static bool near(QColor a, QColor b, int tolerance = 8) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
    // Counts the pixels that differ from the colour; against the background this measures the area
    // drawn.
    static int countNot(const QImage& image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += near(image.pixelColor(x, y), colour) ? 0 : 1;
        return n;
    }

    rwl::GlRenderer* renderer = nullptr;
    RwScene scene = 0;
    RwCamera camera = 0;
    RwLight lightHandle = 0;
};

// The expected area is 4096 * 0.16, about 655 pixels. The slack of 256 takes up partly covered
// edge rows and columns, while a square of the wrong size or a filled picture still fails.
TEST_F(GlRenderTest, AFacingSquareDrawsItsColourInTheMiddleOnly) {
    addSquare();
    const QImage image = render();
    ASSERT_EQ(image.size(), QSize(kSize, kSize));
    EXPECT_TRUE(near(image.pixelColor(32, 32), Qt::red)) << image.pixelColor(32, 32).name().toStdString();
    for (const QPoint corner : {QPoint(1, 1), QPoint(62, 1), QPoint(1, 62), QPoint(62, 62)})
        EXPECT_TRUE(near(image.pixelColor(corner), kBackground));
    // 40 % of the width each way: 0.16 of the picture.
    EXPECT_NEAR(countNot(image, kBackground), kSize * kSize * 0.16, kSize * 4);
}

TEST_F(GlRenderTest, EachCameraKeepsItsOwnPicture) {
    addSquare();
    // A different size and background from the fixture's camera, so that a mixed-up framebuffer
    // shows in the size as well as in the colours.
    const RwCamera away = RwCreateCamera(32, 16);
    ASSERT_EQ(RwSetCameraBackColor(away, 0, 1, 0), 1);
    ASSERT_EQ(RwPointCamera(away, 0, 0, -1), 1);  // its back to the square
    render();
    ASSERT_EQ(RwBeginCameraUpdate(away, nullptr), 1);
    ASSERT_EQ(RwClearCameraViewport(away), 1);
    ASSERT_EQ(RwRenderScene(scene), 1);
    ASSERT_EQ(RwEndCameraUpdate(away), 1);
    const QImage other = RwGetCameraImage(away);
    ASSERT_EQ(other.size(), QSize(32, 16));
    EXPECT_EQ(countNot(other, Qt::green), 0);
    // The first camera's picture is looked at again after the second was updated: it must not have
    // been overwritten.
    EXPECT_TRUE(near(RwGetCameraImage(camera).pixelColor(32, 32), Qt::red));
    RwDestroyCamera(away);
    EXPECT_TRUE(RwGetCameraImage(away).isNull());
}

// The square turned away stays in the scene throughout. The nearer, facing one shows that drawing
// works at all, so the empty pictures before and after it mean something.
TEST_F(GlRenderTest, BackFacesAndHiddenClumpsAreNotDrawn) {
    addSquare(5, /*back=*/true);
    EXPECT_EQ(countNot(render(), kBackground), 0);
    rwl::Clump& shown = addSquare(4);
    EXPECT_GT(countNot(render(), kBackground), 0);
    // No touch() is needed: collect reads the state in each frame, and it is not part of the
    // buffers.
    shown.state = rwOFF;
    EXPECT_EQ(countNot(render(), kBackground), 0);
}

// Picking and drawing agree on where things are: the picture's right is
// world -x for the fresh camera, in both.
TEST_F(GlRenderTest, ThePictureAndPickingAgreeOnPositions) {
    rwl::Clump& left = addSquare();  // seen left of the centre: world +x
    // At 12.8 pixels per unit this square spans x 0.2 .. 2.2, which is columns 4 to 29, and the
    // other one columns 35 to 60. The points tested below hit the left one, the right one and the
    // gap between them.
    left.matrix = rwl::Mat4::translation(1.2f, 0, 0);
    rwl::Clump& right = addSquare();
    right.matrix = rwl::Mat4::translation(-1.2f, 0.5f, 0);
    right.polygons[0].colour = {0, 1, 0};
    const QImage image = render();
    for (const QPoint at : {QPoint(20, 32), QPoint(44, 28), QPoint(32, 50)}) {
        RwPickRecord record;
        ASSERT_EQ(RwPickScene(scene, at.x(), at.y(), camera, &record), 1);
        const QColor drawn = image.pixelColor(at);
        // The expected colour comes from what picking found, so the loop checks that the two
        // agree, not where things are.
        const QColor expected = record.clump == left.handle    ? QColor(Qt::red)
                                : record.clump == right.handle ? QColor(Qt::green)
                                                               : kBackground;
        EXPECT_TRUE(near(drawn, expected)) << at.x() << "," << at.y() << " " << drawn.name().toStdString();
    }
    // Fixed colours as well, since picking and drawing could agree and both be mirrored.
    EXPECT_TRUE(near(image.pixelColor(20, 32), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(44, 28), Qt::green));
}

TEST_F(GlRenderTest, SmoothLightingHidesTheCreaseFlatLightingShowsIt) {
    // Two faces bent by 40 degrees along the vertical centre line.
    rwl::Clump& bent = addSquare();
    // Vertices 2 and 3 form the crease and belong to both faces, which gives smooth sampling
    // shared corners to work with. The outer edges lie 0.4 deeper than the crease.
    bent.vertices = {{{-1, -1, 5.4f}}, {{-1, 1, 5.4f}}, {{0, 1, 5}}, {{0, -1, 5}}, {{1, 1, 5.4f}}, {{1, -1, 5.4f}}};
    rwl::Polygon second = bent.polygons[0];
    bent.polygons[0].vertices = {0, 1, 2, 3};
    second.vertices = {3, 2, 4, 5};
    bent.polygons.push_back(second);
    // The slanted light meets the faces unequally: the cosines are about 0.92 and 0.39. A light
    // along the axis would shade both alike and show no crease.
    lib().light(lightHandle)->direction = rwl::normalized({1, 0, 1});  // from the picture's right
    // The red step between two pixels just either side of the centre line at column 32.
    const auto crease = [&] {
        const QImage image = render();
        return std::abs(image.pixelColor(30, 32).red() - image.pixelColor(34, 32).red());
    };
    const int flatStep = crease();
    for (rwl::Polygon& p : bent.polygons) p.lightSampling = rwSMOOTH;
    // Sampling decides the normals stored in the vertices, so the buffers have to be rebuilt.
    bent.touch();
    const int smoothStep = crease();
    EXPECT_GT(flatStep, 60);
    EXPECT_LT(smoothStep, flatStep / 3);
}

TEST_F(GlRenderTest, SeeThroughFacesBlendOverWhatIsBehind) {
    rwl::Clump& square = addSquare();
    // Set before the first render, so no touch() is needed yet. Half of red's 255 and half of
    // blue's give about 128 each.
    square.polygons[0].opacity = 0.5f;
    const QColor blended = render().pixelColor(32, 32);
    EXPECT_NEAR(blended.red(), 128, 8);
    EXPECT_NEAR(blended.blue(), 128, 8);
    square.polygons[0].opacity = 0;  // fully transparent: nothing at all
    square.touch();
    EXPECT_TRUE(near(render().pixelColor(32, 32), kBackground));
}

// The filled square covers about 655 pixels and its outline roughly 100. The bounds of 40 and a
// third of the solid count, about 218, leave room for how a driver rasterises lines.
TEST_F(GlRenderTest, WireframeDrawsTheOutlineOnly) {
    rwl::Clump& square = addSquare();
    const int solid = countNot(render(), kBackground);
    square.polygons[0].geometrySampling = rwWIREFRAME;
    square.touch();
    const QImage outline = render();
    EXPECT_TRUE(near(outline.pixelColor(32, 32), kBackground));
    EXPECT_GT(countNot(outline, kBackground), 40);  // four edges of about 26 pixels
    EXPECT_LT(countNot(outline, kBackground), solid / 3);
}

TEST_F(GlRenderTest, BrighteningAddsTheSurfaceValue) {
    rwl::Clump& square = addSquare();
    // Ambient 0.3 plus diffuse 0.4 under a light met head-on gives 0.7 of full red, about 178. In
    // mode 1 the shader adds a fourth surface value to that sum and caps the result at 1, hence
    // 255.
    square.polygons[0].surface = {0.3f, 0.4f, 0};
    const int plain = render().pixelColor(32, 32).red();
    square.polygons[0].mode = 1;
    square.touch();
    const int brightened = render().pixelColor(32, 32).red();
    EXPECT_NEAR(plain, 255 * 0.7, 6);
    EXPECT_NEAR(brightened, 255, 6);
}

TEST_F(GlRenderTest, RepeatingTexturesTileOncePerUnit) {
    // Eight pixels wide: red on the left half, green on the right.
    auto texture = std::make_unique<rwl::Texture>();
    texture->width = 8;
    texture->height = 1;
    for (int x = 0; x < 8; ++x) texture->pixels.push_back(x < 4 ? 0xFFFF0000u : 0xFF00FF00u);
    rwl::Texture* raw = texture.get();
    const RwTexture handle = lib().adopt(std::move(texture));
    rwl::Clump& square = addSquare();
    rwl::Polygon& face = square.polygons[0];
    face.texture = raw;
    face.surface = {1, 0, 0};  // the texture as it is
    face.hasUV = true;
    // In the order of addSquare's front corners. World +x is the picture's left, so u falls from 2
    // to 0 from left to right: repeated, that reads green, red, green, red. Clamped, u above 1
    // stays on the green last column and a single red stretch is left.
    const float uv[4][2] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};  // u runs 0 .. 2 across
    std::copy(&uv[0][0], &uv[0][0] + 8, &face.uv[0][0]);

    // Counts how often red begins along the middle row. The wider tolerance accepts pixels
    // slightly mixed by linear filtering.
    const auto redRuns = [](const QImage& image) {
        int runs = 0;
        bool inRed = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool red = near(image.pixelColor(x, 32), Qt::red, 40);
            runs += red && !inRed ? 1 : 0;
            inRed = red;
        }
        return runs;
    };
    face.textureMode = rwTEXTUREREPEAT;
    square.touch();
    EXPECT_EQ(redRuns(render()), 2);
    face.textureMode = 0;  // clamped: one red half, the rest the last column
    square.touch();
    EXPECT_EQ(redRuns(render()), 1);
    // The texture goes while the face still uses it. The face must lose its pointer and the square
    // be drawn untextured, in the red of its polygon.
    lib().release(handle);
    EXPECT_EQ(face.texture, nullptr);
    EXPECT_TRUE(near(render().pixelColor(32, 32), Qt::red));  // its own colour again
}

TEST_F(GlRenderTest, ASpriteIsASquareOfItsTextureFacingTheCamera) {
    auto texture = std::make_unique<rwl::Texture>();
    texture->width = texture->height = 2;
    texture->pixels.assign(4, 0xFF00FF00u);
    const RwTexture green = lib().adopt(std::move(texture));
    const RwClump sprite = RwCreateSpriteClump(green, 2);
    ASSERT_NE(sprite, 0u);
    lib().clump(sprite)->matrix = rwl::Mat4::translation(0, 0, 5);
    ASSERT_EQ(RwAddClumpToScene(scene, sprite), 1);
    const QImage ahead = render();
    EXPECT_TRUE(near(ahead.pixelColor(32, 32), Qt::green));
    EXPECT_NEAR(countNot(ahead, kBackground), kSize * kSize * 0.16, kSize * 4);  // as the 2 x 2 square

    // Seen from the side it still shows its whole face.
    rwl::Camera& c = *lib().camera(camera);
    c.frame = rwl::Mat4{};
    c.frame.setRow(3, {5, 0, 5});
    ASSERT_EQ(RwPointCamera(camera, 0, 0, 5), 1);
    EXPECT_NEAR(countNot(render(), kBackground), kSize * kSize * 0.16, kSize * 4);
    RwDestroyClump(sprite);
    lib().release(green);
}

TEST_F(GlRenderTest, ASpriteIsStretchedByItsTransforms) {
    auto texture = std::make_unique<rwl::Texture>();
    texture->width = texture->height = 2;
    texture->pixels.assign(4, 0xFF00FF00u);
    const RwTexture green = lib().adopt(std::move(texture));
    const RwClump sprite = RwCreateSpriteClump(green, 2);
    ASSERT_NE(sprite, 0u);
    // Half as wide and a quarter as high: 1 x 0.5 at depth 5, where 2 units
    // fill 40 % of the picture.
    lib().clump(sprite)->matrix = rwl::Mat4::scaling(0.5f, 0.25f, 1) * rwl::Mat4::translation(0, 0, 5);
    ASSERT_EQ(RwAddClumpToScene(scene, sprite), 1);
    const QImage image = render();
    // The box starts inside out, so the first drawn pixel sets all four sides. If nothing is drawn
    // the width comes out as -64 and the checks below fail.
    int left = kSize, right = -1, top = kSize, bottom = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (near(image.pixelColor(x, y), kBackground)) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // A width of 1 unit is 12.8 pixels and a height of 0.5 is 6.4; two pixels of slack cover the
    // rounding at both edges.
    EXPECT_NEAR(right - left + 1, kSize * 0.2, 2);
    EXPECT_NEAR(bottom - top + 1, kSize * 0.1, 2);
    EXPECT_TRUE(near(image.pixelColor(32, 32), Qt::green));
    RwDestroyClump(sprite);
    lib().release(green);
}

// The backdrop is laid one bitmap pixel per picture pixel over its
// rectangle, repeating, with the offset's bitmap pixel at its top left.
TEST_F(GlRenderTest, TheBackdropScrollsByItsOffsetInsideItsRectangle) {
    // Two red columns, then two green. Picture pixels fall on the centres of bitmap pixels, so
    // linear filtering mixes no neighbours and the colours stay pure.
    auto texture = std::make_unique<rwl::Texture>();
    texture->width = 4;
    texture->height = 1;
    texture->pixels = {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u};
    const RwTexture stripes = lib().adopt(std::move(texture));
    ASSERT_EQ(RwSetCameraBackdrop(camera, stripes), 1);
    ASSERT_EQ(RwSetCameraBackdropViewportRect(camera, 0, 0, kSize, kSize / 2), 1);  // the top half
    QImage image = render();
    EXPECT_TRUE(near(image.pixelColor(0, 0), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(2, 10), Qt::green));
    EXPECT_TRUE(near(image.pixelColor(4, 10), Qt::red));  // repeated
    EXPECT_TRUE(near(image.pixelColor(0, 40), kBackground));
    // With an offset of 2, picture column 0 shows bitmap column 2, green, and column 2 shows
    // column 4, which wraps round to 0, red.
    ASSERT_EQ(RwSetCameraBackdropOffset(camera, 2, 0), 1);
    image = render();
    EXPECT_TRUE(near(image.pixelColor(0, 0), Qt::green));
    EXPECT_TRUE(near(image.pixelColor(2, 10), Qt::red));
    lib().release(stripes);
}

TEST_F(GlRenderTest, BuffersAreRebuiltOnlyForTheClumpThatChanged) {
    rwl::Clump& moving = addSquare(5);
    moving.matrix = rwl::Mat4::translation(1.5f, 0, 0);  // the picture's left half
    rwl::Clump& still = addSquare(5);
    still.matrix = rwl::Mat4::translation(-1.5f, 0, 0);
    const QImage first = render();
    // Two clumps, one build each; the later checks compare against this count.
    const int builds = renderer->meshBuilds();
    EXPECT_EQ(builds, 2);
    render();
    EXPECT_EQ(renderer->meshBuilds(), builds);

    // A transform is no change of the buffers, a vertex is.
    still.matrix = rwl::Mat4::translation(-1.4f, 0, 0);
    render();
    EXPECT_EQ(renderer->meshBuilds(), builds);
    // A quarter of the height leaves about a quarter of that square's pixels, so the total falls
    // from roughly 1310 to 820. This proves the new vertices reached the picture, beyond the
    // counter going up.
    for (rwl::Vertex& v : moving.vertices) v.position.y *= 0.25f;
    moving.touch();
    const QImage changed = render();
    EXPECT_EQ(renderer->meshBuilds(), builds + 1);
    EXPECT_LT(countNot(changed, kBackground), countNot(first, kBackground));
}

TEST_F(GlRenderTest, ShowPaintsThePictureUnderOverlaysAndTheBackdropBehindTheScene) {
    auto texture = std::make_unique<rwl::Texture>();
    texture->width = texture->height = 2;
    texture->pixels.assign(4, 0xFF00FF00u);
    rwl::Texture* raw = texture.get();
    const RwTexture backdrop = lib().adopt(std::move(texture));
    // No rectangle is set, so the backdrop covers the whole picture: it shows at the corner, and
    // the square covers it in the middle.
    ASSERT_EQ(RwSetCameraBackdrop(camera, backdrop), 1);
    addSquare();
    const QImage image = render();
    EXPECT_TRUE(near(image.pixelColor(2, 2), Qt::green));
    EXPECT_TRUE(near(image.pixelColor(32, 32), Qt::red));
    (void)raw;

    ASSERT_EQ(RwSetCameraViewport(camera, 0, 0, kSize, kSize), 1);
    QImage window(kSize, kSize, QImage::Format_RGB32);
    window.fill(Qt::black);
    QPainter painter(&window);
    ASSERT_EQ(RwShowCameraImage(camera, &painter), 1);
    painter.fillRect(0, 0, 8, 8, Qt::yellow);  // an overlay
    // Painting has to be finished before the window's pixels are read. The three points are the
    // square, the overlay's 8 x 8 corner and the backdrop outside both.
    painter.end();
    EXPECT_TRUE(near(window.pixelColor(32, 32), Qt::red));
    EXPECT_TRUE(near(window.pixelColor(2, 2), Qt::yellow));
    EXPECT_TRUE(near(window.pixelColor(20, 2), Qt::green));
    lib().release(backdrop);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before a test opens the device: GlRenderer::initialise returns false without a
    // QGuiApplication. It lives until the tests have run.
    QGuiApplication app(argc, argv);
    platform::keep_c_text_rules();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
