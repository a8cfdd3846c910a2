// The retained-mode scene library that the 3D control and the control
// program's machine models draw through: scenes of clumps (part trees with
// tags, matrices and user data), cameras, lights, picking, .RWX models and
// .BMP textures.
//
// Every object is reached through a non-zero 32-bit handle; 0 is failure.
// Handles are what scene records store, so they stay 32 bits wide on every
// platform. A handle of a destroyed object, or of another kind, makes the
// call fail (0, false or nothing done); it never reaches freed memory.
//
// Geometry conventions:
// - Points are row vectors: p' = p * M, translation in the matrix's last row.
//   A rotation of +30 degrees about y gives m00 = cos 30, m02 = -sin 30.
// - A clump's local-to-world matrix is its own matrix, then its joint
//   matrix, then its parent's local-to-world matrix.
// - Counter-clockwise vertices (seen by the viewer) face the viewer; drawing
//   and picking see front faces only.
// - Cameras look along their own +z; the view window is the half size of
//   the picture at unit distance; clip distances are depths along the axis.
//
// All calls are made on one thread (the host's user-interface thread).
#pragma once

#include <cstdint>

class QPainter;
class QImage;

using RwHandle = std::uint32_t;
using RwScene = RwHandle;
using RwCamera = RwHandle;
using RwLight = RwHandle;
using RwClump = RwHandle;
using RwPolygon = RwHandle;
using RwTexture = RwHandle;
using RwMatrix = RwHandle;

using RwReal = float;

struct RwV3d {
    RwReal x = 0, y = 0, z = 0;
};

// How a new transform meets the one a clump, joint, camera or light has.
enum RwCombine : int {
    rwREPLACE = 1,     // the new transform replaces the old one
    rwPRECONCAT = 2,   // applied before the old one: in the object's own frame
    rwPOSTCONCAT = 3,  // applied after the old one: in the parent's frame
};

// Render states of a clump; hidden clumps are neither drawn nor picked.
enum RwState : int { rwOFF = 1, rwON = 2 };

// Last errors.
enum RwError : int {
    rwNOERROR = 0,
    rwBADHANDLE = 1,
    rwBADFILE = 2,
    rwNOMEMORY = 3,
    rwBADSTATE = 4,  // a call made out of its place (modelling outside a clump, ...)
    rwBADARG = 5,
};

// Light and geometry sampling of the modelling state and of polygons.
enum RwSampling : int {
    rwWIREFRAME = 2,  // geometry: edges only
    rwSOLID = 4,      // geometry: filled faces
    rwSMOOTH = 2,     // light: vertex normals averaged; any other value is flat
    rwFLAT = 1,
};

// One texture repeat per unit of texture coordinate (modelling option and
// polygon texture mode).
constexpr int rwTEXTUREREPEAT = 2;

// ---- engine ----------------------------------------------------------------
// "MSWindows" draws through OpenGL; "NullDevice" keeps scenes, cameras and
// picking but draws nothing; "MSWindowsWinG" does not exist here.
int RwOpen(const char* device);
void RwClose();
int RwGetError();

// ---- scenes ----------------------------------------------------------------
using RwClumpCallback = int (*)(RwClump clump, void* data);  // 0 stops the walk
using RwPolygonCallback = int (*)(RwPolygon polygon, void* data);

RwScene RwCreateScene();
int RwDestroyScene(RwScene scene);
// Only a top clump (no parent); it leaves any other scene.
int RwAddClumpToScene(RwScene scene, RwClump clump);
int RwRemoveClumpFromScene(RwClump clump);
int RwAddLightToScene(RwScene scene, RwLight light);
// Calls fn for every top clump of the scene in the order they were added.
int RwForAllClumpsInScene(RwScene scene, RwClumpCallback fn, void* data);
// Draws the scene through the camera whose update is open.
int RwRenderScene(RwScene scene);

// ---- cameras ---------------------------------------------------------------
RwCamera RwCreateCamera(int maxWidth, int maxHeight);
int RwDestroyCamera(RwCamera camera);
int RwSetCameraViewport(RwCamera camera, int x, int y, int width, int height);
int RwGetCameraViewport(RwCamera camera, int* x, int* y, int* width, int* height);
int RwSetCameraViewwindow(RwCamera camera, RwReal halfWidth, RwReal halfHeight);
int RwSetCameraNearClipping(RwCamera camera, RwReal depth);
int RwSetCameraFarClipping(RwCamera camera, RwReal depth);
int RwSetCameraPosition(RwCamera camera, RwReal x, RwReal y, RwReal z);
// Turns the camera to look at a world point, keeping its up direction as
// near the world's +y as it can; looking straight down keeps the right
// direction it had.
int RwPointCamera(RwCamera camera, RwReal x, RwReal y, RwReal z);
// The camera's orientation and position as one matrix (rows: right, up,
// look-at, position).
int RwGetCameraMatrix(RwCamera camera, RwMatrix out);
int RwTransformCamera(RwCamera camera, RwMatrix matrix, int combine);
int RwGetCameraPosition(RwCamera camera, RwV3d* out);
int RwGetCameraLookAt(RwCamera camera, RwV3d* out);
int RwGetCameraLookRight(RwCamera camera, RwV3d* out);
int RwGetCameraLookUp(RwCamera camera, RwV3d* out);
// Moves the camera along its own right, up and look-at directions.
int RwVCMoveCamera(RwCamera camera, RwReal right, RwReal up, RwReal ahead);
int RwSetCameraBackColor(RwCamera camera, RwReal r, RwReal g, RwReal b);
int RwSetCameraBackdrop(RwCamera camera, RwTexture texture);  // 0 removes it
int RwSetCameraBackdropOffset(RwCamera camera, int x, int y);
int RwSetCameraBackdropViewportRect(RwCamera camera, int x, int y, int width, int height);
// An update draws into the camera's own picture; window is the host's
// window object, kept only to name the picture's owner (may be null).
int RwBeginCameraUpdate(RwCamera camera, void* window);
int RwClearCameraViewport(RwCamera camera);
int RwEndCameraUpdate(RwCamera camera);
// Paints the camera's last picture with the painter (the window's device
// context); overlays painted afterwards go over it.
int RwShowCameraImage(RwCamera camera, QPainter* painter);
// The camera's last picture, viewport-sized (null image before the first).
QImage RwGetCameraImage(RwCamera camera);
int RwInvalidateCameraViewport(RwCamera camera);
// Where a world point falls in the camera's picture (viewport pixels, y
// down); 1 when it lies between the clip depths and inside the picture, 0
// otherwise (x and y are set whenever it lies between the clip depths).
int RwProjectPoint(RwCamera camera, const RwV3d* point, RwReal* x, RwReal* y);

// ---- lights ----------------------------------------------------------------
constexpr int rwDIRECTIONAL = 1;
RwLight RwCreateLight(int kind, RwReal dx, RwReal dy, RwReal dz, RwReal brightness);
int RwDestroyLight(RwLight light);
int RwTransformLight(RwLight light, RwMatrix matrix, int combine);

// ---- clumps ----------------------------------------------------------------
// Model files are looked up on a ';'-separated search path ('\' is taken as
// '/', names match without case).
int RwSetShapePath(const char* path, int mode);  // mode 1 replaces, 2 appends
// Copies the search path into buffer (at most size - 1 characters); returns
// its full length.
int RwGetShapePath(char* buffer, int size);
RwClump RwReadShape(const char* fileName);
// Prepares a model name in place as the reader does: blanks around it are
// cut and every '\' becomes '/'. Returns its new length.
int RwPrepareShapeName(char* name);
int RwWriteShape(const char* fileName, RwClump clump);
// Destroys the clump with its children, detaching it from parent and scene.
int RwDestroyClump(RwClump clump);
// The child leaves its former parent or its scene's top list; a clump never
// goes below itself or its own parts (rwBADARG).
int RwAddChildToClump(RwClump parent, RwClump child);
int RwRemoveChildFromClump(RwClump child);  // it stands alone, in no scene
RwClump RwGetClumpParent(RwClump clump);
RwClump RwGetClumpRoot(RwClump clump);
int RwGetClumpNumChildren(RwClump clump);
RwClump RwGetClumpChild(RwClump clump, int index);  // from 0
int RwSetClumpTag(RwClump clump, std::int32_t tag);
std::int32_t RwGetClumpTag(RwClump clump);
int RwSetClumpData(RwClump clump, void* data);
void* RwGetClumpData(RwClump clump);
int RwSetClumpState(RwClump clump, int state);
int RwGetClumpState(RwClump clump);
int RwSetHierarchyState(RwClump clump, int state);          // the clump and every part below
int RwGetClumpOrigin(RwClump clump, RwV3d* out);            // world position of its origin
RwReal RwClumpDistance(RwClump clump, const RwV3d* point);  // from its world origin
// The clump's own vertices only, in its own frame; 0 (rwBADSTATE) and a
// zero box when it has none.
int RwGetClumpBBox(RwClump clump, RwV3d* min, RwV3d* max);
int RwGetClumpNumVertices(RwClump clump);
int RwGetClumpVertex(RwClump clump, int n, RwV3d* out);  // n from 1, own frame
int RwSetClumpVertex(RwClump clump, int n, const RwV3d* position);
int RwAddVertexToClump(RwClump clump, RwReal x, RwReal y, RwReal z);  // its number
int RwGetClumpMatrix(RwClump clump, RwMatrix out);
int RwGetClumpJointMatrix(RwClump clump, RwMatrix out);
int RwGetClumpLTM(RwClump clump, RwMatrix out);
int RwTransformClump(RwClump clump, RwMatrix matrix, int combine);
int RwTransformClumpJoint(RwClump clump, RwMatrix matrix, int combine);
// The clump itself when it has the tag, else its parts depth first.
RwClump RwFindTaggedClump(RwClump clump, std::int32_t tag);
int RwForAllPolygonsInClump(RwClump clump, RwPolygonCallback fn, void* data);
// The clump first, then every part below it depth first.
int RwForAllClumpsInHierarchy(RwClump clump, RwClumpCallback fn, void* data);

// ---- polygons --------------------------------------------------------------
RwPolygon RwFindTaggedPolygon(RwClump clump, std::int32_t tag);  // own polygons
RwPolygon RwGetClumpPolygon(RwClump clump, int n);               // n from 0
int RwGetClumpNumPolygons(RwClump clump);
RwClump RwGetPolygonClump(RwPolygon polygon);
int RwGetPolygonNumVertices(RwPolygon polygon);
// Copies up to max vertex numbers (from 1) of the polygon; returns its count.
int RwGetPolygonVertices(RwPolygon polygon, int* numbers, int max);
int RwSetPolygonTag(RwPolygon polygon, std::int32_t tag);
std::int32_t RwGetPolygonTag(RwPolygon polygon);
int RwSetPolygonColor(RwPolygon polygon, RwReal r, RwReal g, RwReal b);
int RwGetPolygonColor(RwPolygon polygon, RwReal* r, RwReal* g, RwReal* b);
int RwSetPolygonOpacity(RwPolygon polygon, RwReal opacity);
RwReal RwGetPolygonOpacity(RwPolygon polygon);
int RwGetPolygonNormal(RwPolygon polygon, RwV3d* out);  // own frame, unit length
// Mode 1 brightens the polygon by its surface value; 0 lights it normally.
int RwSetPolygonMode(RwPolygon polygon, int mode);
int RwGetPolygonMode(RwPolygon polygon);
int RwSetPolygonSurface(RwPolygon polygon, RwReal ambient, RwReal diffuse, RwReal specular);
int RwGetPolygonSurface(RwPolygon polygon, RwReal* ambient, RwReal* diffuse, RwReal* specular);
// The surface value is the ambient coefficient.
int RwSetPolygonSurfaceValue(RwPolygon polygon, RwReal value);
RwReal RwGetPolygonSurfaceValue(RwPolygon polygon);
int RwSetPolygonTexture(RwPolygon polygon, RwTexture texture);  // 0 removes it
RwTexture RwGetPolygonTexture(RwPolygon polygon);
int RwSetPolygonTextureMode(RwPolygon polygon, int mode);
int RwSetPolygonUV(RwPolygon polygon, int corner, RwReal u, RwReal v);  // corner 0..3
int RwGetPolygonUV(RwPolygon polygon, int corner, RwReal* u, RwReal* v);

// ---- textures --------------------------------------------------------------
// Reads a bitmap through the search path; a texture already read under the
// same name (without case, '\' as '/') is shared and counts one reader more.
// A file that cannot be read gives 0 (rwBADFILE) and a log line naming it.
RwTexture RwReadTexture(const char* fileName);
RwTexture RwFindNamedTexture(const char* fileName);  // 0 when none was read
// Lets go of one reader's share; the last one destroys the texture, and the
// polygons, sprites and backdrops showing it show none.
int RwDestroyTexture(RwTexture texture);
// A clump drawn as a camera-facing picture of the texture, size x size.
RwClump RwCreateSpriteClump(RwTexture texture, RwReal size);

// ---- matrices --------------------------------------------------------------
RwMatrix RwCreateMatrix();             // identity
int RwDestroyMatrix(RwMatrix matrix);  // the scratch matrix is refused
RwMatrix RwScratchMatrix();            // one shared matrix for short work
int RwIdentityMatrix(RwMatrix matrix);
int RwCopyMatrix(RwMatrix from, RwMatrix to);
// Rotation about an axis through the origin by degrees, combined as above.
int RwRotateMatrix(RwMatrix matrix, RwReal ax, RwReal ay, RwReal az, RwReal degrees, int combine);
// The same rotation given by its cosine and the sign of its sine (-1 or 1):
// about y, cosine c and sign s turn +z to (s * sqrt(1 - c*c), 0, c).
int RwRotateMatrixCos(RwMatrix matrix, RwReal ax, RwReal ay, RwReal az, RwReal cosine, int sign, int combine);
int RwScaleMatrix(RwMatrix matrix, RwReal sx, RwReal sy, RwReal sz, int combine);
int RwTranslateMatrix(RwMatrix matrix, RwReal tx, RwReal ty, RwReal tz, int combine);
int RwInvertMatrix(RwMatrix from, RwMatrix to);
RwReal RwGetMatrixElement(RwMatrix matrix, int row, int column);  // 0..3
int RwSetMatrixElement(RwMatrix matrix, int row, int column, RwReal value);
int RwTransformPoint(const RwV3d* point, RwMatrix matrix, RwV3d* out);
int RwTransformVector(const RwV3d* vector, RwMatrix matrix, RwV3d* out);  // no translation
int RwSubtractVector(const RwV3d* a, const RwV3d* b, RwV3d* out);         // a - b

// ---- modelling -------------------------------------------------------------
// Clumps are built between begin and end; vertices are numbered from 1 in
// the order they are added. The modelling state (colour, surface, opacity,
// sampling, texture, frame) is saved at begin and restored at end, so what a
// part sets stays inside it. The building frame transforms what is added;
// it is combined in its own coordinates (a transform applies to what is
// added before the frame so far does). A clump begun inside another takes
// the building frame as its joint, starts its own frame at identity and its
// polygon tag at 0, and becomes the other's child when it ends. A model
// bracket starts from the default state and gives the old one back.
int RwModelBegin();
int RwModelEnd();
int RwClumpBegin();
RwClump RwClumpEnd();
// Modelling calls made outside a clump fail with rwBADSTATE. The polygon
// calls return the polygon's number from 1. Primitives keep facing outward
// in a mirroring frame; polygons given by vertex numbers keep their order.
int RwVertex(RwReal x, RwReal y, RwReal z);                         // its number
int RwVertexExt(RwReal x, RwReal y, RwReal z, RwReal u, RwReal v);  // with texture coordinates
int RwQuad(int a, int b, int c, int d);
int RwTriangle(int a, int b, int c);
int RwPolygonOf(int count, const int* numbers);
int RwBlock(RwReal width, RwReal height, RwReal depth);  // centred on the frame's origin
// Axis +y from the base; two rings and a quad per side, no ends.
int RwCylinder(RwReal height, RwReal bottomRadius, RwReal topRadius, int sides);
int RwCone(RwReal height, RwReal radius, int sides);
// A disc at the given height; a negative radius faces down (-y).
int RwDisc(RwReal height, RwReal radius, int sides);
int RwSphere(RwReal radius, int detail);
int RwSetColor(RwReal r, RwReal g, RwReal b);
int RwSetSurface(RwReal ambient, RwReal diffuse, RwReal specular);
int RwSetOpacity(RwReal opacity);
int RwSetTag(std::int32_t tag);           // the clump being built
int RwTagNextPolygons(std::int32_t tag);  // the polygons added after it (0 none)
int RwSetLightSampling(int sampling);
int RwSetGeometrySampling(int sampling);
int RwSetTexture(RwTexture texture);  // for the polygons that follow; 0 none
int RwSetTextureModes(int option);    // rwTEXTUREREPEAT
int RwTranslateCTM(RwReal x, RwReal y, RwReal z);
int RwRotateCTM(RwReal ax, RwReal ay, RwReal az, RwReal degrees);
int RwScaleCTM(RwReal x, RwReal y, RwReal z);
int RwIdentityCTM();
// The model becomes a child clump of the clump being built, with the
// current building frame as its joint (after any joint the model had); a
// model that already has a parent or a scene is refused (rwBADSTATE).
int RwIncludeGeometry(RwClump model);

// ---- picking ---------------------------------------------------------------
struct RwPickRecord {
    std::int32_t kind = 0;  // 0 nothing, 1 a clump was hit
    RwClump clump = 0;
    RwPolygon polygon = 0;
    std::int32_t vertex = 0;  // nearest vertex of the polygon to the hit, from 1
    RwV3d point;              // the hit in world coordinates
    RwReal distance = 0;      // from the camera along the ray
};
// Casts the ray through viewport point (x / width, y / height) of the
// camera as it is placed now; needs no picture.
int RwPickScene(RwScene scene, int x, int y, RwCamera camera, RwPickRecord* record);
