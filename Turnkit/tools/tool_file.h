#pragma once
// The lathe tool library file ("Tools.INI"): a tool per section "Tool%02d",
// the materials in "Material%02d" counted in [ToolMaterials].

#include <filesystem>
#include <string>
#include <vector>

#include "Turnkit/tools/tool_record.h"
#include "platform/profile/profile.h"

namespace turnkit {

inline constexpr int kLibraryToolCount = 21;

void read_tool_section(ToolRecord& tool, const std::string& section, const std::filesystem::path& file);
// The edits that write the tool to `section` (an undefined tool deletes it).
void add_tool_edits(const ToolRecord& tool, const std::string& section, std::vector<platform::ProfileEdit>& edits);

// False when the file has no such section.
bool read_material_section(Material& material, const std::string& section, const std::filesystem::path& file);
void add_material_edits(const Material& material, const std::string& section,
                        std::vector<platform::ProfileEdit>& edits);

std::string tool_section_name(int number);      // "Tool07"
std::string material_section_name(int number);  // "Material01" (1-based)

struct LibraryContents {
    std::vector<Material> materials;
    std::vector<ToolRecord> tools;
};

LibraryContents read_library_file(const std::filesystem::path& file);
// One atomic write of the whole library; false when the file could not be written.
bool write_library_file(const std::filesystem::path& file, const std::vector<Material>& materials,
                        const std::vector<ToolRecord>& tools);

// [Settings] "Tolerance" of the server's settings file: 0.00001 when missing,
// kept within 0.0000001 .. 0.001.
double read_server_tolerance(const std::filesystem::path& settings_file);

}  // namespace turnkit
