#pragma once
// The working copy Setup Machine edits of a mill model's 3D settings: the
// stock and its limits, the verifier, the material, the vise or chuck with
// its step clamps, and the tool changer's mounting. It knows the rules the
// dialog shows (angle choices, clamp shift ranges, valid stock) and writes
// itself back into the model on OK.

#include <array>
#include <string>
#include <vector>

#include "control/verify/machine3d/virtual_mill.h"

namespace machine3d {

inline constexpr int kMaterials = 5;  // Aluminum, Steel, Blue Wax, Brass, Plastic (own colour)

struct MachineSetup {
    int modelIndex = 5;
    int axes = 3;
    std::array<double, 3> stock{}, spacer{};
    double stockMax[3] = {20, 20, 20}, spacerMax[3] = {20, 20, 20};
    int verify3D = 0;
    double threshold = 0.02;
    int stockColor = 255, material = 4, ownColor = 255;
    int viseType = 0, chuckType = 0;
    double viseX = 0, viseY = 0, viseZ = 0, viseAngle = 0, stockOffset = 0;
    int viseOutput = 0, viseNC = 0;
    std::vector<ClampPlace> clamps;
    int selectedClamp = -1;
    bool changerPresent = false;
    int changerKind = 0;
    double atcX = 0, atcY = 0, atcZ = 0;

    static MachineSetup From(const CVirtualMill& model, int modelIndex);
    // Copies everything into the model and saves its settings.
    void ApplyTo(CVirtualMill& model) const;

    // Length and width above 0, and with three axes the height too.
    bool StockValid() const;
    // The colour of a material: fixed for the metals and the wax, the
    // stored one for "Plastic"; it becomes the stock's colour.
    void SelectMaterial(int index);
    // The vise type and its stock limits (`model` reads them from 3D.CFG);
    // with four axes the chuck type, whose length and width limits are 20.
    void SelectVise(const CVirtualMachine& model, int type);
    // "0", "180", with "90" and "270" for step clamps and the manual vise.
    std::vector<std::string> AngleChoices() const;
    // The stored angle's place in AngleChoices(), else that of "0".
    int AngleChoice() const;
    // The selected clamp's shift range (0 without one); a shift is kept in it.
    double ShiftRange() const;
    void SetShift(double shift);
    ClampPlace* SelectedClamp();
};

// The clamp place (from 0) a click in the preview chose: the first of the
// hit part's tags, from the part up through its parents, that is a clamp
// (1..places) or a clamp marker (201..200 + places); -1 for none.
int clamp_of_tags(const std::vector<int>& tags, int places);

// The fixed material colours (Windows colour values); -1 for the own one.
int material_colour(int material);

}  // namespace machine3d
