/*
 * Turns model text into a clump tree by running one handler per line against a ModelBuilder. Both
 * entry paths end in Reader::read, which cuts the text into lines, strips comments and hands each
 * line to statement(), which looks the keyword up in a shared table. Handlers report bad input by
 * throwing ParseError, and read catches it, logs file and line, drops what was built and returns
 * 0. Include starts a second Reader on the other file and places the finished clump in the current
 * one, passing along the chain of open files so that loops are found. Once the outermost clump
 * closes, its handle is the result and only ModelEnd may follow.
 */
#include "sim3d/render/rwx/rwx_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "sim3d/render/core/library.h"
#include "sim3d/render/modelling/model_builder.h"
#include "sim3d/render/modelling/primitives.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/rwx/shape_name.h"
#include "sim3d/render/rwx/shape_path.h"

namespace rwl {

namespace {
// Far beyond any model of a machine or a cell: a file larger than this is
// not a model, and a deeper chain of includes is not meant.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;
constexpr int kMaxIncludeDepth = 16;
// The part trees are walked, drawn and freed level by level on the stack: a
// tree this deep is no machine's, and a far deeper one would overflow it.
constexpr std::size_t kMaxClumpDepth = 256;
// Bounds the count a Polygon line declares, before that count is used for anything.
constexpr int kMaxPolygonVertices = 4096;
// 262144 vertices for one Reader; an included file is read by its own Reader with its own builder.
constexpr std::size_t kMaxVertices = 1u << 18;

// Thrown by the statement code and caught in Reader::read. The message carries no position,
// because fail() adds the file and line.
struct ParseError {
    std::string message;
};

// One statement: its words after the keyword, and the rest of the line as
// one text for the statements that take a name.
class Statement {
public:
    // The words and the rest are views into the text being read, so a Statement must not outlive
    // that text.
    Statement(std::vector<std::string_view> words, std::string_view rest) : words_(std::move(words)), rest_(rest) {}

    size_t count() const { return words_.size(); }
    std::string_view word(size_t i) const { return words_[i]; }
    std::string_view rest() const { return rest_; }

    // Handlers call this before reading values: real() and integer() index with at(), whose
    // std::out_of_range is not the ParseError that read() catches.
    void expect(size_t n) const {
        if (words_.size() != n) throw ParseError{"expects " + std::to_string(n) + " values"};
    }
    float real(size_t i) const {
        float value = 0;
        const std::string_view w = words_.at(i);
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        // The whole word must be used up, so "1.5m" fails. from_chars also accepts "inf" and
        // "nan", which is why finiteness is tested separately.
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(value))
            throw ParseError{"'" + std::string(w) + "' is not a number"};
        return value;
    }
    int integer(size_t i) const {
        int value = 0;
        const std::string_view w = words_.at(i);
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        // Parsing "3.0" stops at the point, so it is refused and not cut to 3.
        if (ec != std::errc() || end != w.data() + w.size())
            throw ParseError{"'" + std::string(w) + "' is not a whole number"};
        return value;
    }
    std::vector<float> reals(size_t from, size_t n) const {
        std::vector<float> out;
        for (size_t i = from; i < from + n; ++i) out.push_back(real(i));
        return out;
    }

private:
    std::vector<std::string_view> words_;
    std::string_view rest_;
};

// Counting '\r' as blank lets files with CRLF line ends read the same. '\n' is absent because
// read() has already split on it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Returns views into the line, without copying, so statement() can work out offsets from them.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // Trailing blanks leave an empty run at the end of the line, which must not become a word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Changes ASCII letters only, so keyword matching does not depend on the locale.
std::string lowered(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Mat4 matrixOf(const Statement& s) {
    s.expect(16);
    Mat4 m;
    // Values fill the matrix row by row: the seventh value, i = 6, goes to m[1][2].
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = s.real(static_cast<size_t>(i));
    return m;
}

// The advance width of line 3: its seventh word, when it is a width.
std::optional<float> advanceWidthOf(std::string_view line) {
    const std::vector<std::string_view> words = splitWords(line);
    // The '#' must start the first word. In "# model advance width in metres: 0.05" the lone '#'
    // is word 0, which puts 0.05 at index 6.
    if (words.size() < 7 || words[0].empty() || words[0][0] != '#') return std::nullopt;
    float value = 0;
    const std::string_view w = words[6];
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    // Written as a negated range so that a NaN is refused too. A seventh word that does not fit is
    // no error, the model just gets no width from it.
    if (ec != std::errc() || end != w.data() + w.size() || !(value >= 0 && value <= 1000)) return std::nullopt;
    return value;
}

class Reader {
public:
    // `chain` holds the files that include this one, outermost first.
    Reader(const std::filesystem::path& file, std::vector<std::filesystem::path> chain)
        : file_(file), chain_(std::move(chain)) {}

    // Runs the statements in order and returns the root clump's handle, or 0 after any ParseError.
    // Text without a clump, empty text included, is an error.
    std::uint32_t read(std::string_view text) {
        int line = 0;
        std::optional<float> width;
        try {
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find('\n', start);
                if (end == std::string_view::npos) end = text.size();
                // Kept in a member as well, so that fail() can name the line a handler threw on.
                line_ = ++line;
                std::string_view content = text.substr(start, end - start);
                // Must come before the comment is cut off, since the width stands inside a
                // comment.
                if (line == 3) width = advanceWidthOf(content);
                // Cuts at the first '#' anywhere, so a texture or model name cannot contain one.
                if (const size_t hash = content.find('#'); hash != std::string_view::npos)
                    content = content.substr(0, hash);
                statement(content);
                // Tested after each statement, so a runaway file stops early instead of at its
                // end.
                if (builder_.verticesAdded() > kMaxVertices) throw ParseError{"more vertices than a model may have"};
                start = end + 1;
            }
            // A clump or model still open here means its end statement is missing; root_ alone
            // would not show an unclosed ModelBegin.
            if (builder_.openClumps() || builder_.openModels())
                throw ParseError{builder_.openClumps() ? "the file ends inside a clump"
                                                       : "the file ends inside a model"};
            if (!root_) throw ParseError{"the file holds no clump"};
        } catch (const ParseError& error) {
            return fail(error.message);
        }
        // Tests that a width was given, not its value, so a width of 0 is stored as well. Included
        // files pass through here too and set the width on their own root.
        if (Clump* root = Library::get().clump(root_); root && width) root->advanceWidth = *width;
        return root_;
    }

private:
    using Handler = std::function<void(Reader&, const Statement&)>;

    // Shared exit for every failed read. Clumps still being built go with the builder, while a
    // root that was already closed, as when a stray statement follows it, is released by its
    // handle.
    std::uint32_t fail(const std::string& message) {
        platform::log_printf(platform::LOG_ERROR, "RWX model %s line %d: %s", file_.string(), line_, message);
        builder_.abandon();
        if (root_) Library::get().release(root_);
        root_ = 0;
        Library::get().fail(rwBADFILE);
        return 0;
    }

    void statement(std::string_view content) {
        const std::vector<std::string_view> words = splitWords(content);
        // Blank lines and lines holding only a comment end here.
        if (words.empty()) return;
        const std::string keyword = lowered(words[0]);
        const auto it = handlers().find(keyword);
        if (it == handlers().end()) throw ParseError{"unknown statement '" + std::string(words[0]) + "'"};
        // A set root_ means the top clump has closed, so a second top clump or a late attribute is
        // refused.
        if (root_ && keyword != "modelend") throw ParseError{"'" + std::string(words[0]) + "' after the model's end"};
        // words[0] is a view into content, so the pointer difference is an offset: for "  Include
        // arm" it is 2 + 7 = 9, leaving " arm". At the end of the line it equals the length, which
        // substr accepts as empty.
        const size_t restAt = static_cast<size_t>(words[0].data() + words[0].size() - content.data());
        it->second(*this, Statement({words.begin() + 1, words.end()}, content.substr(restAt)));
    }

    void check(bool done, const char* what) {
        if (!done) throw ParseError{what};
    }
    // The clump now being built. Handlers also call it just for its throw, so that a misplaced
    // statement is reported as "outside a clump" and not as a bad size or number.
    Clump& clump() {
        Clump* c = builder_.clump();
        if (!c) throw ParseError{"outside a clump"};
        return *c;
    }
    BuildAttributes& state() {
        // Called for its throw: the attributes pointer below is dereferenced without a test.
        clump();
        return *builder_.attributes();
    }
    // Looks in the current clump only, so a polygon of a nested clump can no longer be changed
    // once that clump has ended.
    Polygon& lastPolygon() {
        Clump& c = clump();
        if (c.polygons.empty()) throw ParseError{"no polygon before it"};
        return c.polygons.back();
    }

    void endClump() {
        const std::uint32_t handle = builder_.endClump();
        check(handle != 0, "no clump to end");
        // A nested clump's handle is not kept here; only the outermost one becomes the result and
        // closes the file to further statements.
        if (!builder_.openClumps()) root_ = handle;
    }
    void polygon(const std::vector<int>& numbers) {
        clump();
        // The builder answers 0 for a vertex number it cannot use, and that ends the whole read.
        check(builder_.addPolygon(numbers) != 0, "a vertex number outside the clump's vertices");
    }
    void primitive(bool built) { check(built, "sizes out of range"); }
    // Takes the rest of the line as the name. Unlike a failed Include, an unreadable texture costs
    // only a warning and the model is still read.
    void texture(std::string_view rest) {
        BuildAttributes& s = state();
        const std::string name = prepareShapeName(rest);
        // Cleared first, so neither a missing name nor a failed read leaves the previous texture
        // in force.
        s.texture = 0;
        if (name.empty()) return;
        s.texture = RwReadTexture(name.c_str());
        if (!s.texture)
            platform::log_printf(platform::LOG_WARNING, "RWX model %s line %d: texture %s cannot be read; left off",
                                 file_.string(), line_, name);
    }
    // Reads another file into a clump of its own and hands it to the builder as a part. A failure
    // inside is logged there, then again here as an error on the including line, and so on up the
    // chain.
    void include(std::string_view rest) {
        clump();
        const std::string name = prepareShapeName(rest);
        check(!name.empty(), "names no model");
        // The top file has an empty chain, so files may be included up to 16 levels below it, and
        // a file at level 16 may include nothing.
        if (chain_.size() >= kMaxIncludeDepth) throw ParseError{"includes nested too deep"};
        const std::filesystem::path folder = file_.parent_path();
        const auto found = findShapeFile(name, &folder);
        if (!found) throw ParseError{"included model " + name + " not found"};
        std::vector<std::filesystem::path> chain = chain_;
        // The current file joins the chain before the comparison, so a file that includes itself
        // directly is caught as well as a longer loop.
        chain.push_back(file_);
        for (const std::filesystem::path& open : chain)
            if (platform::same_file_path(open, *found)) throw ParseError{"included model " + name + " includes itself"};
        const std::uint32_t model = Reader::readFile(*found, std::move(chain));
        if (!model) throw ParseError{"included model " + name + " cannot be read"};
        if (!builder_.include(model)) {
            // A model the builder did not take still belongs to this call and would otherwise stay
            // in the library.
            Library::get().release(model);
            throw ParseError{"included model " + name + " cannot be placed"};
        }
    }

public:
    // Reads a file into memory and parses it, for top models and includes alike. The size is
    // tested before the contents are loaded, and the error_code form keeps a missing file from
    // throwing.
    static std::uint32_t readFile(const std::filesystem::path& file, std::vector<std::filesystem::path> chain) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        std::string text;
        if (ec || !platform::regular_file_exists(file) || size > kMaxFileSize || !platform::read_file(file, text)) {
            platform::log_printf(platform::LOG_ERROR, "RWX model %s: the file cannot be read", file.string());
            Library::get().fail(rwBADFILE);
            return 0;
        }
        // text lives until read() returns, which the views held by the statements rely on.
        return Reader(file, std::move(chain)).read(text);
    }

private:
    static const std::unordered_map<std::string, Handler>& handlers();

    std::filesystem::path file_;
    std::vector<std::filesystem::path> chain_;
    int line_ = 0;
    ModelBuilder builder_;
    // 0 until the outermost clump has ended, then its handle.
    std::uint32_t root_ = 0;
};

// The table is built on first use and shared by all Readers; handlers keep no state and get their
// Reader as an argument. Keys must be lower case, because statement() lowers the keyword before
// the lookup.
const std::unordered_map<std::string, Reader::Handler>& Reader::handlers() {
    using S = const Statement&;
    static const std::unordered_map<std::string, Handler> table = {
        {"modelbegin",
         [](Reader& r, S s) {
             s.expect(0);
             r.builder_.beginModel();
         }},
        {"modelend",
         [](Reader& r, S s) {
             s.expect(0);
             r.check(r.builder_.endModel(), "no model to end");
         }},
        {"clumpbegin",
         [](Reader& r, S s) {
             s.expect(0);
             // Tested before the new clump opens, so at most 256 are open at once.
             if (r.builder_.openClumps() >= kMaxClumpDepth) throw ParseError{"clumps nested too deep"};
             r.builder_.beginClump();
         }},
        {"clumpend",
         [](Reader& r, S s) {
             s.expect(0);
             r.endClump();
         }},
        {"tag",
         [](Reader& r, S s) {
             s.expect(1);
             r.clump().tag = s.integer(0);
         }},
        {"hidden",
         [](Reader& r, S s) {
             s.expect(0);
             r.clump().state = rwOFF;
         }},
        {"joint", [](Reader& r, S s) { r.clump().joint = matrixOf(s); }},
        {"matrix", [](Reader& r, S s) { r.clump().matrix = matrixOf(s); }},
        {"vertex",
         [](Reader& r, S s) {
             r.clump();
             // The UV form needs exactly six words with "uv" fourth, in either case. "Vertex 1 2 3
             // UV 0.5" has five and fails the test for three values.
             const bool uv = s.count() == 6 && lowered(s.word(3)) == "uv";
             if (!uv) s.expect(3);
             r.check(
                 r.builder_.addVertex({s.real(0), s.real(1), s.real(2)}, uv ? s.real(4) : 0, uv ? s.real(5) : 0, uv),
                 "the building frame puts the vertex out of range");
         }},
        {"triangle",
         [](Reader& r, S s) {
             s.expect(3);
             r.polygon({s.integer(0), s.integer(1), s.integer(2)});
         }},
        {"quad",
         [](Reader& r, S s) {
             s.expect(4);
             r.polygon({s.integer(0), s.integer(1), s.integer(2), s.integer(3)});
         }},
        {"polygon",
         [](Reader& r, S s) {
             // A line without a count reads as 0 and gets the same error as a count that is too
             // small.
             const int n = s.count() ? s.integer(0) : 0;
             if (n < 3 || n > kMaxPolygonVertices) throw ParseError{"a polygon needs 3 or more vertices"};
             // The count itself is a word too: "Polygon 5 1 2 3 4 5" has six.
             s.expect(static_cast<size_t>(n) + 1);
             std::vector<int> numbers;
             for (int i = 1; i <= n; ++i) numbers.push_back(s.integer(static_cast<size_t>(i)));
             r.polygon(numbers);
         }},
        {"polygonuv",
         [](Reader& r, S s) {
             s.expect(8);
             Polygon& p = r.lastPolygon();
             // Values come in u, v pairs, one pair a corner: the sixth value, i = 5, goes to
             // uv[2][1]. All eight are required, for a triangle too.
             for (int i = 0; i < 8; ++i) p.uv[i / 2][i % 2] = s.real(static_cast<size_t>(i));
             p.hasUV = true;
         }},
        {"polygonmode",
         [](Reader& r, S s) {
             s.expect(1);
             r.lastPolygon().mode = s.integer(0);
         }},
        {"block",
         [](Reader& r, S s) {
             s.expect(3);
             r.clump();
             r.primitive(buildBlock(r.builder_, s.real(0), s.real(1), s.real(2)));
         }},
        {"cylinder",
         [](Reader& r, S s) {
             s.expect(4);
             r.clump();
             r.primitive(buildCylinder(r.builder_, s.real(0), s.real(1), s.real(2), s.integer(3)));
         }},
        {"cone",
         [](Reader& r, S s) {
             s.expect(3);
             r.clump();
             r.primitive(buildCone(r.builder_, s.real(0), s.real(1), s.integer(2)));
         }},
        {"disc",
         [](Reader& r, S s) {
             s.expect(3);
             r.clump();
             r.primitive(buildDisc(r.builder_, s.real(0), s.real(1), s.integer(2)));
         }},
        {"sphere",
         [](Reader& r, S s) {
             s.expect(2);
             r.clump();
             r.primitive(buildSphere(r.builder_, s.real(0), s.integer(1)));
         }},
        {"color",
         [](Reader& r, S s) {
             s.expect(3);
             r.state().colour = {s.real(0), s.real(1), s.real(2)};
         }},
        {"surface",
         [](Reader& r, S s) {
             s.expect(3);
             r.state().surface = {s.real(0), s.real(1), s.real(2)};
         }},
        {"opacity",
         [](Reader& r, S s) {
             s.expect(1);
             r.state().opacity = s.real(0);
         }},
        {"lightsampling",
         [](Reader& r, S s) {
             s.expect(1);
             r.state().lightSampling = s.integer(0);
         }},
        {"geometrysampling",
         [](Reader& r, S s) {
             s.expect(1);
             const int sampling = s.integer(0);
             // Takes exactly one of the two values; 0 or a sum of both is refused.
             r.check(sampling == rwWIREFRAME || sampling == rwSOLID, "geometry sampling is 2 or 4");
             r.state().geometrySampling = sampling;
         }},
        {"polygontag",
         [](Reader& r, S s) {
             s.expect(1);
             r.state().polygonTag = s.integer(0);
         }},
        {"texture", [](Reader& r, S s) { r.texture(s.rest()); }},
        {"texturemodes",
         [](Reader& r, S s) {
             s.expect(1);
             const int mode = s.integer(0);
             r.check(mode == 0 || mode == rwTEXTUREREPEAT, "texture modes are 0 or 2");
             r.state().textureMode = mode;
         }},
        {"translate",
         [](Reader& r, S s) {
             s.expect(3);
             // Each new transform is multiplied on the left of the frame so far, so order matters:
             // Translate then Rotate gives R * T * frame, the reverse gives T * R * frame.
             r.state().frame = Mat4::translation(s.real(0), s.real(1), s.real(2)) * r.state().frame;
         }},
        {"rotate",
         [](Reader& r, S s) {
             s.expect(4);
             const Vec3 axis{s.real(0), s.real(1), s.real(2)};
             // An axis of 0 0 0 has no direction to turn about, so it is refused before the matrix
             // is made.
             r.check(length(axis) > 0, "a rotation needs an axis");
             r.state().frame = Mat4::rotationDegrees(axis, s.real(3)) * r.state().frame;
         }},
        {"scale",
         [](Reader& r, S s) {
             s.expect(3);
             r.state().frame = Mat4::scaling(s.real(0), s.real(1), s.real(2)) * r.state().frame;
         }},
        {"identity",
         [](Reader& r, S s) {
             s.expect(0);
             // Drops all Translate, Rotate and Scale steps gathered in the current frame.
             r.state().frame = Mat4::identity();
         }},
        {"include", [](Reader& r, S s) { r.include(s.rest()); }},
    };
    return table;
}
}  // namespace

// Starts with an empty chain, as a top model. The path also joins the chain when the text includes
// others, so an included file leading back to it is refused.
std::uint32_t readModelText(std::string_view text, const std::filesystem::path& file) {
    return Reader(file, {}).read(text);
}

std::uint32_t readModelFile(const std::filesystem::path& file) { return Reader::readFile(file, {}); }

}  // namespace rwl

// Returns 0 on failure with the library's error set: rwBADARG for a null name, rwBADFILE for a
// model that is not found or cannot be read.
RwClump RwReadShape(const char* fileName) {
    if (!fileName) {
        rwl::Library::get().fail(rwBADARG);
        return 0;
    }
    const auto file = rwl::findShapeFile(fileName);
    if (!file) {
        platform::log_printf(platform::LOG_ERROR, "RWX model %s not found on the model path '%s'",
                             rwl::prepareShapeName(fileName), rwl::Library::get().shapePath);
        rwl::Library::get().fail(rwBADFILE);
        return 0;
    }
    // Logging and the error code for a bad file are handled further down, so the result passes
    // straight through.
    return rwl::readModelFile(*file);
}
