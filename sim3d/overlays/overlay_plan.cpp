/*
 * Builds the list of lines and texts to paint over one view by projecting world points through
 * that view's camera. PlanViewOverlays runs four planners that append to one vector, so the order
 * of the calls is the order of the items. Each planner returns early when its switch is off or its
 * clump is missing. They share world_vertex and FirstVertexWorld to get world points and
 * ProjectToView to turn them into pixels, and a point that does not project drops the item that
 * needs it. Label texts come from ObjectLabel, called for each clump with a record during a walk
 * over the scene.
 */
#include "sim3d/overlays/overlay_plan.h"

#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/overlays/label_texts.h"

namespace ko3d {
namespace {

// Carries the arguments of plan_labels through the untyped data pointer of the scene walk. It
// lives on that function's stack and is used only while the walk runs.
struct ObjectVisit {
    SimWindowContext* context;
    const CameraView* view;
    std::vector<OverlayItem>* items;
    int mode;
    RwClump top;
};

OverlayItem line_item(float x1, float y1, float x2, float y2, int width, std::uint32_t color) {
    OverlayItem item;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.penWidth = width;
    item.color = color;
    return item;
}

OverlayItem text_item(float x, float y, std::string text, std::uint32_t color, bool opaque, bool centred) {
    OverlayItem item;
    item.kind = OverlayItem::kText;
    item.x1 = x;
    item.y1 = y;
    item.text = std::move(text);
    item.color = color;
    item.opaque = opaque;
    item.centred = centred;
    return item;
}

// Vertices are numbered from 1. If any step fails the result is the zero point, which looks like a
// real position, so callers check the vertex count first.
RwV3d world_vertex(RwClump clump, int n) {
    RwV3d local, world;
    const RwMatrix ltm = RwScratchMatrix();
    if (!RwGetClumpVertex(clump, n, &local) || !RwGetClumpLTM(clump, ltm) || !RwTransformPoint(&local, ltm, &world))
        return RwV3d{};
    return world;
}

void plan_origin(SimWindowContext& context, const CameraView& view, std::vector<OverlayItem>& items) {
    const RwClump marker = context.environment.originMarker;
    if (!view.originFlag || !marker || RwGetClumpNumVertices(marker) < 4) return;
    float x[4], y[4];
    // All four ends must be visible; one that is not drops both axes and their texts.
    for (int i = 0; i < 4; ++i) {
        if (!ProjectToView(view, world_vertex(marker, i + 1), x[i], y[i])) return;
    }
    items.push_back(line_item(x[0], y[0], x[1], y[1], 1, kOverlayRed));
    items.push_back(line_item(x[2], y[2], x[3], y[3], 1, kOverlayRed));
    // The limits are exclusive: an angle of 45 or a distance of 1 or 11 shows the axes without
    // texts.
    if (view.CameraAngle > 45 && view.FixedDistance > 1 && view.FixedDistance < 11) {
        items.push_back(text_item(x[0], y[0], "+x", kOverlayRed, false, false));
        items.push_back(text_item(x[2], y[2], "+y", kOverlayRed, false, false));
    }
}

int visit_object(RwClump clump, void* data) {
    auto& v = *static_cast<ObjectVisit*>(data);
    const auto* record = static_cast<const koObjectData*>(RwGetClumpData(clump));
    // A clump without a record gets no label, but returning 1 keeps the walk going to the clumps
    // below it.
    if (!record) return 1;
    const std::optional<LabelText> label = ObjectLabel(*v.context, clump, *record, v.mode, clump != v.top);
    float x = 0, y = 0;
    if (label && ProjectToView(*v.view, FirstVertexWorld(clump), x, y))
        v.items->push_back(text_item(x, y, label->text, label->color, true, true));
    return 1;
}

int visit_top(RwClump clump, void* data) {
    auto& v = *static_cast<ObjectVisit*>(data);
    // Must be set before the inner walk, because visit_object calls a clump nested when it differs
    // from this top clump.
    v.top = clump;
    RwForAllClumpsInHierarchy(clump, visit_object, data);
    return 1;
}

void plan_labels(SimWindowContext& context, const CameraView& view, std::vector<OverlayItem>& items) {
    if (view.labelMode == 0 || !context.scene) return;
    ObjectVisit visit{&context, &view, &items, view.labelMode, 0};
    RwForAllClumpsInScene(context.scene, visit_top, &visit);
}

void plan_connections(SimWindowContext& context, const CameraView& view, std::vector<OverlayItem>& items) {
    const ConnectionDisplay& display = conveyor_state(context).connections;
    if (!display.shown || !display.centre) return;
    float cx = 0, cy = 0;
    // Every line starts at the centre, so nothing is drawn when the centre is out of view; an item
    // out of view loses only its own line.
    if (!ProjectToView(view, FirstVertexWorld(display.centre), cx, cy)) return;
    for (const ConnectionItem& item : display.items) {
        float x = 0, y = 0;
        if (item.clump && ProjectToView(view, FirstVertexWorld(item.clump), x, y))
            items.push_back(line_item(cx, cy, x, y, 2, static_cast<std::uint32_t>(item.color)));
    }
}

// Joins vertices first..last of the envelope in order (closed: back to the first).
void envelope_run(const std::vector<RwV3d>& v, const CameraView& view, int first, int last, bool closed,
                  std::vector<OverlayItem>& items) {
    // Takes vertex numbers from 1 and shifts them to vector indices. A segment with a hidden end
    // is left out, so a partly visible envelope keeps the rest of its outline.
    auto segment = [&](int a, int b) {
        float x1, y1, x2, y2;
        if (ProjectToView(view, v[static_cast<std::size_t>(a - 1)], x1, y1) &&
            ProjectToView(view, v[static_cast<std::size_t>(b - 1)], x2, y2))
            items.push_back(line_item(x1, y1, x2, y2, 1, kOverlayBlue));
    };
    for (int i = first; i < last; ++i) segment(i, i + 1);
    if (closed) segment(last, first);
}

void plan_envelope(SimWindowContext& context, const CameraView& view, std::vector<OverlayItem>& items) {
    const RwClump envelope = context.envelopeClump;
    const int count = envelope ? RwGetClumpNumVertices(envelope) : 0;
    // The vertex count alone tells the two shapes apart: 51 is the fan, 100 the slot. No envelope
    // counts as 0 and draws nothing.
    if (count != 51 && count != 100) return;
    std::vector<RwV3d> v;
    for (int n = 1; n <= count; ++n) v.push_back(world_vertex(envelope, n));
    if (count == 51) {
        // Vertex 1 is the centre and each arc has 25 vertices, so the arcs give 24 lines each and
        // the two spokes bring the total to 50.
        envelope_run(v, view, 2, 26, false, items);
        envelope_run(v, view, 27, 51, false, items);
        envelope_run(v, view, 1, 2, false, items);
        // The second spoke joins vertices 1 and 26, which are not neighbours, so they are copied
        // into a run of two.
        std::vector<RwV3d> spoke{v[0], v[25]};
        envelope_run(spoke, view, 1, 2, false, items);
        return;
    }
    envelope_run(v, view, 1, 50, true, items);
    envelope_run(v, view, 51, 100, true, items);
}

}  // namespace

RwV3d FirstVertexWorld(RwClump clump) {
    if (RwGetClumpNumVertices(clump) > 0) return world_vertex(clump, 1);
    RwV3d origin;
    RwGetClumpOrigin(clump, &origin);
    return origin;
}

bool ProjectToView(const CameraView& view, const RwV3d& world, float& x, float& y) {
    // Without a camera x and y stay untouched, so they may be read only after a true result.
    return view.camera && RwProjectPoint(view.camera, &world, &x, &y) == 1;
}

std::vector<OverlayItem> PlanViewOverlays(SimWindowContext& context, CameraView& view) {
    std::vector<OverlayItem> items;
    plan_origin(context, view, items);
    plan_labels(context, view, items);
    plan_connections(context, view, items);
    plan_envelope(context, view, items);
    return items;
}

}  // namespace ko3d
