/*
 * Moves a mill model's settings into a working copy and back, and keeps dependent values in step
 * while they are edited. From reads the model, the Select methods and SetShift change the copy,
 * and ApplyTo writes it back and ends by serializing the model's settings. Until ApplyTo runs,
 * edits touch only the copy.
 */
#include "control/verify/machine3d/machine_setup.h"

#include <algorithm>
#include <cmath>

namespace machine3d {

int material_colour(int material) {
    // The last index has no entry and gives -1, which SelectMaterial takes as the sign to use
    // ownColor. Red is the low byte, so 16711680 (0xFF0000) is pure blue.
    static constexpr int kColours[kMaterials - 1] = {12632256, 8421504, 16711680, 6345465};
    return material >= 0 && material < kMaterials - 1 ? kColours[material] : -1;
}

FixtureSpec FixtureSpec::Of(const MachineSetup& s) {
    FixtureSpec f;
    f.axes = s.axes;
    f.viseType = s.viseType;
    f.chuckType = s.chuckType;
    f.x = s.viseX, f.y = s.viseY, f.z = s.viseZ, f.angle = s.viseAngle, f.stockOffset = s.stockOffset;
    f.stock = s.stock;
    f.spacer = s.spacer;
    f.clamps = s.clamps;
    return f;
}

int clamp_of_tags(const std::vector<int>& tags, int places) {
    // With 4 places, tag 3 gives 2 and tag 202 gives 1; a tag outside both ranges, such as 200, is
    // passed over and the next one tried.
    for (int tag : tags) {
        if (tag >= 1 && tag <= places) return tag - 1;
        if (tag >= 201 && tag <= 200 + places) return tag - 201;
    }
    return -1;
}

MachineSetup MachineSetup::From(const CVirtualMill& model, int modelIndex) {
    MachineSetup s;
    s.modelIndex = modelIndex;
    s.axes = model.AxisCount();
    s.stock = model.stockSize;
    s.spacer = model.spacerSize;
    s.verify3D = model.verify3D;
    s.threshold = model.stockPolygon;
    // ownColor keeps the colour read here, so a fixed material chosen in between does not lose it.
    s.stockColor = s.ownColor = model.stockColor;
    s.material = std::clamp(model.stockMaterial, 0, kMaterials - 1);
    s.viseType = model.viseType;
    s.chuckType = model.chuckType;
    s.viseX = model.viseX;
    s.viseY = model.viseY;
    s.viseZ = model.viseZ;
    s.viseAngle = model.viseAngle;
    s.stockOffset = model.stockOffset;
    s.viseOutput = model.viseOutput;
    s.viseNC = model.viseNC;
    s.clamps = model.clamps;
    s.changerPresent = model.ChangerPresent();
    s.changerKind = model.changerKind;
    s.atcX = model.atcX;
    s.atcY = model.atcY;
    s.atcZ = model.atcZ;
    model.GetStockLimits(s.stockMax, s.spacerMax, -1, false);
    return s;
}

void MachineSetup::ApplyTo(CVirtualMill& model) const {
    model.stockSize = stock;
    model.spacerSize = spacer;
    model.verify3D = verify3D;
    model.stockPolygon = threshold;
    model.stockColor = stockColor;
    model.stockMaterial = material;
    model.viseType = viseType;
    model.chuckType = chuckType;
    model.viseX = viseX;
    model.viseY = viseY;
    model.viseZ = viseZ;
    model.viseAngle = viseAngle;
    model.stockOffset = stockOffset;
    model.viseOutput = viseOutput;
    model.viseNC = viseNC;
    model.clamps = clamps;
    model.SetChangerPresent(changerPresent);
    model.changerKind = changerKind;
    model.atcX = atcX;
    model.atcY = atcY;
    model.atcZ = atcZ;
    model.SerializeSettings(true);
}

bool MachineSetup::StockValid() const {
    // Written as a negated comparison so that NaN fails too, not only zero and negative sizes.
    if (!(stock[0] > 0) || !(stock[1] > 0)) return false;
    return axes >= 4 || stock[2] > 0;
}

void MachineSetup::SelectMaterial(int index) {
    material = std::clamp(index, 0, kMaterials - 1);
    const int fixed = material_colour(material);
    stockColor = fixed >= 0 ? fixed : ownColor;
}

void MachineSetup::SelectVise(const CVirtualMachine& model, int type) {
    if (axes >= 4) {
        chuckType = type;
        // The height limit, the vise type and the angle stay as they were.
        stockMax[0] = stockMax[1] = 20;
        return;
    }
    viseType = type;
    model.GetStockLimits(stockMax, spacerMax, type, false);
    // AngleChoices reads viseType, so the new type has to be stored first. An angle of 90 survives
    // a change to type 1 but becomes 0 for type 2, while type 0 keeps even 37.5.
    const std::vector<std::string> angles = AngleChoices();
    if (std::find(angles.begin(), angles.end(), std::to_string(static_cast<int>(viseAngle))) == angles.end() ||
        viseAngle != std::floor(viseAngle)) {
        if (type != 0) viseAngle = 0;
    }
}

std::vector<std::string> MachineSetup::AngleChoices() const {
    if (axes < 4 && (viseType == 0 || viseType == 1)) return {"0", "90", "180", "270"};
    return {"0", "180"};
}

int MachineSetup::AngleChoice() const {
    const std::vector<std::string> angles = AngleChoices();
    // Without the whole-number test, 90.5 would be cut to 90 and shown as that choice.
    if (viseAngle == std::floor(viseAngle))
        for (std::size_t i = 0; i < angles.size(); ++i)
            if (angles[i] == std::to_string(static_cast<int>(viseAngle))) return static_cast<int>(i);
    return 0;
}

ClampPlace* MachineSetup::SelectedClamp() {
    if (selectedClamp < 0 || selectedClamp >= static_cast<int>(clamps.size())) return nullptr;
    return &clamps[static_cast<std::size_t>(selectedClamp)];
}

double MachineSetup::ShiftRange() const {
    if (selectedClamp < 0 || selectedClamp >= static_cast<int>(clamps.size())) return 0;
    const ClampPlace& c = clamps[static_cast<std::size_t>(selectedClamp)];
    // Limits of 0.5 and 2 give a range of 1.5; reversed limits count as 0, which keeps the bounds
    // of the clamp in SetShift in order.
    return std::max(0.0, c.shiftMax - c.shiftMin);
}

void MachineSetup::SetShift(double shift) {
    if (ClampPlace* c = SelectedClamp()) c->shift = std::clamp(shift, 0.0, ShiftRange());
}

}  // namespace machine3d
