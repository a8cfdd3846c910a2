/*
 * Opens and closes cut-away views by switching tagged parts of an object on and off.
 * SimShowObjectCut finds the object, picks the table for its type and lets it fill a CutView with
 * sets of parts; no part is switched until apply runs. A table that misses a part reports false,
 * and the call then returns 0 with the parts' states unchanged.
 */
#include "sim3d/overlays/cutaway.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

// The parts of one row of a cut table: shown with the cut (show != 0) or
// hidden by it.
struct PartSet {
    std::vector<RwClump> parts;
    bool shownByCut;
};

class CutView {
public:
    explicit CutView(RwClump object) : object_(object) {}
    // The parts with these tags below `under` (the object itself for 0).
    bool add(int under, std::initializer_list<int> tags, bool shownByCut) {
        // Tags are looked up below a parent because the same number occurs under several: pressure
        // uses 4 and 8 below 100, 105 and 106.
        const RwClump parent = under ? RwFindTaggedClump(object_, under) : object_;
        if (!parent) return false;
        PartSet set{{}, shownByCut};
        for (int tag : tags) {
            const RwClump part = RwFindTaggedClump(parent, tag);
            if (!part) return false;
            set.parts.push_back(part);
        }
        sets_.push_back(std::move(set));
        return true;
    }
    bool add_children(int of, bool shownByCut) {
        const RwClump parent = RwFindTaggedClump(object_, of);
        if (!parent) return false;
        PartSet set{{}, shownByCut};
        for (int i = 0; i < RwGetClumpNumChildren(parent); ++i) set.parts.push_back(RwGetClumpChild(parent, i));
        sets_.push_back(std::move(set));
        return true;
    }
    void apply(bool show) const {
        for (const PartSet& set : sets_) {
            // A part is on when its flag equals show: parts belonging to the cut are on for show
            // and off for hide, the covering parts the other way round.
            for (RwClump part : set.parts) RwSetClumpState(part, set.shownByCut == show ? rwON : rwOFF);
        }
    }

private:
    RwClump object_;
    std::vector<PartSet> sets_;
};

bool pressure(CutView& v) {
    return v.add(100, {3, 4, 7, 9, 18, 21, 23}, true) && v.add(100, {2, 5, 8, 19, 20, 22, 24}, false) &&
           v.add(105, {4, 8}, true) && v.add(105, {10, 11}, false) &&
           v.add(106, {4, 8, 34, 36, 38, 40, 42, 44}, true) && v.add(106, {10, 11, 33, 35, 37, 39, 41, 43}, false) &&
           v.add(109, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}, true) && v.add(109, {2, 13}, false);
}

bool has_parts(RwClump object, std::initializer_list<int> tags) {
    for (int tag : tags) {
        if (!RwFindTaggedClump(object, tag)) return false;
    }
    return true;
}

bool level_flow(CutView& v, RwClump object) {
    // All tags are checked up front, since the results of the two add calls below are ignored.
    if (!has_parts(object, {1, 2, 3, 4, 5, 6, 7, 8})) return false;
    v.add(0, {2, 4, 6}, true);
    v.add(0, {1, 3, 5, 7}, false);
    return v.add_children(8, false);
}

bool temper(CutView& v, RwClump object, bool show) {
    if (!has_parts(object, {1, 2, 3, 4, 5, 6, 7, 8, 200, 201, 300, 301, 302, 303, 400, 500, 501, 502})) return false;
    v.add(0, {201, 302, 502}, false);
    v.add(0, {301, 501}, true);
    v.add(0, {1, 3, 5, 7, 8}, false);
    v.add_children(400, false);
    v.add(0, {2, 4, 6}, true);
    // The cut halves part 303 along z.
    const RwMatrix m = RwScratchMatrix();
    // Starting from identity matters for hiding: with no scale applied, rwREPLACE clears the
    // joint's earlier cut. With the cut, z = 0.1 becomes 0.1 * 0.5 - 0.0125 = 0.0375.
    RwIdentityMatrix(m);
    if (show) {
        RwScaleMatrix(m, 1, 1, 0.5f, rwREPLACE);
        RwTranslateMatrix(m, 0, 0, -0.0125f, rwPOSTCONCAT);
    }
    RwTransformClumpJoint(RwFindTaggedClump(object, 303), m, rwREPLACE);
    return true;
}

bool vdr(CutView& v) { return v.add(0, {7, 8, 9}, false) && v.add(0, {71, 81, 91}, true); }

}  // namespace

short SimShowObjectCut(int intId, int, int show) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const RwClump object = FindObjectByIntID(*context, intId);
    const koObjectData* record = ObjectRecord(object);
    if (!record) return 0;
    // strnlen keeps the copy inside the field when the type fills it without a terminator.
    const std::string type(record->type, strnlen(record->type, sizeof record->type));
    CutView view(object);
    bool handled = false;
    if (type == "PRESSURE") handled = pressure(view);
    if (type == "LEVELFLOW") handled = level_flow(view, object);
    if (type == "TEMPER") handled = temper(view, object, show != 0);
    if (type == "1000VDR") handled = vdr(view);
    if (!handled) return 0;
    view.apply(show != 0);
    scene_views().render_all(*context);
    return 1;
}

// Here -1 says that the word belongs to someone else, while 0 says that it was recognised but no
// cut view could be switched.
int HandleCutWord(SimWindowContext&, const CommandArgs& c) {
    if (c.word != "SHOWOBJECTCUT") return -1;
    return SimShowObjectCut(c.n, c.a[0], c.a[1]);
}

}  // namespace ko3d
