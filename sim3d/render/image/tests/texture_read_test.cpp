// Textures read from bitmaps on the search path: bit depths, sharing by
// name, files that cannot be read, and what shows a texture losing it.
#include <QColor>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/tests/test_folder.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "sim3d/render/api/tests/api_fixture.h"

namespace rwl::api_test {
namespace {

// Appends the low bytes of value, least significant first: 78 in four bytes becomes 4E 00 00 00.
// bytes must not exceed 4, since a shift by 32 or more is undefined for a 32-bit value.
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 32-bit BI_RGB bitmap as Windows tools write it (QImage saves 24 bits),
// rows bottom-up in blue, green, red, unused order.
std::string bitmap32Bytes(int width, int height, std::uint32_t (*rgbAt)(int x, int y)) {
    // Four bytes a pixel already end each row on the four-byte boundary that the format demands,
    // so no padding is counted. A 3 x 2 picture has 24 bytes of pixels and makes a file of 54 + 24
    // = 78 bytes.
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(width * height * 4);
    std::string out = "BM";
    putLittleEndian(out, 54 + pixelBytes, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 54, 4);
    putLittleEndian(out, 40, 4);
    putLittleEndian(out, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(height), 4);
    putLittleEndian(out, 1, 2);                              // planes
    putLittleEndian(out, 32, 2);                             // bits per pixel
    // These 24 bytes complete the 40-byte info header; with the 14 bytes of file header before it,
    // the pixels start at 54, as written above.
    for (int i = 0; i < 6; ++i) putLittleEndian(out, 0, 4);  // BI_RGB, sizes, resolutions, palette
    // A positive height in the header means the bottom row is stored first. A pixel 0xFF0000 goes
    // out as 00 00 FF 00, which puts red in the third byte.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) putLittleEndian(out, rgbAt(x, y), 4);
    return out;
}

// The same picture that writeBitmap paints, so that one set of expectations serves every bit
// depth.
std::uint32_t cornersRedAndBlue(int x, int y) {
    if (x == 0 && y == 0) return 0xFF0000;
    if (x == 2 && y == 1) return 0x0000FF;
    return 0x00FF00;
}

class TextureRead : public ApiFixture {
protected:
    // The bitmaps lie in the second folder of the path, so a read succeeds only if the search goes
    // on past Models and copes with the blanks around the semicolon.
    void SetUp() override {
        ApiFixture::SetUp();
        std::filesystem::create_directories(folder / "Models");
        std::filesystem::create_directories(folder / "Textures");
        const std::string path = (folder / "Models").string() + " ; " + (folder / "Textures").string();
        Library::get().shapePath = path;
        route = platform::program_log().add_sink(log);
    }
    // The search path and the program log outlive a test, so both are put back before the base
    // fixture is torn down; a route left behind would keep feeding this test's sink.
    void TearDown() override {
        platform::program_log().remove_sink(route);
        Library::get().shapePath.clear();
        ApiFixture::TearDown();
    }

    // A 3 x 2 bitmap: red top-left, blue bottom-right, the rest green.
    std::filesystem::path writeBitmap(const std::string& name, QImage::Format format) {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(QColor(0, 255, 0));
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(2, 1, qRgb(0, 0, 255));
        const auto path = folder / "Textures" / name;
        QImage written = image.convertToFormat(format);
        // A full palette, or QImage saves so few colours in 4 bits.
        if (format == QImage::Format_Indexed8) written.setColorCount(256);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
        // void functions.
        EXPECT_TRUE(written.save(QString::fromStdString(path.string()), "BMP"));
        return path;
    }

    platform::test::TempFolder folder;
    std::shared_ptr<platform::MemoryLogSink> log = std::make_shared<platform::MemoryLogSink>();
    platform::Logger::RouteId route = 0;
};

// Format_Invalid marks the case whose bytes are built by hand. Pixels are indexed y * width + x,
// so the blue corner at (2, 1) is 1 * 3 + 2 = 5. The mask drops the alpha byte, leaving only the
// colour to compare.
TEST_F(TextureRead, ReadsEachBitDepthTopRowFirst) {
    const struct {
        const char* name;
        QImage::Format format;
        int bits;
    } cases[] = {
        {"Depth8.bmp", QImage::Format_Indexed8, 8},
        {"Depth24.bmp", QImage::Format_RGB888, 24},
        {"Depth32.bmp", QImage::Format_Invalid, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.format == QImage::Format_Invalid)
            platform::test::write_bytes(folder / "Textures" / c.name, bitmap32Bytes(3, 2, cornersRedAndBlue));
        else
            writeBitmap(c.name, c.format);
        // The case reads the depth it names (offset 28: bits per pixel).
        EXPECT_EQ(static_cast<int>(platform::test::read_bytes(folder / "Textures" / c.name).at(28)), c.bits);
        const RwTexture t = RwReadTexture(c.name);
        ASSERT_NE(t, 0u);
        const Texture& texture = *Library::get().texture(t);
        EXPECT_EQ(texture.width, 3);
        EXPECT_EQ(texture.height, 2);
        EXPECT_EQ(texture.pixels[0] & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(texture.pixels[5] & 0xFFFFFFu, 0x0000FFu);
        EXPECT_EQ(texture.pixels[1] & 0xFFFFFFu, 0x00FF00u);
    }
}

// Each successful read counts as a reader, so two reads need two destroys. RwFindNamedTexture adds
// no reader, or the texture would outlive the second destroy.
TEST_F(TextureRead, SharedByNameWithoutCaseUntilTheLastReaderLetsGo) {
    writeBitmap("Floor.bmp", QImage::Format_RGB888);
    const RwTexture first = RwReadTexture("FLOOR.BMP");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(RwReadTexture("floor.bmp"), first);
    EXPECT_EQ(RwFindNamedTexture("Floor.Bmp"), first);
    EXPECT_EQ(RwFindNamedTexture("Wall.bmp"), 0u);

    // The sprite is no reader either: it points at the texture without keeping it, and is left
    // with null once the last reader lets go.
    const RwClump sprite = RwCreateSpriteClump(first, 0.5f);
    ASSERT_NE(sprite, 0u);
    EXPECT_EQ(object(sprite).sprite, Library::get().texture(first));
    EXPECT_EQ(object(sprite).spriteSize, 0.5f);
    expectFailure(static_cast<int>(RwCreateSpriteClump(first, 0)), rwBADARG);

    ASSERT_EQ(RwDestroyTexture(first), 1);
    EXPECT_EQ(RwFindNamedTexture("floor.bmp"), first);  // the other reader keeps it
    ASSERT_EQ(RwDestroyTexture(first), 1);
    EXPECT_EQ(RwFindNamedTexture("floor.bmp"), 0u);
    EXPECT_EQ(object(sprite).sprite, nullptr);
    expectFailure(RwDestroyTexture(first), rwBADHANDLE);
    expectFailure(static_cast<int>(RwCreateSpriteClump(first, 1)), rwBADHANDLE);
}

// The name asked for differs from the one on disk in both case and separator, so the lookup must
// match Land/Grass.BMP even where the file system is case-sensitive.
TEST_F(TextureRead, FolderNamesOfWindowsAndAPolygonLosingItsTexture) {
    std::filesystem::create_directories(folder / "Textures" / "Land");
    QImage image(2, 2, QImage::Format_RGB888);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "Textures" / "Land" / "Grass.BMP").string()), "BMP"));
    const RwTexture t = RwReadTexture("land\\grass.bmp");
    ASSERT_NE(t, 0u);

    const RwClump clump = makeClump();
    addVertex(clump, 0, 0, 0);
    addVertex(clump, 1, 0, 0);
    addVertex(clump, 0, 1, 0);
    addPolygon(clump, {1, 2, 3});
    const RwPolygon p = RwGetClumpPolygon(clump, 0);
    ASSERT_EQ(RwSetPolygonTexture(p, t), 1);
    EXPECT_EQ(RwGetPolygonTexture(p), t);
    RwDestroyTexture(t);
    EXPECT_EQ(RwGetPolygonTexture(p), 0u);
}

TEST_F(TextureRead, UnreadableFilesFailWithTheFileNamedInTheLog) {
    platform::test::write_bytes(folder / "Textures" / "Broken.bmp", "BM not really a bitmap");
    for (const char* name : {"Broken.bmp", "Missing.bmp"}) {
        SCOPED_TRACE(name);
        // Cleared on each pass, so that the single message expected below belongs to this name
        // alone.
        log->clear();
        expectFailure(static_cast<int>(RwReadTexture(name)), rwBADFILE);
        ASSERT_EQ(log->texts().size(), 1u);
        EXPECT_NE(log->texts()[0].find(name), std::string::npos) << log->texts()[0];
        EXPECT_EQ(RwFindNamedTexture(name), 0u);  // nothing half-made is shared
    }
}

}  // namespace
}  // namespace rwl::api_test
