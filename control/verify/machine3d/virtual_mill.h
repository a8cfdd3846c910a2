#pragma once
// CVirtualMill and the three mill models of the 3D window: tool models and
// the tool data the control's cutting reads, the vise and stock settings,
// the stock (a plain block or a cuttable grid), impacts, and per model the
// table, the changer and the input/output mapping.

#include <array>
#include <memory>

#include "control/verify/machine3d/stock_grid.h"
#include "control/verify/machine3d/virtual_machine.h"

namespace machine3d {

struct ClampPlace {
    int inUse = 0, clamp = 0, block = 0, closed = 0;
    double angle = 0, shift = 0, shiftMin = 0, shiftMax = 1;
    double x = 0, y = 0, z = 0;
};

struct ModelTable {
    double length, thickness, width;  // inches
    int clampPlaces;
};

class CVirtualMill : public CVirtualMachine {
public:
    CVirtualMill(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink, ModelTable table);

    bool Initialize() override;
    void Render() override;
    int RefreshTool() override;
    RwClump LoadToolModel(int tool) override;
    void ResetToolTable() override;
    int SetStationTool(int station, int tool) override;
    int UpdateAtcStation() override;
    void OnImpact(const std::string& word, const std::array<std::int32_t, 15>& values) override;
    void SerializeSettings(bool save) override;
    int PartClicked(int tag, int objectId) override;

    // The stock clump and the vertex count the machine's record carries.
    RwClump StockClump() const { return stock_; }
    int StockVertexCount() const { return stockVertices_; }
    const ModelTable& Table() const { return table_; }

    double viseX = 0, viseY = 0, viseZ = 0, viseAngle = 0;
    double stockPolygon = 0.02;
    int stockColor = 255, stockMaterial = 4;
    std::array<double, 3> stockSize{3, 2, 1.5}, spacerSize{0, 0, 1};
    std::vector<ClampPlace> clamps;

protected:
    ko3d::koObjectData* MachineRecord() const;
    void BuildStock();
    // Parts of the spindle: 31..33 and 71..78 on the Orvalo and the Pellion, 23 on the VDR.
    virtual bool IsGuardTag(int tag) const { return (tag >= 31 && tag <= 33) || (tag >= 71 && tag <= 78); }

    ModelTable table_;
    RwClump stock_ = 0, spacer_ = 0;
    int stockVertices_ = 0;
    int spindleStation_ = -1;
    // The last built cuttable stock: rebuilt only when these change.
    float lastLength_ = 0, lastHeight_ = 0, lastWidth_ = 0, lastCell_ = 0;
};

class CVirtualPellion : public CVirtualMill {
public:
    CVirtualPellion(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink);
};

class CVirtualVDR : public CVirtualMill {
public:
    CVirtualVDR(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink);

protected:
    bool IsGuardTag(int tag) const override { return tag == 23; }
};

class CVirtualOrvalo : public CVirtualMill {
public:
    CVirtualOrvalo(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink);
    void SaveIoMap() override;
    void ClearIoImages() override;
    void ToggleInput(int n) override;
    void ToggleEmergencyInput() override { ToggleInput(131); }

protected:
    void SendOutputs(const BitSet512& outputs) override;
    bool AbortsRun(int input) const override { return input == 0; }
};

// The model of a 3D machine model index: 0 and 9 VDR, 5 Pellion, 8 Orvalo;
// null for any other.
std::unique_ptr<CVirtualMill> create_virtual_machine(int modelIndex, ControlContext* ctx, Machine3DConfig config,
                                                     Machine3DSink& sink);

}  // namespace machine3d
