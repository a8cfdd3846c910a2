// Reading and writing the tool library's file, "Tools.INI".
#include <algorithm>
#include <cstdio>
#include <new>

#include "control/tooling/tool_library.h"
#include "control/tooling/tool_texts.h"
#include "platform/profile/profile_file.h"

namespace {

// Load and Save both build section names here, so what one writes the other finds. The number is
// padded to at least two digits: "Tool" with 7 gives "Tool07", with 123 "Tool123".
std::string numbered_section(const char* prefix, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d", prefix, number);
    return name;
}

std::vector<ToolMaterial> read_materials(const platform::ProfileFile& file) {
    // A missing or negative count becomes 0, because a negative one cast to size_t would ask
    // reserve for an enormous block.
    const int count = std::max(file.GetInt("ToolMaterials", "ToolMaterialCount", 0), 0);
    std::vector<ToolMaterial> materials;
    materials.reserve(static_cast<std::size_t>(count));
    // Materials are numbered from 1 in the file, tools from 0: the first material is "Material01",
    // the first tool "Tool00".
    for (int i = 1; i <= count; ++i) {
        const std::string section = numbered_section("Material", i);
        ToolMaterial material;
        material.Name = file.GetString(section, "Name", "");
        material.Category = file.GetInt(section, "Category", 0);
        if (material.Category != 0 && material.Category != 1) material.Category = 0;
        material.Factor = file.GetDouble(section, "Factor", 1.0);
        materials.push_back(std::move(material));
    }
    return materials;
}

// Every slot is read whatever "ToolCount" says: a missing section is an
// undefined tool.
std::vector<CTool> read_tools(const platform::ProfileFile& file) {
    std::vector<CTool> tools(CToolLibrary::kToolSlots);
    for (int i = 0; i < CToolLibrary::kToolSlots; ++i) tools[i].Load(file, numbered_section("Tool", i));
    return tools;
}

}  // namespace

// The file is read into local variables before the lock is taken, so other users of the library
// wait only while the results are moved in. Returns 1, or 0 when memory ran out, in which case
// tools_ keeps its earlier contents.
int CToolLibrary::Load(const std::string& path) {
    const platform::ProfileFile file(path);
    std::vector<ToolMaterial> materials;
    std::vector<CTool> tools;
    int result = 1;
    try {
        materials = read_materials(file);
        tools = read_tools(file);
    } catch (const std::bad_alloc&) {
        result = 0;
    }
    const double shaftHeight = file.GetDouble("Tools", "ShaftHeight", 1.0);
    std::lock_guard guard(lock_);
    materials_ = std::move(materials);
    shaftHeight_ = shaftHeight;
    if (result) {
        tools_ = std::move(tools);
        // Must follow the assignment of materials_, since an undefined tool 0 takes the name of
        // the first material.
        EnsureReferenceToolLocked();
    }
    modified_ = false;
    UpdateDrawingHeightLocked();
    return result;
}

// Tool 0 is always the defined reference tool at station 0 and height 0.
void CToolLibrary::EnsureReferenceToolLocked() {
    if (tools_.empty()) return;
    CTool& reference = tools_[0];
    // A defined tool 0 keeps its other values; an undefined one is built anew as an end mill.
    if (reference.IsDefined()) {
        reference.Station = 0;
        reference.Height = 0;
    } else {
        const std::string material = materials_.empty() ? kDefaultToolMaterial : materials_.front().Name;
        reference.Set(TOOL_END_MILL, material, "", 0.25, 0, 0, 0, 1, 0, 0);
    }
    reference.Desc = reference_tool_description();
}

// The edits are collected under the lock but written after it is released, so a slow disk does not
// hold up other threads. An empty path or a failed write returns 0 and leaves the modified mark as
// it was.
int CToolLibrary::Save(const std::string& path) {
    std::vector<platform::ProfileEdit> edits;
    {
        std::lock_guard guard(lock_);
        edits.push_back({"ToolMaterials", "ToolMaterialCount", tool_number_text(static_cast<long>(materials_.size()))});
        edits.push_back({"Tools", "ShaftHeight", tool_number_text(shaftHeight_)});
        for (std::size_t i = 0; i < materials_.size(); ++i) {
            // Index 0 goes to "Material01", matching the numbering in read_materials.
            const std::string section = numbered_section("Material", static_cast<int>(i + 1));
            edits.push_back({section, "Name", materials_[i].Name});
            edits.push_back({section, "Category", tool_number_text(long{materials_[i].Category})});
            edits.push_back({section, "Factor", tool_number_text(materials_[i].Factor)});
        }
        edits.push_back({"Tools", "ToolCount", tool_number_text(static_cast<long>(tools_.size()))});
        for (std::size_t i = 0; i < tools_.size(); ++i)
            tools_[i].Save(edits, numbered_section("Tool", static_cast<int>(i)));
    }
    if (path.empty() || !platform::write_private_profile_batch(edits, path)) return 0;
    SetModified(false);
    return 1;
}
