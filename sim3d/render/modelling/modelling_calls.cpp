// The modelling calls of rwl.h over the shared builder.
#include <cmath>
#include <vector>

#include "sim3d/render/core/library.h"
#include "sim3d/render/modelling/model_builder.h"
#include "sim3d/render/modelling/primitives.h"
#include "sim3d/render/modelling/refusal.h"
#include "sim3d/render/rwl.h"

using rwl::BuildAttributes;
using rwl::Library;
using rwl::ModelBuilder;

namespace {
ModelBuilder& builder() { return ModelBuilder::shared(); }

// Gives the calls their failure result as an int, after refuse has dealt with the error.
int fail(int error) { return rwl::refuse(error) ? 1 : 0; }

bool finite(float a, float b, float c) { return rwl::allFinite({a, b, c}); }

// Combines a transform into the building frame in the frame's own
// coordinates: it applies to what is added before the frame does.
int transformFrame(const rwl::Mat4& t) {
    // A null state means attributes() has already failed with its own error, so the plain 0 here
    // adds none. The setters below rely on the same.
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    // The newest transform acts first. After a translation by 1 and then a scaling by 2 along x, a
    // vertex at x = 1 lands at 1 * 2 + 1 = 3; in the opposite order it would land at (1 + 1) * 2 =
    // 4.
    state->frame = t * state->frame;
    return 1;
}
}  // namespace

int RwModelBegin() { return builder().beginModel() ? 1 : 0; }
int RwModelEnd() { return builder().endModel() ? 1 : 0; }
int RwClumpBegin() { return builder().beginClump() ? 1 : 0; }
RwClump RwClumpEnd() { return builder().endClump(); }

// Checks only what comes in; addVertex checks again after the frame, because finite coordinates
// can still overflow under a large scale.
int RwVertex(RwReal x, RwReal y, RwReal z) {
    if (!finite(x, y, z)) return fail(rwBADARG);
    return builder().addVertex({x, y, z}, 0, 0, false);
}

// The final true records that coordinates were given, which tells an explicit u = v = 0 from a
// vertex that has none.
int RwVertexExt(RwReal x, RwReal y, RwReal z, RwReal u, RwReal v) {
    if (!finite(x, y, z) || !std::isfinite(u) || !std::isfinite(v)) return fail(rwBADARG);
    return builder().addVertex({x, y, z}, u, v, true);
}

int RwQuad(int a, int b, int c, int d) {
    const int numbers[] = {a, b, c, d};
    return builder().addPolygon(numbers);
}

int RwTriangle(int a, int b, int c) {
    const int numbers[] = {a, b, c};
    return builder().addPolygon(numbers);
}

int RwPolygonOf(int count, const int* numbers) {
    // Asked first, so that a call outside a clump reports that rather than its arguments. The
    // count is tested before the cast, which would turn a negative one into a huge size.
    if (!builder().clump()) return 0;
    if (count < 3 || !numbers) return fail(rwBADARG);
    return builder().addPolygon(std::span<const int>(numbers, static_cast<size_t>(count)));
}

int RwBlock(RwReal width, RwReal height, RwReal depth) { return rwl::buildBlock(builder(), width, height, depth); }
int RwCylinder(RwReal height, RwReal bottomRadius, RwReal topRadius, int sides) {
    return rwl::buildCylinder(builder(), height, bottomRadius, topRadius, sides);
}
int RwCone(RwReal height, RwReal radius, int sides) { return rwl::buildCone(builder(), height, radius, sides); }
int RwDisc(RwReal height, RwReal radius, int sides) { return rwl::buildDisc(builder(), height, radius, sides); }
int RwSphere(RwReal radius, int detail) { return rwl::buildSphere(builder(), radius, detail); }

// Components need only be finite; 1.5 is stored as given. Polygons copy the colour when added, so
// earlier ones keep theirs.
int RwSetColor(RwReal r, RwReal g, RwReal b) {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    if (!finite(r, g, b)) return fail(rwBADARG);
    state->colour = {r, g, b};
    return 1;
}

int RwSetSurface(RwReal ambient, RwReal diffuse, RwReal specular) {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    if (!finite(ambient, diffuse, specular)) return fail(rwBADARG);
    state->surface = {ambient, diffuse, specular};
    return 1;
}

int RwSetOpacity(RwReal opacity) {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    if (!std::isfinite(opacity)) return fail(rwBADARG);
    state->opacity = opacity;
    return 1;
}

// Writes to the clump itself, not to the state, so it takes effect at once and no end undoes it.
int RwSetTag(std::int32_t tag) {
    rwl::Clump* clump = builder().clump();
    if (!clump) return 0;
    clump->tag = tag;
    return 1;
}

// Lives in the state: a clump begun inside starts again at 0, and the outer tag returns when that
// clump ends.
int RwTagNextPolygons(std::int32_t tag) {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    state->polygonTag = tag;
    return 1;
}

// Takes any value; by the rule in BuildAttributes, whatever is not 2 counts as flat.
int RwSetLightSampling(int sampling) {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    state->lightSampling = sampling;
    return 1;
}

int RwSetGeometrySampling(int sampling) {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    if (sampling != rwWIREFRAME && sampling != rwSOLID) return fail(rwBADARG);
    state->geometrySampling = sampling;
    return 1;
}

int RwSetTexture(RwTexture texture) {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    // Handle 0 turns texturing off. Another must be alive now, and is looked up again for each
    // polygon since it may be destroyed in between.
    if (texture && !Library::get().texture(texture)) return 0;
    state->texture = texture;
    return 1;
}

int RwSetTextureModes(int option) {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    if (option != 0 && option != rwTEXTUREREPEAT) return fail(rwBADARG);
    state->textureMode = option;
    return 1;
}

int RwTranslateCTM(RwReal x, RwReal y, RwReal z) {
    // The error of a missing clump takes precedence: rwBADARG is given only when there is a state
    // to change.
    if (!finite(x, y, z)) return builder().attributes() ? fail(rwBADARG) : 0;
    return transformFrame(rwl::Mat4::translation(x, y, z));
}

int RwRotateCTM(RwReal ax, RwReal ay, RwReal az, RwReal degrees) {
    if (!builder().attributes()) return 0;
    // An axis of zero length gives no direction to turn about, so it is refused along with
    // non-finite input.
    if (!finite(ax, ay, az) || !std::isfinite(degrees) || (ax == 0 && ay == 0 && az == 0)) return fail(rwBADARG);
    return transformFrame(rwl::Mat4::rotationDegrees({ax, ay, az}, degrees));
}

int RwScaleCTM(RwReal x, RwReal y, RwReal z) {
    if (!finite(x, y, z)) return builder().attributes() ? fail(rwBADARG) : 0;
    return transformFrame(rwl::Mat4::scaling(x, y, z));
}

int RwIdentityCTM() {
    BuildAttributes* state = builder().attributes();
    if (!state) return 0;
    // Resets to the clump's own origin, not its parent's: the joint was taken from the outer frame
    // at the begin and stays.
    state->frame = rwl::Mat4::identity();
    return 1;
}

int RwIncludeGeometry(RwClump model) { return builder().include(model) ? 1 : 0; }
