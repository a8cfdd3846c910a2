#pragma once
// CVirtualLathe and CVirtualVDK: the lathe in the 3D machine window. Over
// the shared 3D machine model it builds the work holding (chuck or collet),
// the stock (solid, or sliced for the control's turning), the tool post or
// the turret with the library's tools, places the tailstock, sends the
// lathe's positions, reports impacts and answers the operator's clicks.
// Scene lengths are metres; settings and machine positions are inches.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "control/lathe/vm/lathe_tool_shapes.h"
#include "control/verify/machine3d/virtual_machine.h"

namespace lathe_vm {

using Pair = std::pair<double, double>;

// Tags of the lathe's scene parts.
namespace tag {
inline constexpr int kToolPost = 2, kHolderBase = 4, kSpindleHandle = 20, kInput0 = 22, kInput1 = 65;
inline constexpr int kTailStockCover = 55, kTailStock = 70, kQuill = 76;
inline constexpr int kTurret = 100, kMount = 101, kToolModel = 111, kHolderBlock = 121;
inline constexpr int kWorkHolding = 200, kJaw = 201, kStock = 400, kSlice = 401;
}  // namespace tag

class CVirtualLathe : public machine3d::CVirtualMachine {
public:
    CVirtualLathe(ControlContext* ctx, machine3d::Machine3DConfig config, machine3d::Machine3DSink& sink,
                  std::shared_ptr<const LatheToolShapes> shapes);

    bool Initialize() override;
    int BuildFixtures() final { return BuildWorkHolding(); }
    int BuildChanger() final { return BuildToolHolder(); }
    int PartClicked(int tag, int objectId) final { return OnPartClicked(tag, objectId); }
    int RefreshTool() override;
    RwClump LoadToolModel(int tool) override;
    void OnImpact(const std::string& word, const std::array<std::int32_t, 15>& values) override;
    void SerializeSettings(bool save) override;
    bool SaveWorkpiece(const std::string& file) override;

    virtual int BuildWorkHolding() { return 1; }
    virtual int BuildToolHolder() { return 1; }
    virtual int OnPartClicked(int /*tag*/, int /*objectId*/) { return 0; }
    // The stock's largest length and diameter for work-holding `type` (-1:
    // the current one), from [Stock] "StockDimMax<type>".
    using CVirtualMachine::GetStockLimits;
    virtual void GetStockLimits(double limits[2], int type, bool metres) const;
    virtual void PlaceTailStock(const Pair& /*position*/) {}
    virtual void NudgeTurret(int /*direction*/) {}

    // Moves the axes so that the tool's tip meets the stock's corner.
    void SendToolToOrigin() override;
    bool SpindleHandleAtEnd() const { return handleAtEnd_; }
    ko3d::koObjectData* MachineRecord() const;
    RwClump Part(int tag) const;

    double stockPolygon = 0.02;  // slice width, inches
    int stockMaterial = 3;
    int stockColor = 6345465;
    Pair stockSize{2, 1};  // length, diameter
    std::array<Pair, 8> toolPosSt{};
    Pair toolPostToolPos{0, 0};
    int toolPostPos = 2;
    int toolPostDirect = 0;
    Pair tailStock{0, 0};  // body, quill

protected:
    // A model file of the scene's folder, else of the 3D control's model path.
    RwClump ReadModel(const char* name) const;

    std::shared_ptr<const LatheToolShapes> shapes_;
    bool handleAtEnd_ = true;
};

class CVirtualVDK : public CVirtualLathe {
public:
    CVirtualVDK(ControlContext* ctx, machine3d::Machine3DConfig config, machine3d::Machine3DSink& sink,
                std::shared_ptr<const LatheToolShapes> shapes);

    bool Initialize() override;
    int BuildWorkHolding() override;
    void Render() override;
    int BuildToolHolder() override;
    int UpdateAtcStation() override;
    void ResetToolTable() override;
    int SetStationTool(int station, int tool) override;
    void UpdateSpindleHandle() override;
    int OnPartClicked(int tag, int objectId) override;
    void SendPositions(unsigned changedMask) override;
    void OnImpact(const std::string& word, const std::array<std::int32_t, 15>& values) override;
    void SerializeSettings(bool save) override;
    void PlaceTailStock(const Pair& position) override;
    void NudgeTurret(int direction) override;

    // The CNCSETPOS text of the axes' positions and the spindle override.
    std::string PositionCommand() const;
    int StockSlices() const { return slices_; }

    // Travels of the tailstock's base and quill, inches.
    const double tailBaseTravel = 8.3;
    const double tailQuillTravel = 2.5;

private:
    void BuildStock();
    void PlaceStationTool(int station, int tool);
    int slices_ = 0;
};

// The lathe of a 3D machine model index: 1, 10 and 11; null for any other.
std::unique_ptr<CVirtualLathe> create_virtual_lathe(int modelIndex, ControlContext* ctx,
                                                    machine3d::Machine3DConfig config, machine3d::Machine3DSink& sink,
                                                    std::shared_ptr<const LatheToolShapes> shapes);

}  // namespace lathe_vm
