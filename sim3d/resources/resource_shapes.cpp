/*
 * Builds shapes out of plain coloured boxes and writes small one-colour bitmaps. The shape
 * builders share the library's current clump and transform: each opens a root clump, sets its
 * colour, adds boxes or nested tagged clumps, and returns the handle from the last RwClumpEnd.
 * Begins and ends must therefore balance, and a child has to be closed before its parent. The
 * caller owns the returned clump. The bitmap writer uses none of that state.
 */
#include "sim3d/resources/resource_shapes.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace ko3d::resources {
namespace {

// Resets the transform before and after, so a translation the caller has set does not reach the
// box and the box's own offset does not leak into what follows.
void block_at(RwV3d size, RwV3d centre) {
    RwIdentityCTM();
    RwTranslateCTM(centre.x, centre.y, centre.z);
    RwBlock(size.x, size.y, size.z);
    RwIdentityCTM();
}

// Corners go in order round the quad, so the texture runs from (0,0) at a to (1,1) at c. The tag
// is put back to 0 so that later polygons stay untagged.
void tagged_quad(int tag, RwV3d a, RwV3d b, RwV3d c, RwV3d d) {
    RwTagNextPolygons(tag);
    const int na = RwVertexExt(a.x, a.y, a.z, 0, 0), nb = RwVertexExt(b.x, b.y, b.z, 1, 0),
              nc = RwVertexExt(c.x, c.y, c.z, 1, 1), nd = RwVertexExt(d.x, d.y, d.z, 0, 1);
    RwQuad(na, nb, nc, nd);
    RwTagNextPolygons(0);
}

}  // namespace

RwClump TexturedBox(float w, float h, float d, bool face1, bool face2, Colour colour) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(colour.r, colour.g, colour.b);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    block_at({w, h, d}, {0, h / 2, 0});
    // The faces float 0.001 off the box so they don't share a plane with it. A 0.3 cube gets face
    // 1 at z 0.151, spanning y 0.075 to 0.225.
    const float z = d / 2 + 0.001f, y = h + 0.001f;
    if (face1) tagged_quad(1, {-w / 3, h / 4, z}, {w / 3, h / 4, z}, {w / 3, 3 * h / 4, z}, {-w / 3, 3 * h / 4, z});
    if (face2) tagged_quad(2, {-w / 3, y, d / 3}, {w / 3, y, d / 3}, {w / 3, y, -d / 3}, {-w / 3, y, -d / 3});
    return RwClumpEnd();
}

RwClump TaggedParts(std::initializer_list<TaggedPart> parts, Colour colour) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(colour.r, colour.g, colour.b);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    for (const TaggedPart& part : parts) {
        // Tag 0 puts the box straight into the root, while any other tag gets a child clump that
        // can be found and moved by itself.
        if (part.tag == 0) {
            block_at(part.size, part.centre);
            continue;
        }
        RwClumpBegin();
        RwSetTag(part.tag);
        RwVertex(0, 0, 0);
        block_at(part.size, part.centre);
        RwClumpEnd();
    }
    return RwClumpEnd();
}

RwClump LinkChain(const KinematicsEntry& row, Colour colour) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(colour.r, colour.g, colour.b);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    // Counts the link clumps still open. They stay open so that each further link nests in the
    // last one; a zero tag is skipped, so tags 1, 0, 3 hang 3 directly on 1.
    int open = 0;
    auto link = [&](int tag, float size) {
        if (tag == 0) return;
        // Each link starts where the one below it ends.
        RwIdentityCTM();
        if (open > 0) RwTranslateCTM(0, 0.12f, 0);
        RwClumpBegin();
        RwSetTag(tag);
        RwVertex(0, 0, 0);
        block_at({size, 0.12f, size}, {0, 0.06f, 0});
        ++open;
    };
    link(row.PartTag[0], 0.2f);
    for (int j = 1; j <= 6; ++j) link(row.PartTag[j], 0.1f);
    for (int finger = 7; finger <= 8; ++finger) {
        if (row.PartTag[finger] == 0) continue;
        // A finger's frame sits on the finger as the cell model's does, its
        // inner face 0.004 and its outer face 0.017 off the frame (z mirrored
        // for the second finger), so the probe points a gripper fitting adds
        // in that frame lie on it.
        const float side = finger == 7 ? -1.0f : 1.0f;
        // The fingers are added while the last link is still open, so both become its children.
        // For finger 7 the frame is at z -0.0165 and the box spans -0.0335 to -0.0125, leaving
        // 0.025 between the two fingers.
        RwIdentityCTM();
        RwTranslateCTM(0, 0.145f, side * 0.0165f);
        RwClumpBegin();
        RwSetTag(row.PartTag[finger]);
        RwVertex(0, 0, 0);
        block_at({0.02f, 0.05f, 0.021f}, {0, 0, side * 0.0065f});
        RwClumpEnd();
    }
    for (; open > 0; --open) RwClumpEnd();
    return RwClumpEnd();
}

RwClump WeldJig() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.5f, 0.5f, 0.6f);
    block_at({0.4f, 0.02f, 0.3f}, {0, 0.01f, 0});
    for (int tag : {2, 3}) {
        RwClumpBegin();
        RwSetTag(tag);
        RwVertex(0, 0, 0);
        block_at({0.15f, 0.01f, 0.25f}, {tag == 2 ? 0.1f : -0.1f, 0.025f, 0});
        // The clamp's screw: its one part of its own before any plate.
        RwClumpBegin();
        RwVertex(0, 0, 0);
        block_at({0.01f, 0.02f, 0.01f}, {tag == 2 ? 0.17f : -0.17f, 0.04f, 0.12f});
        RwClumpEnd();
        RwClumpEnd();
    }
    // The clamps' slot markers, hidden until a part is seated.
    for (int tag : {12, 13}) {
        RwClumpBegin();
        RwSetTag(tag);
        RwVertex(0, 0, 0);
        block_at({0.12f, 0.004f, 0.2f}, {tag == 12 ? 0.1f : -0.1f, 0.032f, 0});
        RwClumpEnd();
    }
    for (int marker = 101; marker <= 103; ++marker) {
        RwClumpBegin();
        RwSetTag(marker);
        RwVertex(0, 0, 0);
        block_at({0.1f, 0.005f, 0.1f}, {-0.12f + 0.12f * static_cast<float>(marker - 101), 0.035f, 0});
        const RwClump m = RwClumpEnd();
        RwSetClumpState(m, rwOFF);  // free positions are hidden
    }
    return RwClumpEnd();
}

RwClump Character(float width, bool solid) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 1, 1);
    // The origin is at the lower left edge, so the box runs from x 0 to width.
    block_at({width, 0.08f, solid ? 0.02f : 0.002f}, {width / 2, 0.04f, 0});
    return RwClumpEnd();
}

// Writes an 8 x 8, 24-bit BMP of 246 bytes. The folder must already exist; if the file can't be
// opened, the write does nothing and the result is false.
bool WriteBitmap(const std::filesystem::path& file, Colour colour) {
    constexpr int kSide = 8;
    // BMP rows are padded to a multiple of four bytes. Eight pixels take 24, so no padding is
    // written; a side of 6 would give 18 and need two more.
    constexpr std::uint32_t kRow = kSide * 3, kPixels = kRow * kSide, kHeader = 54;
    std::vector<unsigned char> bytes(kHeader + kPixels, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<unsigned char>(v >> (8 * k));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, kHeader + kPixels);
    put32(10, kHeader);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, kPixels);
    for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
        // Pixels are stored blue first. Channels must lie in 0 to 1, as nothing clamps them before
        // the cast to a byte.
        bytes[kHeader + 3 * i] = static_cast<unsigned char>(colour.b * 255);
        bytes[kHeader + 3 * i + 1] = static_cast<unsigned char>(colour.g * 255);
        bytes[kHeader + 3 * i + 2] = static_cast<unsigned char>(colour.r * 255);
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace ko3d::resources
