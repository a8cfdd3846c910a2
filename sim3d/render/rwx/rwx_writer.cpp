/*
 * Turns a clump tree into indented text and puts that text in a file. RwWriteShape looks up the
 * clump and prepares the name before it touches the disk, then hands the finished string to the
 * file layer in one piece. The string comes from a Writer, which walks the tree depth first and
 * appends to a single buffer. A WrittenState travels with the walk and mirrors what a reader would
 * have in force at that point.
 */
#include "sim3d/render/rwx/rwx_writer.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/rwx/shape_name.h"

namespace rwl {

namespace {
// The attributes the reader holds while it reads a clump, to write only
// what changes.
struct WrittenState {
    // These defaults must equal the values the reader starts with: an attribute still at its
    // default gets no line, so a mismatch would read back as a different value.
    Colour colour;
    Surface surface;
    float opacity = 1.0f;
    int lightSampling = 1;
    int geometrySampling = 4;
    std::string texture;
    int textureMode = 0;
    std::int32_t polygonTag = 0;
};

// Compares exactly, without a tolerance, so a matrix that is off by a rounding error is still
// written. Relies on a default-made Mat4 being the identity.
bool identity(const Mat4& m) {
    const Mat4 one;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != one.m[i][j]) return false;
    return true;
}

class Writer {
public:
    std::string text(const Clump& root) {
        out_ = "# RWX model of the scene library\n# one clump tree: vertices, polygons and parts\n";
        out_ += "# model advance width in metres: ";
        // A negative advance width means that none was read with the model; 0 is a real width and
        // is kept.
        number(root.advanceWidth >= 0 ? root.advanceWidth : widthAlongX(root));
        out_ += "\nModelBegin\n";
        clump(root, WrittenState{}, 0);
        out_ += "ModelEnd\n";
        return out_;
    }

private:
    void number(float value) {
        char buffer[32];
        // Without a format or precision, to_chars gives the shortest digits that read back as the
        // same float, whatever the locale: 0.1f becomes 0.1.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, end);
    }
    void numbers(std::initializer_list<float> values) {
        for (const float v : values) {
            out_ += ' ';
            number(v);
        }
    }
    // Indents by two spaces a level but does not end the line; callers append the values and the
    // newline themselves.
    void line(int depth, std::string_view text) {
        out_.append(static_cast<size_t>(depth) * 2, ' ');
        out_ += text;
    }
    void matrix(int depth, std::string_view keyword, const Mat4& m) {
        if (identity(m)) return;
        line(depth, keyword);
        for (int i = 0; i < 16; ++i) numbers({m.m[i / 4][i % 4]});
        out_ += '\n';
    }

    // The state comes by value, so what a part changes is forgotten when it ends and its next
    // sibling starts from the parent's state again.
    void clump(const Clump& c, WrittenState state, int depth) {
        line(depth, "ClumpBegin\n");
        const int in = depth + 1;
        state.polygonTag = 0;  // a clump's polygon tag starts at 0
        if (c.tag) line(in, "Tag " + std::to_string(c.tag) + "\n");
        if (c.state == rwOFF) line(in, "Hidden\n");
        matrix(in, "Joint", c.joint);
        matrix(in, "Matrix", c.matrix);
        for (const Vertex& v : c.vertices) {
            line(in, "Vertex");
            numbers({v.position.x, v.position.y, v.position.z});
            if (v.hasUV) {
                out_ += " UV";
                numbers({v.u, v.v});
            }
            out_ += '\n';
        }
        // Polygons go before the parts and share this clump's state by reference, so each part
        // starts from the attributes of the last polygon written here.
        for (const Polygon& p : c.polygons) polygon(p, state, in);
        for (const Clump* child : c.children) clump(*child, state, in);
        line(depth, "ClumpEnd\n");
    }

    void polygon(const Polygon& p, WrittenState& state, int depth) {
        attributes(p, state, depth);
        const size_t n = p.vertices.size();
        line(depth, n == 3 ? "Triangle" : n == 4 ? "Quad" : "Polygon " + std::to_string(n));
        // Vertex indices count from 0 in memory and from 1 in the text.
        for (const int v : p.vertices) out_ += " " + std::to_string(v + 1);
        out_ += '\n';
        // The uv and mode lines come after the polygon's own line because they apply to the
        // polygon last read.
        if (p.hasUV) {
            line(depth, "PolygonUV");
            for (const auto& corner : p.uv) numbers({corner[0], corner[1]});
            out_ += '\n';
        }
        if (p.mode) line(depth, "PolygonMode " + std::to_string(p.mode) + "\n");
    }

    void attributes(const Polygon& p, WrittenState& state, int depth) {
        if (p.colour.r != state.colour.r || p.colour.g != state.colour.g || p.colour.b != state.colour.b) {
            line(depth, "Color");
            numbers({p.colour.r, p.colour.g, p.colour.b});
            out_ += '\n';
            state.colour = p.colour;
        }
        const Surface& s = p.surface;
        if (s.ambient != state.surface.ambient || s.diffuse != state.surface.diffuse ||
            s.specular != state.surface.specular) {
            line(depth, "Surface");
            numbers({s.ambient, s.diffuse, s.specular});
            out_ += '\n';
            state.surface = s;
        }
        if (p.opacity != state.opacity) {
            line(depth, "Opacity");
            numbers({p.opacity});
            out_ += '\n';
            state.opacity = p.opacity;
        }
        const auto integer = [&](std::string_view keyword, int value, int& current) {
            if (value == current) return;
            line(depth, std::string(keyword) + " " + std::to_string(value) + "\n");
            current = value;
        };
        integer("LightSampling", p.lightSampling, state.lightSampling);
        integer("GeometrySampling", p.geometrySampling, state.geometrySampling);
        integer("TextureModes", p.textureMode, state.textureMode);
        // Tags 0, 3, 3, 0 in one clump give "PolygonTag 3" before the second polygon and
        // "PolygonTag 0" before the fourth.
        integer("PolygonTag", p.tag, state.polygonTag);
        // Compares prepared names, so two spellings that differ only in separators or outer blanks
        // count as one texture. A bare "Texture" line switches back to none.
        const std::string texture = p.texture ? prepareShapeName(p.texture->name) : std::string();
        if (texture != state.texture) {
            line(depth, texture.empty() ? "Texture\n" : "Texture " + texture + "\n");
            state.texture = texture;
        }
    }

    // The tree's extent along x in the root's own frame.
    static float widthAlongX(const Clump& root) {
        // The limits start crossed over, so a tree without vertices leaves high below low and
        // gives 0.
        float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
        extent(root, Mat4::identity(), low, high);
        return high >= low ? high - low : 0;
    }
    static void extent(const Clump& c, const Mat4& toRoot, float& low, float& high) {
        for (const Vertex& v : c.vertices) {
            const float x = transformPoint(v.position, toRoot).x;
            low = std::min(low, x);
            high = std::max(high, x);
        }
        // Points are multiplied from the left: a part's vertex passes through its matrix, then its
        // joint, then the parents' frames. The root's own matrix and joint are left out.
        for (const Clump* child : c.children) extent(*child, child->matrix * child->joint * toRoot, low, high);
    }

    std::string out_;
};
}  // namespace

std::string modelText(const Clump& root) { return Writer().text(root); }

}  // namespace rwl

int RwWriteShape(const char* fileName, RwClump clump) {
    rwl::Library& lib = rwl::Library::get();
    const rwl::Clump* c = lib.clump(clump);
    if (!c) return 0;
    const std::string name = fileName ? rwl::prepareShapeName(fileName) : std::string();
    if (name.empty()) {
        lib.fail(rwBADARG);
        return 0;
    }
    const std::filesystem::path file = platform::resolve_path_nocase(name);
    if (const std::error_code ec = platform::atomic_write_file(file, rwl::modelText(*c))) {
        platform::log_printf(platform::LOG_ERROR, "RWX model %s cannot be written: %s", file.string(), ec.message());
        lib.fail(rwBADFILE);
        return 0;
    }
    return 1;
}
