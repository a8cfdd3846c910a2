/*
 * Keeps the tools and materials in two vectors behind one mutex and hands out copies, so no caller
 * holds a reference into them after the lock is released. Methods ending in Locked expect the
 * caller to hold the mutex, which is not recursive. SetMaterials raises the modified mark itself,
 * while SetTool, AddMaterial and SetToolHeight leave that to the caller through SetModified.
 */
#include "control/tooling/tool_library.h"

#include <algorithm>

#include "platform/files/files.h"

const char* const kDefaultToolMaterial = "High Speed Steel";

int CToolLibrary::ToolCount() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(tools_.size());
}

CTool CToolLibrary::GetTool(int index) const {
    std::lock_guard guard(lock_);
    if (index < 0 || index >= static_cast<int>(tools_.size())) return CTool();
    return tools_[index];
}

// The drawing height is not recomputed here; call UpdateDrawingHeight after storing tools whose
// height or type changed.
bool CToolLibrary::SetTool(int index, const CTool& tool) {
    std::lock_guard guard(lock_);
    if (index < 0 || index >= static_cast<int>(tools_.size())) return false;
    tools_[index] = tool;
    return true;
}

bool CToolLibrary::IsToolDefined(int index) const {
    std::lock_guard guard(lock_);
    // The range test comes first, so an index outside the slots is never used on the vector.
    return index >= 0 && index < static_cast<int>(tools_.size()) && tools_[index].IsDefined();
}

int CToolLibrary::MaterialCount() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(materials_.size());
}

std::optional<ToolMaterial> CToolLibrary::GetMaterial(int index) const {
    std::lock_guard guard(lock_);
    if (index < 0 || index >= static_cast<int>(materials_.size())) return std::nullopt;
    return materials_[index];
}

std::optional<ToolMaterial> CToolLibrary::FindMaterialLocked(const std::string& name) const {
    for (const ToolMaterial& material : materials_)
        if (platform::equals_nocase(material.Name, name)) return material;
    return std::nullopt;
}

std::optional<ToolMaterial> CToolLibrary::FindMaterial(const std::string& name) const {
    std::lock_guard guard(lock_);
    return FindMaterialLocked(name);
}

bool CToolLibrary::AddMaterial(const ToolMaterial& material) {
    std::lock_guard guard(lock_);
    // Searching and appending under one lock keeps two threads from both adding the same name.
    if (FindMaterialLocked(material.Name)) return false;
    materials_.push_back(material);
    return true;
}

void CToolLibrary::SetMaterials(const std::vector<ToolMaterial>& materials) {
    std::lock_guard guard(lock_);
    materials_ = materials;
    modified_ = true;
}

// Returns a set of bits, 0 when there is no problem. An empty material list with one defined tool
// gives both bits, 0x1 | 0x2 = 3.
unsigned CToolLibrary::ValidateMaterials() const {
    std::lock_guard guard(lock_);
    unsigned problems = materials_.empty() ? kNoMaterials : 0u;
    for (const CTool& tool : tools_)
        if (tool.IsDefined() && !FindMaterialLocked(tool.Matl)) problems |= kUndefinedMaterial;
    return problems;
}

bool CToolLibrary::SetToolHeight(int index, double height) {
    std::lock_guard guard(lock_);
    if (index < 1 || index >= static_cast<int>(tools_.size()) || !tools_[index].IsDefined()) return false;
    tools_[index].Height = height;
    // The new height may be the lowest, or may replace what was the lowest, so the drawing height
    // is worked out again over all tools.
    UpdateDrawingHeightLocked();
    return true;
}

double CToolLibrary::UpdateDrawingHeightLocked() {
    // Starts above any real height, so a library without defined tools falls through to the plain
    // shaft height.
    double lowest = 1e9;
    for (const CTool& tool : tools_)
        if (tool.IsDefined()) lowest = std::min(lowest, tool.Height);
    // Tools shorter than the reference have negative heights and lengthen the drawing. With a
    // shaft of 1.0 and a lowest height of -0.5 the result is 1.5; a lowest height of 0.2 leaves it
    // at 1.0.
    drawingHeight_ = lowest < 0 ? shaftHeight_ - lowest : shaftHeight_;
    return drawingHeight_;
}

double CToolLibrary::UpdateDrawingHeight() {
    std::lock_guard guard(lock_);
    return UpdateDrawingHeightLocked();
}

double CToolLibrary::GetDrawingHeight() const {
    std::lock_guard guard(lock_);
    return drawingHeight_;
}

double CToolLibrary::GetShaftHeight() const {
    std::lock_guard guard(lock_);
    return shaftHeight_;
}

bool CToolLibrary::IsModified() const {
    std::lock_guard guard(lock_);
    return modified_;
}

void CToolLibrary::SetModified(bool modified) {
    std::lock_guard guard(lock_);
    modified_ = modified;
}

void CToolLibrary::Assign(const CToolLibrary& other) {
    // Self-assignment has to leave here, because the next line would otherwise lock the same mutex
    // twice.
    if (&other == this) return;
    // Takes both locks with deadlock avoidance, so two threads assigning a pair of libraries to
    // each other in opposite directions cannot block one another.
    std::scoped_lock guard(lock_, other.lock_);
    tools_ = other.tools_;
    materials_ = other.materials_;
    modified_ = other.modified_;
    shaftHeight_ = other.shaftHeight_;
    drawingHeight_ = other.drawingHeight_;
}
