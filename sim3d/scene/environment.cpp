/*
 * Models the surroundings of a scene, namely floor, walls with a glass band, land and an origin
 * marker, and sets the cameras' backdrop. The settings and floor size in the context decide what
 * is built; the resulting clumps and textures are kept there too, and are destroyed from there.
 * BuildEnvironment replaces the models as a whole, RebuildBackdrop replaces the picture or colour
 * behind them, and FreeEnvironment drops both. SimSetObjectTecxture changes the picture of a
 * single item in place, without modelling it again.
 */
#include "sim3d/scene/environment.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/resource_dir.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/object_catalogue.h"

namespace ko3d {
namespace {

// The floor lies 0.015 above the land, so the two surfaces do not coincide where they overlap.
constexpr float kFloorHeight = -0.005f;
constexpr float kLandHeight = -0.02f;
constexpr float kWallThickness = 0.03f;
constexpr float kBuildingLift = 0.002f;

// Zeroes the caller's handle as well, so destroying the same member again does nothing.
void destroy(RwClump& clump) {
    if (clump) RwDestroyClump(clump);
    clump = 0;
}

// The look of an environment item: its texture when it is a picture, else
// its colour on the common surface.
RwTexture read_texture(EnvironmentSettings& e, const std::string& relative) {
    const RwTexture texture = RwReadTexture(relative.c_str());
    // The list owns the texture until release_textures; a failed read adds nothing to it.
    if (texture) e.textures.push_back(texture);
    return texture;
}

void release_textures(std::vector<RwTexture>& textures) {
    for (RwTexture texture : textures) RwDestroyTexture(texture);
    textures.clear();
}

// Sets the current modelling state, which the polygons added afterwards take on. It therefore has
// to run inside an open clump and before the RwQuad calls.
void set_item_look(EnvironmentSettings& e, bool picture, const char* folder, const std::string& texture,
                   std::int32_t color) {
    if (picture) {
        RwSetTextureModes(rwTEXTUREREPEAT);
        RwSetTexture(read_texture(e, std::string("Textures\\") + folder + "\\" + texture));
        return;
    }
    RwSetSurface(0.6f, 0.3f, 0.2f);
    float rgb[3];
    ColorOfColorRef(color, rgb);
    RwSetColor(rgb[0], rgb[1], rgb[2]);
}

// A single quad centred on the origin. The texture coordinates run to the floor's own sizes, so a
// picture repeats once per unit of length: a floor of 20 by 12 shows it 20 times along x and 12
// times along z.
RwClump build_floor(SimWindowContext& c) {
    const float X = c.floorSize[0], Z = c.floorSize[1], hx = X / 2, hz = Z / 2;
    RwModelBegin();
    RwClumpBegin();
    RwVertexExt(hx, kFloorHeight, hz, 0, X);
    RwVertexExt(hx, kFloorHeight, -hz, Z, X);
    RwVertexExt(-hx, kFloorHeight, -hz, Z, 0);
    RwVertexExt(-hx, kFloorHeight, hz, 0, 0);
    EnvironmentSettings& e = c.environment;
    set_item_look(e, e.floorIsPicture != 0, "Floor", e.floorTexture, e.floorColor);
    // Vertices are numbered from 1 in the order they were added; this order runs counter-clockwise
    // seen from above, so the quad faces up.
    RwQuad(1, 2, 3, 4);
    const RwClump clump = RwClumpEnd();
    RwModelEnd();
    return clump;
}

// One ring of the wall: outer faces on the floor's edges, inner faces
// inset by the wall's thickness, heights 0.001 to 1 in the building frame.
void add_wall_ring(float hx, float hz, float X, float Z) {
    // The inner faces' x limits and z limit: with hx = 10, a is -9.97 and b is 9.97.
    const float a = kWallThickness - hx, b = hx - kWallThickness, cz = hz - kWallThickness;
    struct Face {
        float p[4][2];  // x, z of the corners; heights 1, 1, 0.001, 0.001
        float u;
    };
    // Four outer faces and then four inner ones, 32 vertices in all. add_wall_quads relies on this
    // order and count.
    const Face faces[8] = {
        {{{-hx, hz}, {-hx, -hz}, {-hx, -hz}, {-hx, hz}}, Z}, {{{hx, hz}, {hx, -hz}, {hx, -hz}, {hx, hz}}, Z},
        {{{hx, hz}, {-hx, hz}, {-hx, hz}, {hx, hz}}, X},     {{{hx, -hz}, {-hx, -hz}, {-hx, -hz}, {hx, -hz}}, X},
        {{{a, cz}, {a, -cz}, {a, -cz}, {a, cz}}, Z},         {{{b, cz}, {b, -cz}, {b, -cz}, {b, cz}}, Z},
        {{{b, cz}, {a, cz}, {a, cz}, {b, cz}}, X},           {{{b, -cz}, {a, -cz}, {a, -cz}, {b, -cz}}, X},
    };
    constexpr float kHeights[4] = {1, 1, 0.001f, 0.001f};
    constexpr float kV[4] = {0, 0, 1, 1};
    for (const Face& f : faces) {
        // Along the wall the picture repeats once per unit of length; over the height it is shown
        // once, from 0 at the top to 1 at the bottom.
        const float us[4] = {f.u, 0, 0, f.u};
        for (int i = 0; i < 4; ++i) RwVertexExt(f.p[i][0], kHeights[i], f.p[i][1], us[i], kV[i]);
    }
}

// The base is the number of vertices added before the ring. The first eight quads are the faces,
// with the corner order reversed on opposite sides so that they point opposite ways. The last four
// join outer and inner top edges into the rim: 5, 6, 22, 21 closes the top of the wall at +x.
void add_wall_quads(int base) {
    static constexpr int kQuads[12][4] = {{1, 2, 3, 4},     {5, 8, 7, 6},     {9, 10, 11, 12},  {13, 16, 15, 14},
                                          {17, 20, 19, 18}, {21, 22, 23, 24}, {25, 28, 27, 26}, {29, 30, 31, 32},
                                          {5, 6, 22, 21},   {1, 17, 18, 2},   {9, 25, 26, 10},  {13, 14, 30, 29}};
    for (const auto& q : kQuads) RwQuad(q[0] + base, q[1] + base, q[2] + base, q[3] + base);
}

// Replaces the joint's matrix, so calling it twice does not lift the clump twice. The lowest wall
// edge ends up at 0.001 + 0.002 = 0.003.
void lift(RwClump clump) {
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, kBuildingLift, 0, rwREPLACE);
    RwTransformClumpJoint(clump, m, rwREPLACE);
}

RwClump build_walls(SimWindowContext& c) {
    const float X = c.floorSize[0], Z = c.floorSize[1];
    RwModelBegin();
    RwClumpBegin();
    add_wall_ring(X / 2, Z / 2, X, Z);
    // Moves the vertices that follow up by 4, so the second ring spans 4.001 to 5. The gap between
    // the rings is what build_glass_band fills.
    RwTranslateCTM(0, 4, 0);
    add_wall_ring(X / 2, Z / 2, X, Z);
    EnvironmentSettings& e = c.environment;
    set_item_look(e, e.wallIsPicture != 0, "Wall", e.wallTexture, e.wallColor);
    add_wall_quads(0);
    // The second ring's vertices are numbers 33 to 64.
    add_wall_quads(32);
    const RwClump clump = RwClumpEnd();
    RwModelEnd();
    return clump;
}

RwClump build_glass_band(const SimWindowContext& c) {
    const float hx = c.floorSize[0] / 2, hz = c.floorSize[1] / 2;
    RwModelBegin();
    RwClumpBegin();
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(0.8f, 0.8f, 1);
    RwSetOpacity(0.3f);
    // Vertices 1 to 4 lie at the top of the lower wall ring and 5 to 8 at the foot of the upper
    // one, so each pane joins a pair n, n + 4 with its neighbour.
    for (float y : {1.0f, 4.0f}) {
        RwVertex(-hx, y, hz);
        RwVertex(hx, y, hz);
        RwVertex(hx, y, -hz);
        RwVertex(-hx, y, -hz);
    }
    // Each pane twice, of opposite winding, so that it shows from both sides.
    static constexpr int kPanes[8][4] = {{1, 5, 8, 4}, {4, 8, 5, 1}, {2, 6, 5, 1}, {1, 5, 6, 2},
                                         {2, 3, 7, 6}, {6, 7, 3, 2}, {3, 4, 8, 7}, {7, 8, 4, 3}};
    for (const auto& q : kPanes) RwQuad(q[0], q[1], q[2], q[3]);
    const RwClump clump = RwClumpEnd();
    RwModelEnd();
    return clump;
}

// 100 squares of 100 m from -500 to 500: rows from z = 500 down, squares
// of a row from x = -500 up.
RwClump build_land(SimWindowContext& c) {
    RwModelBegin();
    RwClumpBegin();
    RwSetTextureModes(rwTEXTUREREPEAT);
    for (int row = 0; row < 10; ++row) {
        const float z1 = 500.0f - 100.0f * static_cast<float>(row), z0 = z1 - 100.0f;
        for (int column = 0; column < 10; ++column) {
            const float x0 = -500.0f + 100.0f * static_cast<float>(column), x1 = x0 + 100.0f;
            // Every square has four vertices of its own, because its texture coordinates start
            // again at 0; a picture repeats 100 times across it.
            RwVertexExt(x1, kLandHeight, z1, 100, 0);
            RwVertexExt(x0, kLandHeight, z1, 0, 0);
            RwVertexExt(x0, kLandHeight, z0, 0, 100);
            RwVertexExt(x1, kLandHeight, z0, 100, 100);
        }
    }
    EnvironmentSettings& e = c.environment;
    set_item_look(e, e.landIsPicture != 0, "Land", e.landTexture, e.landColor);
    // n is the last vertex of a square. Taking the four backwards, 4, 3, 2, 1 for the first, turns
    // the square's face upward.
    for (int n = 4; n <= 400; n += 4) RwQuad(n, n - 1, n - 2, n - 3);
    const RwClump clump = RwClumpEnd();
    RwModelEnd();
    return clump;
}

// Only the four ends of two crossing arms, each 0.4 long, just under level 0. No polygon is added
// to the clump.
RwClump build_origin_marker() {
    const float y0 = HeightOfLevel(0) - 0.001f;
    RwClumpBegin();
    RwVertex(-0.2f, y0, 0);
    RwVertex(0.2f, y0, 0);
    RwVertex(0, y0, 0.2f);
    RwVertex(0, y0, -0.2f);
    return RwClumpEnd();
}

void add(SimWindowContext& context, RwClump clump) {
    if (clump) RwAddClumpToScene(context.scene, clump);
}

// Skips views that have no camera, so callbacks can use the handle without checking it.
template <class Each>
void for_each_camera(SimWindowContext& context, Each each) {
    if (context.mainView.camera) each(context.mainView.camera);
    for (CameraView& view : context.extraViews) {
        if (view.camera) each(view.camera);
    }
}

// Carries the texture through the untyped data pointer of the polygon callback.
struct TextureOnPolygons {
    RwTexture texture;
};

void put_texture(RwClump clump, RwTexture texture) {
    if (!clump || !texture) return;
    TextureOnPolygons job{texture};
    RwForAllPolygonsInClump(
        clump,
        [](RwPolygon polygon, void* data) {
            RwSetPolygonTexture(polygon, static_cast<TextureOnPolygons*>(data)->texture);
            RwSetPolygonTextureMode(polygon, rwTEXTUREREPEAT);
            return 1;
        },
        &job);
}

// Names from the host become paths: a name that leaves its folder is
// treated as a file that does not exist.
bool plain_name(std::string_view name) {
    // "wood.bmp" passes; "a/wood.bmp" does not, and neither does "wood..bmp", since two dots in a
    // row are refused anywhere in the name.
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

}  // namespace

// The lowest byte is red, then green, then blue: 0x000080FF gives 1, 0.502 and 0. The unsigned
// copy keeps a negative value's sign out of the shifts.
void ColorOfColorRef(std::int32_t colorRef, float rgb[3]) {
    const auto value = static_cast<std::uint32_t>(colorRef);
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>((value >> (8 * i)) & 0xff) / 255.0f;
}

namespace {

// The models of the settings, in the order the environment is modelled.
int model_environment(SimWindowContext& context) {
    EnvironmentSettings& e = context.environment;
    // With no floor area there is nothing to model, and this counts as success, not even a marker
    // being made.
    if (context.floorSize[0] == 0 || context.floorSize[1] == 0) return 1;
    if (e.showFloor) {
        context.floorClump = build_floor(context);
        add(context, context.floorClump);
    }
    if (e.showBuilding) {
        e.wallsClump = build_walls(context);
        add(context, e.wallsClump);
        if (e.wallsClump) lift(e.wallsClump);
        e.glassClump = build_glass_band(context);
        add(context, e.glassClump);
        if (e.glassClump) lift(e.glassClump);
    }
    if (e.showGround) {
        context.landClump = build_land(context);
        add(context, context.landClump);
    }
    const RwClump marker = build_origin_marker();
    // Only a missing marker makes the result 0; a floor, wall or land model that fails is just not
    // added.
    if (!marker) return 0;
    RwAddClumpToScene(context.scene, marker);
    e.originMarker = marker;
    return 1;
}

}  // namespace

int BuildEnvironment(SimWindowContext& context) {
    EnvironmentSettings& e = context.environment;
    destroy(context.landClump);
    destroy(context.floorClump);
    destroy(e.wallsClump);
    destroy(e.glassClump);
    destroy(e.originMarker);
    // The old textures are let go once the new models hold theirs, so a
    // texture kept from one model to the next is not read again.
    std::vector<RwTexture> previous;
    // The swap leaves the settings' list empty, so it collects just the textures of this build,
    // and the release below touches just those of the last one.
    previous.swap(e.textures);
    const int result = model_environment(context);
    release_textures(previous);
    return result;
}

// Ends with either a picture or a plain colour behind every camera. The colour is the chosen one
// when the backdrop is shown without a picture, and light grey when it is off.
void RebuildBackdrop(SimWindowContext& context) {
    EnvironmentSettings& e = context.environment;
    // Cameras let go of the old picture before it is destroyed, so none is left pointing at a dead
    // texture.
    for_each_camera(context, [](RwCamera camera) { RwSetCameraBackdrop(camera, 0); });
    if (e.backdrop) RwDestroyTexture(e.backdrop);
    e.backdrop = 0;
    if (e.showBackdrop && e.backdropIsPicture) {
        const std::string relative = "Textures\\Backdrop\\" + e.backdropTexture;
        e.backdrop = RwReadTexture(relative.c_str());
        for_each_camera(context, [&](RwCamera camera) { RwSetCameraBackdrop(camera, e.backdrop); });
        return;
    }
    float rgb[3] = {0.8f, 0.8f, 0.8f};
    if (e.showBackdrop) ColorOfColorRef(e.backdropColor, rgb);
    for_each_camera(context, [&](RwCamera camera) { RwSetCameraBackColor(camera, rgb[0], rgb[1], rgb[2]); });
}

// Models go before the textures they use, and cameras are detached before the backdrop is
// destroyed. All handles end at 0 and the texture list empty, so a second call finds nothing to
// destroy.
void FreeEnvironment(SimWindowContext& context) {
    EnvironmentSettings& e = context.environment;
    destroy(context.landClump);
    destroy(context.floorClump);
    destroy(e.wallsClump);
    destroy(e.glassClump);
    destroy(e.originMarker);
    release_textures(e.textures);
    for_each_camera(context, [](RwCamera camera) { RwSetCameraBackdrop(camera, 0); });
    if (e.backdrop) RwDestroyTexture(e.backdrop);
    e.backdrop = 0;
}

int SimSetObjectTecxture(const char* item, const char* file) {
    SimWindowContext* context = CurrentContext();
    if (!context || !item || !file) return 0;
    const std::string_view itemName(item), fileName(file);
    if (fileName.size() > kMaxTextureName) return 0;
    std::string folder = GetResourceDir();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string full = folder + "Textures/" + item + "/" + file;
    // Opened only to learn whether the file exists. A refused name leaves the probe null and so
    // gets the same message as a missing file.
    std::FILE* probe = plain_name(itemName) && plain_name(fileName) ? std::fopen(full.c_str(), "rb") : nullptr;
    if (!probe) {
        SimMessageBox box;
        box.caption = kSimCaption;
        box.text = "Can't find the texture file:\n" + full;
        host_sink().show_message_box(box);
        return 0;
    }
    std::fclose(probe);
    // The same file as a path relative to the resource folder, with the backslashes the other
    // texture reads here use.
    const std::string relative = std::string("Textures\\") + item + "\\" + file;
    EnvironmentSettings& e = context->environment;
    if (itemName == "Backdrop") {
        // One image serves every camera; the one it replaces is let go.
        const RwTexture image = RwReadTexture(relative.c_str());
        // All cameras change to the new image before the old one is destroyed.
        for_each_camera(*context, [&](RwCamera camera) { RwSetCameraBackdrop(camera, image); });
        if (e.backdrop) RwDestroyTexture(e.backdrop);
        e.backdrop = image;
        e.backdropTexture = fileName;
    } else if (itemName == "Land" || itemName == "Wall" || itemName == "Floor") {
        // Joins the settings' list. The item's former texture also stays there until the next
        // build or FreeEnvironment releases it.
        const RwTexture texture = read_texture(e, relative);
        const RwClump clump = itemName == "Land"   ? context->landClump
                              : itemName == "Wall" ? e.wallsClump
                                                   : context->floorClump;
        // Does nothing while the item has no model or the read failed. The name is stored in
        // either case, so a later build with pictures on reads this file.
        put_texture(clump, texture);
        (itemName == "Land" ? e.landTexture : itemName == "Wall" ? e.wallTexture : e.floorTexture) = fileName;
    }
    scene_views().render_all(*context);
    return 1;
}

// Returns 0 and leaves both outputs untouched when there is no context or either pointer is null.
int SimGetFloorSize(float* x, float* z) {
    SimWindowContext* context = CurrentContext();
    if (!context || !x || !z) return 0;
    *x = context->floorSize[0];
    *z = context->floorSize[1];
    return 1;
}

}  // namespace ko3d
