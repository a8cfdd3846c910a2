#pragma once
// CVirtualMill and the three mill models of the 3D window: tool models and
// the tool data the control's cutting reads, the vise and stock settings,
// the stock (a plain block or a cuttable grid), impacts, and per model the
// table, the changer and the input/output mapping.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "control/verify/machine3d/stock_grid.h"
#include "control/verify/machine3d/virtual_machine.h"

namespace machine3d {

struct ClampPlace {
    int inUse = 0, clamp = 0, block = 0, closed = 0;
    double angle = 0, shift = 0, shiftMin = 0, shiftMax = 1;
    double x = 0, y = 0, z = 0;
};

struct MachineSetup;

// What the fixture builder needs: the axis count, the vise or chuck and its
// place, the stock and spacer (inches, degrees) and the step clamps.
struct FixtureSpec {
    int axes = 3, viseType = 0, chuckType = 0;
    double x = 0, y = 0, z = 0, angle = 0, stockOffset = 0;
    std::array<double, 3> stock{}, spacer{};
    std::vector<ClampPlace> clamps;
    static FixtureSpec Of(const MachineSetup& setup);
};

// The stock and its spacer, built but not yet hung anywhere; Place() puts
// them at their place once they hang on the table.
struct StockParts {
    RwClump stock = 0, spacer = 0;
    float x = 0, y = 0, z = 0, spacerHeight = 0;
    void Place() const;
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
    int BuildFixtures() override;
    int BuildChanger() override;
    void MoveChanger(int what, int on) override;
    void UpdateSpindleHandle() override;

    // slot 26: the fixture of `spec` (tag 200), not yet hung anywhere; 0
    // for a model without fixtures or when its files are missing.
    virtual RwClump MakeFixture(const FixtureSpec& spec);
    // slot 6: the changer model of `kind` at ATCX, ATCY, ATCZ (tag 300)
    // with a tool holder under each station.
    virtual RwClump MakeChangerModel(int kind, double x, double y, double z);
    // The stock and spacer blocks of `spec` in `colour`; a grid when
    // `cuttable`.
    StockParts MakeStock(const FixtureSpec& spec, int colour, bool cuttable) const;
    FixtureSpec Fixture() const;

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
    // The holder of a station: under its station part of the changer, or in
    // the spindle while that station is there; without a changer station 0's
    // is the spindle's own. 0 when the scene has none.
    RwClump StationHolder(int station) const;
    // The holder in the spindle goes back to its station and the holder of
    // `station` (none for a number no station has) comes into the spindle.
    void MoveHolderToSpindle(int station);
    bool InSpindle(RwClump clump) const;
    // Parts of the spindle: 31..33 and 71..78 on the Orvalo and the Pellion, 23 on the VDR.
    virtual bool IsGuardTag(int tag) const { return (tag >= 31 && tag <= 33) || (tag >= 71 && tag <= 78); }
    // Where the model hangs its drawbar on the head (metres), and whether a
    // machine without a changer gets the manual drawbar block.
    virtual RwV3d DrawbarPlace() const { return {0, 0.064f, 0.198f}; }
    virtual RwV3d ManualDrawbarPlace() const { return {0, 0.078f, 0.198f}; }
    virtual bool HasManualDrawbar() const { return true; }
    // A drawbar part the model's own scene file brings on the head; it goes
    // with the built one (0: none).
    virtual int SceneDrawbarTag() const { return 0; }
    // The part whose polygons Initialize sets to mode 0 (0: none).
    virtual int SolidPartTag() const { return 32; }

    ModelTable table_;
    RwClump stock_ = 0, spacer_ = 0;
    int stockVertices_ = 0;
    int spindleStation_ = -1;  // the station whose holder is in the spindle; below 0 none
    // The last built cuttable stock: rebuilt only when these change.
    float lastLength_ = 0, lastHeight_ = 0, lastWidth_ = 0, lastCell_ = 0;
    RwV3d platterOffset_{0, 0, 0};
    bool platterOn_ = false;
};

class CVirtualPellion : public CVirtualMill {
public:
    CVirtualPellion(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink);
    RwClump MakeFixture(const FixtureSpec& spec) override;
};

class CVirtualVDR : public CVirtualMill {
public:
    CVirtualVDR(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink);
    RwClump MakeFixture(const FixtureSpec& spec) override;

protected:
    bool IsGuardTag(int tag) const override { return tag == 23; }
    RwV3d DrawbarPlace() const override { return {0, 0.0667f, 0.1872f}; }
    RwV3d ManualDrawbarPlace() const override { return {0, 0.0807f, 0.187f}; }
    int SceneDrawbarTag() const override { return 78; }
    int SolidPartTag() const override { return 23; }
};

class CVirtualOrvalo : public CVirtualMill {
public:
    CVirtualOrvalo(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink);
    RwClump MakeFixture(const FixtureSpec& spec) override;
    void SaveIoMap() override;
    void ClearIoImages() override;
    void ToggleInput(int n) override;
    void ToggleEmergencyInput() override { ToggleInput(131); }

protected:
    void SendOutputs(const BitSet512& outputs) override;
    bool AbortsRun(int input) const override { return input == 0; }
    bool HasManualDrawbar() const override { return false; }
    int SolidPartTag() const override { return 0; }
};

// The stock shapes: a cuttable grid (its top face in cells, four bottom
// corners and walls) and a plain block, each with its origin at the centre
// of its base.
RwClump build_grid_stock(float l, float h, float w, const StockGrid& g, const float rgb[3]);
RwClump build_stock_block(float l, float h, float w, const float rgb[3], int tag);
// The fixture the three models share, its base at `tableTop` (metres).
RwClump build_model_fixture(const FixtureSpec& spec, float tableTop);

// The model of a 3D machine model index: 0 and 9 VDR, 5 Pellion, 8 Orvalo;
// null for any other.
std::unique_ptr<CVirtualMill> create_virtual_machine(int modelIndex, ControlContext* ctx, Machine3DConfig config,
                                                     Machine3DSink& sink);

}  // namespace machine3d
