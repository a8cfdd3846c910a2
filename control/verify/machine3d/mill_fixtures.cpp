// The mill models' fixtures (vise, chuck, fourth axis, step clamps), the
// stock blocks in the vise, the tool changer with its holders, the drawbar
// and the spindle handle, built in the scene through the rendering library.
#include <cmath>
#include <cstdio>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/verify/machine3d/scene_tags.h"
#include "control/verify/machine3d/virtual_mill.h"

namespace machine3d {

namespace {

// Height in metres of a holder hung on the spindle. BuildChanger and MoveHolderToSpindle share it,
// so a holder sits at the same place whichever of them put it there.
constexpr float kHolderDrop = -0.045f;
// The most stations a changer model carries (the platter's twelve and more).
constexpr int kModelStations = 24;

// Replaces the clump's whole transform, so repeated calls do not add up. The turn about y is
// applied before the shift, which keeps x, y and z in the parent's axes.
void fixture_move_to(RwClump clump, float x, float y, float z, float turnY = 0) {
    RwMatrix m = RwScratchMatrix();
    RwIdentityMatrix(m);
    if (turnY != 0) RwRotateMatrix(m, 0, 1, 0, turnY, rwREPLACE);
    RwTranslateMatrix(m, x, y, z, turnY != 0 ? rwPOSTCONCAT : rwREPLACE);
    RwTransformClump(clump, m, rwREPLACE);
}

// Works on the joint matrix, apart from the transform fixture_move_to sets, so turning a part does
// not lose its place. The angle is the full one from rest and not a step, and `along` shifts in x
// after the turn.
void fixture_turn_joint(RwClump clump, float ax, float ay, float az, float degrees, float along = 0) {
    RwMatrix m = RwScratchMatrix();
    RwIdentityMatrix(m);
    RwRotateMatrix(m, ax, ay, az, degrees, rwREPLACE);
    if (along != 0) RwTranslateMatrix(m, along, 0, 0, rwPOSTCONCAT);
    RwTransformClumpJoint(clump, m, rwREPLACE);
}

// A shape of the resource folder hung on `parent` at a place; nothing when
// the file is missing.
RwClump fixture_hang_shape(RwClump parent, const char* file, float x, float y, float z, int tag = 0) {
    const RwClump shape = RwReadShape(file);
    if (!shape) return 0;
    // Tag 0 leaves the shape with the tag it was read with.
    if (tag) RwSetClumpTag(shape, tag);
    RwAddChildToClump(parent, shape);
    fixture_move_to(shape, x, y, z);
    return shape;
}

// A single vertex and no polygon draw nothing: the group is a node that carries a tag, a transform
// and its children.
RwClump fixture_group(int tag) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetTag(tag);
    return RwClumpEnd();
}

// Starts from the identity, so each block is placed from the clump's origin and not from the block
// before it. The clump must already be open.
void fixture_grey_block(float w, float h, float d, float x, float y, float z, float grey) {
    RwIdentityCTM();
    RwSetColor(grey, grey, grey);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwTranslateCTM(x, y, z);
    RwBlock(w, h, d);
}

// Searches afresh after each destruction, because the tree has changed. The root is not destroyed
// here: when the search returns it, the loop has to stop or it would find the same clump for ever.
void fixture_destroy_tagged(RwClump root, int tag) {
    while (const RwClump c = root ? RwFindTaggedClump(root, tag) : 0) {
        if (c == root) return;
        RwDestroyClump(c);
    }
}

// The fixture's footprint offset from the vise place at its angle.
void footprint(int viseType, double angle, float& dx, float& dz) {
    dx = dz = 0;
    if (viseType != 1) return;
    // The cases are chosen by whole degrees, so 90.5 counts as 90. Other angles blend the two
    // offsets by cosine and sine: 45 gives dx = 0.707 * (0.0365 + 0.095), about 0.093.
    const int a = static_cast<int>(angle) % 360;
    if (a == 0 || a == 180) {
        dx = 0.0365f;
        dz = 0.0315f;
    } else if (a == 90 || a == 270) {
        dx = dz = 0.095f;
    } else {
        const double r = angle * 0.017453289;
        dx = static_cast<float>(0.0365 * std::cos(r) + 0.095 * std::sin(r));
        dz = static_cast<float>(0.0315 * std::cos(r) + 0.095 * std::sin(r));
    }
}

// The stock's base above the table's top, by vise type (metres): the jaws'
// floor of each vise model.
float jaw_floor(int viseType) {
    switch (viseType) {
    case 1: return 0.035f;
    case 2: return 0.043f;
    case 3: return 0.0225f;
    default: return 0;
    }
}

}  // namespace

// Either part may be absent. The stock stands on the spacer, so it is raised by spacerHeight,
// which MakeStock sets to 0 for a bar.
void StockParts::Place() const {
    auto at = [](RwClump c, float x, float y, float z) {
        RwMatrix m = RwScratchMatrix();
        RwIdentityMatrix(m);
        RwTranslateMatrix(m, x, y, z, rwREPLACE);
        RwTransformClump(c, m, rwREPLACE);
    };
    if (spacer) at(spacer, x, y, z);
    if (stock) at(stock, x, y + spacerHeight, z);
}

// Takes the same fields from the model's live settings that FixtureSpec::Of takes from a working
// copy.
FixtureSpec CVirtualMill::Fixture() const {
    FixtureSpec f;
    f.axes = axes_;
    f.viseType = viseType;
    f.chuckType = chuckType;
    f.x = viseX, f.y = viseY, f.z = viseZ, f.angle = viseAngle, f.stockOffset = stockOffset;
    f.stock = stockSize;
    f.spacer = spacerSize;
    f.clamps = clamps;
    return f;
}

// Builds nothing here; BuildFixtures then still removes the old fixture but hangs no new one on
// the table.
RwClump CVirtualMill::MakeFixture(const FixtureSpec&) { return 0; }

RwClump build_model_fixture(const FixtureSpec& f, float tableTop) {
    // Everything hangs under one group tagged kFixture, so BuildFixtures can find and destroy the
    // whole fixture with a single search.
    const RwClump group = fixture_group(tags::kFixture);
    if (f.axes >= 4) {
        if (const RwClump axis = fixture_hang_shape(group, "PellionAx4.rwx", 0, 0, 0); axis && f.chuckType == 1)
            if (const RwClump part = RwFindTaggedClump(axis, 5))
                fixture_hang_shape(part, "FullSizeChuck.rwx", 0.008f, 0, 0);
    } else if (f.viseType == 0) {
        for (std::size_t i = 0; i < f.clamps.size(); ++i) {
            const ClampPlace& c = f.clamps[i];
            if (!c.inUse) continue;
            // The tag comes from the index in f.clamps, counting unused places too, so
            // clamp_of_tags leads back to the same entry: index 2 gets tag 203, which maps to 2
            // again.
            const RwClump place = fixture_group(tags::kFirstClamp + static_cast<int>(i));
            RwAddChildToClump(group, place);
            // Settings are in inches and their z runs against the scene's, so a c.z of 2 becomes
            // -0.0508 m.
            fixture_move_to(place, inch_to_metre(c.x), 0, -inch_to_metre(c.z), static_cast<float>(c.angle));
            char name[32];
            // The files count from 1 and the settings from 0: block 0 loads StepBlock1.rwx.
            std::snprintf(name, sizeof name, "StepBlock%d.rwx", c.block + 1);
            fixture_hang_shape(place, name, 0, 0, 0);
            std::snprintf(name, sizeof name, "StepClamp%d.rwx", c.clamp + 1);
            // Clamp and nut take the same shift along the place's x, which has already been turned
            // by c.angle; the step block stays where it is.
            fixture_hang_shape(place, name, inch_to_metre(c.shift), 0, 0);
            fixture_hang_shape(place, "ClampingNut.rwx", inch_to_metre(c.shift), 0, 0);
        }
    } else {
        static const char* const kVises[] = {nullptr, "ManualVise.rwx", "PneuVise.rwx", "PneuViseSingle.rwx"};
        // A type above 3 has no model and leaves the group empty. Type 0 went to the step clamps
        // above, so the null entry is not read.
        if (f.viseType <= 3)
            if (const RwClump vise = fixture_hang_shape(group, kVises[f.viseType], 0, 0, 0); vise && f.viseType == 2) {
                if (const RwClump jaw = RwFindTaggedClump(vise, 201)) fixture_move_to(jaw, -0.125f, 0, 0);
                if (const RwClump jaw = RwFindTaggedClump(vise, 202)) fixture_move_to(jaw, 0, 0, 0.08f);
            }
    }
    float dx = 0, dz = 0;
    footprint(f.viseType, f.angle, dx, dz);
    // The fourth axis leaves the footprint out, since it was worked out from viseType, which may
    // still hold 1 while a chuck is in use.
    fixture_move_to(group, inch_to_metre(f.x) + (f.axes >= 4 ? 0 : dx), tableTop,
                    -inch_to_metre(f.z) + (f.axes >= 4 ? 0 : dz), static_cast<float>(f.angle));
    return group;
}

// Builds the parts and works out their place, but does not move them or hang them in the scene;
// StockParts::Place applies the place.
StockParts CVirtualMill::MakeStock(const FixtureSpec& f, int colour, bool cuttable) const {
    StockParts parts;
    const float l = inch_to_metre(f.stock[0]), w = inch_to_metre(f.stock[1]), h = inch_to_metre(f.stock[2]);
    parts.spacerHeight = inch_to_metre(f.spacer[2]);
    // Red is the low byte, so a colour of 255 gives 1, 0, 0.
    float rgb[3] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((colour >> 16) & 0xFF) / 255.0f};
    RwModelBegin();
    if (f.axes >= 4) {
        // The bar in the chuck, along the fourth axis (x).
        RwClumpBegin();
        RwSetColor(rgb[0], rgb[1], rgb[2]);
        RwSetSurface(0.6f, 0.3f, 0.2f);
        // A cylinder is made along y, and the turn about z lays it along x. The width serves as
        // the diameter and the height is not used, which is why StockValid does not ask for one
        // with four axes.
        RwRotateCTM(0, 0, 1, 90);
        RwCylinder(l, w / 2, w / 2, 32);
        RwSetTag(tags::kStock);
        parts.stock = RwClumpEnd();
        // Clears the height set above, or Place would lift the bar by a spacer that is not built.
        parts.spacerHeight = 0;
    } else {
        // Both builders take length, height, width in that order. The cell size comes from the
        // model's stockPolygon, as the spec carries none.
        parts.stock = cuttable ? build_grid_stock(l, h, w, stock_grid(f.stock[0], f.stock[1], stockPolygon), rgb)
                               : build_stock_block(l, h, w, rgb, tags::kStock);
        const float spacerColour[3] = {0.85f, 0.85f, 0.7f};
        // The spacer exists only with a height above 0; a length or width that is not positive
        // takes the stock's.
        if (parts.spacerHeight > 0)
            parts.spacer = build_stock_block(
                inch_to_metre(f.spacer[0] > 0 ? f.spacer[0] : f.stock[0]), parts.spacerHeight,
                inch_to_metre(f.spacer[1] > 0 ? f.spacer[1] : f.stock[1]), spacerColour, tags::kSpacer);
    }
    RwModelEnd();
    parts.x = inch_to_metre(f.x);
    parts.z = -inch_to_metre(f.z);
    // Half the thickness leads from the table's middle to its top. With a thickness of 1, no
    // offset and vise type 2, y is 0.0127 + 0.043 = 0.0557 m. For four axes a fixed 0.05 m
    // replaces the jaw floor.
    parts.y = inch_to_metre(table_.thickness / 2 + f.stockOffset) + (f.axes >= 4 ? 0.05f : jaw_floor(f.viseType));
    return parts;
}

// The old fixture goes before the new one is hung, so rebuilding does not pile them up. Without a
// table part none is built, and the result is 1 all the same.
int CVirtualMill::BuildFixtures() {
    sink_.RunOnUiThread([this] {
        if (!machineClump_) return;
        fixture_destroy_tagged(machineClump_, tags::kFixture);
        const RwClump table = RwFindTaggedClump(machineClump_, tags::kTable);
        if (!table) return;
        if (const RwClump fixture = MakeFixture(Fixture())) RwAddChildToClump(table, fixture);
    });
    return 1;
}

// Gives 0 for an unknown kind or a missing file, and BuildChanger then adds no changer. Only kind
// 1 uses x, y and z.
RwClump CVirtualMill::MakeChangerModel(int kind, double x, double y, double z) {
    RwClump changer = 0;
    if (kind == 1) {
        changer = RwReadShape("PellionAtc.rwx");
        if (!changer) return 0;
        // The z correction depends on the table's width: a width of 7 changes nothing, while 6
        // takes 0.5 inch off z before the sign is turned.
        fixture_move_to(changer, inch_to_metre(x + table_.length / 2) - 0.0381f,
                        inch_to_metre(y + table_.thickness / 2), -inch_to_metre(z - (7.0 - table_.width) / 2));
    } else if (kind == 2) {
        changer = RwReadShape("ATC-IS12.rwx");
        if (!changer) return 0;
        RwModelBegin();
        RwClumpBegin();
        fixture_grey_block(0.04f, 0.01f, 0.04f, 0, 0, 0, 0.5f);
        fixture_grey_block(0.04f, 0.008f, 0.05f, 0, 0.01f, 0, 0.7f);
        RwIdentityCTM();
        RwSetColor(0.4f, 0.4f, 0.4f);
        RwCylinder(0.03f, 0.006f, 0.006f, 16);
        RwSetTag(tags::kActuator);
        const RwClump actuator = RwClumpEnd();
        RwModelEnd();
        RwAddChildToClump(changer, actuator);
        // The term of 2.4 inches less platterOffset_.x is also the platter's slide in MoveChanger,
        // so the two have to be changed together.
        fixture_move_to(actuator, 0.0462f, inch_to_metre(2.4) - platterOffset_.x + 0.432f, -0.1557f);
    } else {
        return 0;
    }
    // BuildChanger removes the changer by this tag. kPlatter is the same number, 300, so a search
    // for the platter matches this clump as well.
    RwSetClumpTag(changer, tags::kChanger);
    // A holder under each station, where the station's tool hangs.
    for (int s = 0; s < kModelStations; ++s) {
        // A changer with fewer stations lacks the higher tags and those are skipped. The 24
        // station tags run from 311 to 334 and stay below kActuator's 361.
        const RwClump station = RwFindTaggedClump(changer, tags::kStation + s);
        if (!station) continue;
        RwSetClumpState(station, 1);
        fixture_hang_shape(station, "PellionSpindle.rwx", 0, 0, 0, tags::kHolder + s);
    }
    return changer;
}

// Removes the old drawbar and changer, builds those that fit the present settings, and then resets
// the spindle's holder. The tool table and the changer's position are brought up to date last,
// since they concern the new parts.
int CVirtualMill::BuildChanger() {
    sink_.RunOnUiThread([this] {
        if (!machineClump_) return;
        const RwClump head = RwFindTaggedClump(machineClump_, tags::kHead);
        if (head) {
            fixture_destroy_tagged(head, tags::kDrawbar);
            if (SceneDrawbarTag()) fixture_destroy_tagged(head, SceneDrawbarTag());
        }
        fixture_destroy_tagged(machineClump_, tags::kChanger);
        if (changerPresent_ && head) {
            RwModelBegin();
            RwClumpBegin();
            RwSetColor(0.2f, 0.2f, 0.2f);
            RwSetSurface(0.6f, 0.3f, 0.2f);
            RwCylinder(0.08f, 0.04f, 0.04f, 32);
            RwSetTag(tags::kDrawbar);
            const RwClump drawbar = RwClumpEnd();
            RwModelEnd();
            RwAddChildToClump(head, drawbar);
            const RwV3d at = DrawbarPlace();
            fixture_move_to(drawbar, at.x, at.y, at.z);
            // Kind 1 hangs on the table and so travels with it; the other kind stays with the
            // machine.
            const RwClump parent = changerKind == 1 ? RwFindTaggedClump(machineClump_, tags::kTable) : machineClump_;
            if (const RwClump changer = MakeChangerModel(changerKind, atcX, atcY, atcZ); changer && parent)
                RwAddChildToClump(parent, changer);
        } else if (head && HasManualDrawbar()) {
            RwModelBegin();
            RwClumpBegin();
            fixture_grey_block(0.05f, 0.028f, 0.074f, 0, 0, 0, 0.4f);
            fixture_grey_block(0.05f, 0.016f, 0.032f, 0, 0.022f, 0, 0.5f);
            fixture_grey_block(0.05f, 0.012f, 0.074f, 0, 0.036f, 0, 0.6f);
            RwIdentityCTM();
            RwSetColor(0.25f, 0.25f, 0.25f);
            RwTranslateCTM(0, 0.042f, 0);
            RwCylinder(0.02f, 0.02f, 0.02f, 16);
            // The transform is not reset between these shapes, so the shifts add up: the rod
            // starts at 0.062 and the ball sits at 0.147.
            RwTranslateCTM(0, 0.02f, 0);
            RwCylinder(0.085f, 0.004f, 0.004f, 8);
            RwTranslateCTM(0, 0.085f, 0);
            RwSphere(0.009f, 2);
            RwSetTag(tags::kDrawbar);
            const RwClump block = RwClumpEnd();
            RwModelEnd();
            RwAddChildToClump(head, block);
            const RwV3d at = ManualDrawbarPlace();
            fixture_move_to(block, at.x, at.y, at.z);
        }
        // The spindle loses the holders it held; without a changer it has
        // its own, with one it takes the holder of the station at it.
        if (const RwClump spindle = RwFindTaggedClump(machineClump_, tags::kSpindle)) {
            // A holder that was moved into the spindle is no longer a child of the changer, so
            // destroying the changer did not remove it.
            for (int s = 0; s < kModelStations; ++s) fixture_destroy_tagged(spindle, tags::kHolder + s);
            if (!changerPresent_) fixture_hang_shape(spindle, "PellionSpindle.rwx", 0, kHolderDrop, 0, tags::kHolder);
        }
        spindleStation_ = -2;  // no holder in the spindle: the station is shown anew
    });
    ResetToolTable();
    if (changerPresent_) UpdateAtcStation();
    // With `what` 0 the platter's state is read from the output instead of the second argument, so
    // a new kind 2 changer starts in the present position.
    if (changerPresent_) MoveChanger(0, 0);
    return 1;
}

// Looks where spindleStation_ says the holder is: under the spindle for that station, under the
// changer's station part for the others. Without a changer only station 0 has a holder, the
// spindle's own.
RwClump CVirtualMill::StationHolder(int station) const {
    if (!machineClump_ || station < 0 || station >= kModelStations) return 0;
    const int tag = tags::kHolder + station;
    if (!changerPresent_ || station == spindleStation_) {
        const RwClump spindle = RwFindTaggedClump(machineClump_, tags::kSpindle);
        return spindle && (changerPresent_ || station == 0) ? RwFindTaggedClump(spindle, tag) : 0;
    }
    const RwClump part = RwFindTaggedClump(machineClump_, tags::kStation + station);
    return part ? RwFindTaggedClump(part, tag) : 0;
}

void CVirtualMill::MoveHolderToSpindle(int station) {
    const RwClump spindle = machineClump_ && changerPresent_ ? RwFindTaggedClump(machineClump_, tags::kSpindle) : 0;
    // With no scene, changer or spindle part there is nothing to move, but the station is still
    // recorded.
    if (!spindle) {
        spindleStation_ = station;
        return;
    }
    // The search must come while spindleStation_ still names the held station, because that makes
    // StationHolder look under the spindle. The holder returns to the zero place it was first hung
    // at.
    if (const RwClump holder = StationHolder(spindleStation_)) {
        if (const RwClump part = RwFindTaggedClump(machineClump_, tags::kStation + spindleStation_)) {
            RwAddChildToClump(part, holder);
            fixture_move_to(holder, 0, 0, 0);
        }
    }
    // -2 matches no station, so StationHolder now searches the changer. This also works when the
    // same station is asked for again, since its holder has just been put back there.
    spindleStation_ = -2;
    if (const RwClump holder = StationHolder(station)) {
        RwAddChildToClump(spindle, holder);
        fixture_move_to(holder, 0, kHolderDrop, 0);
    }
    spindleStation_ = station;
}

// Walks up through the parents, so the spindle itself counts as well as parts at any depth below
// it. A null clump gives false.
bool CVirtualMill::InSpindle(RwClump clump) const {
    const RwClump spindle = machineClump_ && clump ? RwFindTaggedClump(machineClump_, tags::kSpindle) : 0;
    for (RwClump c = clump; spindle && c; c = RwGetClumpParent(c))
        if (c == spindle) return true;
    return false;
}

// With `what` 1 the platter follows `on`; any other value reads output 112, and without a context
// the last state stays. Only kind 2 has these moving parts.
void CVirtualMill::MoveChanger(int what, int on) {
    if (changerKind != 2) return;
    sink_.RunOnUiThread([this, what, on] {
        if (!machineClump_) return;
        if (what == 1)
            platterOn_ = on != 0;
        else if (ctx_)
            platterOn_ = ctx_->outputs.Test(112);
        if (const RwClump platter = RwFindTaggedClump(machineClump_, tags::kPlatter))
            fixture_turn_joint(platter, 1, 0, 0, platterOn_ ? -30.0f : 0.0f, inch_to_metre(2.4) - platterOffset_.x);
        // A position of -1 leaves the carousel as it stands. Each position is 30 degrees, twelve
        // to a turn, so position 3 turns it to -90.
        const int position = CarouselPosition();
        if (position != -1)
            if (const RwClump carousel = RwFindTaggedClump(machineClump_, tags::kCarousel))
                fixture_turn_joint(carousel, 1, 0, 0, -30.0f * static_cast<float>(position));
    });
    SendCommand("RENDER");
}

void CVirtualMill::UpdateSpindleHandle() {
    if (HasManualDrawbar())
        sink_.RunOnUiThread([this] {
            const RwClump handle = machineClump_ ? RwFindTaggedClump(machineClump_, tags::kHandle) : 0;
            if (!handle) return;
            // 0 has an angle of its own, -25. Other values start from -45 and add 2.85 degrees a
            // unit, so 100 gives -330.
            const float degrees =
                spindleHandle == 0 ? -25.0f : -(45.0f + static_cast<float>(spindleHandle) * 285.0f / 100.0f);
            fixture_turn_joint(handle, 1, 0, 0, degrees);
        });
    SendCommand("RENDER");
}

}  // namespace machine3d
