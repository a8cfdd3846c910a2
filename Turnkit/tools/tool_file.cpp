/*
 * Moves tools and materials between their records and a profile file of sections and keys. Reading
 * takes one key at a time and puts a default in place of a missing one, so read_library_file
 * returns a full set of tools whatever the file holds. Writing first gathers the edits of all
 * sections in one vector and hands them over in a single batch. The reader and the edit builder of
 * a section share its key names, so a key added to one needs its twin in the other.
 */
#include "Turnkit/tools/tool_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "control/kernel/core/geometry.h"
#include "platform/log/logger.h"

namespace turnkit {

namespace {

// A value that is not a finite number (NaN, INF, 1e999) would spread into
// every outline and offset computed from it: the default stands instead.
double read_real(const std::string& section, const char* key, double default_value, const std::filesystem::path& file) {
    const std::string text = platform::get_private_profile_string(section, key, "", file);
    // An empty value takes the default here, before strtod could turn it into 0.
    if (text.empty()) return default_value;
    // Only the leading number counts: "0.5in" gives 0.5, and text without a number gives 0, which
    // is finite and so is kept.
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) {
        platform::log_printf(platform::LOG_WARNING, "%s: [%s] %s=%s is not a finite number; %g is used",
                             file.string().c_str(), section.c_str(), key, text.c_str(), default_value);
        return default_value;
    }
    return value;
}

int read_int(const std::string& section, const char* key, int default_value, const std::filesystem::path& file) {
    return platform::get_private_profile_int(section, key, default_value, file);
}

double minimum_radius(std::int32_t type) {
    if (type == kButton) return 0.01;
    if (type == kGrooving) return 0.0;
    // Keeps the outline builder's arcs above its derived tolerance (ten times t).
    return 10.01 * geo_tolerance();
}

// The longest result, "Material" with an eleven-character int, stays well inside the 32 bytes;
// snprintf would cut anything longer.
std::string numbered(const char* pattern, int number) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}

}  // namespace

std::string tool_section_name(int number) { return numbered("Tool%02d", number); }
std::string material_section_name(int number) { return numbered("Material%02d", number); }

// Leaves number, foreign and the two reset depths as the caller had them. The defaults are the
// file's own, not those of a fresh ToolRecord: a missing depth reads as 0, not 100.
void read_tool_section(ToolRecord& t, const std::string& s, const std::filesystem::path& file) {
    t.type = read_int(s, "Type", 0, file);
    t.material = platform::get_private_profile_string(s, "Matl", "", file);
    t.name = platform::get_private_profile_string(s, "Desc", "", file);
    // Needs t.type from the first line, as the floor depends on it: a missing radius becomes 0.01
    // for a button but stays 0 for a grooving tool.
    t.radius = std::max(read_real(s, "Radius", 0.0, file), minimum_radius(t.type));
    t.l_depth = read_real(s, "LDepth", 0.0, file);
    t.r_depth = read_real(s, "RDepth", 0.0, file);
    t.angle1 = read_real(s, "Angle", 0.0, file);
    t.angle2 = read_real(s, "Extra1", 0.0, file);
    // A missing size reads as 0, which the size rule turns into 0.25.
    t.size = apply_size_rule(read_real(s, "Size", 0.0, file));
    t.offset_z = read_real(s, "OffsetZ", 0.0, file);
    t.offset_x = read_real(s, "OffsetX", 0.0, file);
    t.backside = read_int(s, "Backside", 0, file);
    t.station = read_int(s, "Station", 1, file);
    t.reference = read_int(s, "TSCMode", 1, file);
    t.orientation = read_int(s, "Orient", 0, file);
    t.cut_right_to_left = read_int(s, "CutRtoL", 0, file) != 0 ? 1 : 0;
}

void add_tool_edits(const ToolRecord& t, const std::string& s, std::vector<platform::ProfileEdit>& edits) {
    if (!t.defined()) {
        // With neither key nor value the edit removes the whole section; returning at once keeps
        // later keys from creating it again.
        edits.push_back({s, std::nullopt, std::nullopt});
        return;
    }
    auto put = [&](const char* key, std::string value) { edits.push_back({s, std::string(key), std::move(value)}); };
    put("Type", std::to_string(t.type));
    put("Matl", t.material);
    put("Desc", t.name);
    // Reals keep six significant digits, so 0.1234567 is stored as 0.123457 and may not read back
    // exactly.
    put("Radius", format_real(t.radius));
    put("LDepth", format_real(t.l_depth));
    put("RDepth", format_real(t.r_depth));
    put("Angle", format_real(t.angle1));
    put("Extra1", format_real(t.angle2));
    put("Size", format_real(t.size));
    put("OffsetZ", format_real(t.offset_z));
    put("OffsetX", format_real(t.offset_x));
    put("Backside", t.backside ? "1" : "0");
    put("Station", std::to_string(t.station));
    put("TSCMode", std::to_string(t.reference));
    put("Orient", std::to_string(t.orientation));
    put("CutRtoL", t.cut_right_to_left ? "1" : "0");
}

bool read_material_section(Material& m, const std::string& s, const std::filesystem::path& file) {
    // On false the material is untouched, so the caller's defaults stand.
    if (!platform::profile_has_section(s, file)) return false;
    m.name = platform::get_private_profile_string(s, "Name", "", file);
    // Only an exact 1 counts as carbide; 2 or -1 falls back to 0.
    m.category = read_int(s, "Category", 0, file) == 1 ? 1 : 0;
    m.factor = read_real(s, "Factor", 1.0, file);
    return true;
}

void add_material_edits(const Material& m, const std::string& s, std::vector<platform::ProfileEdit>& edits) {
    edits.push_back({s, std::string("Name"), m.name});
    edits.push_back({s, std::string("Category"), std::to_string(m.category)});
    edits.push_back({s, std::string("Factor"), format_real(m.factor)});
}

LibraryContents read_library_file(const std::filesystem::path& file) {
    LibraryContents contents;
    // A negative count becomes 0, so no material is read.
    const int count = std::max(platform::get_private_profile_int("ToolMaterials", "ToolMaterialCount", 0, file), 0);
    for (int i = 1; i <= count; ++i) {
        // A section the count promises but the file lacks reads as the
        // defaults, as a missing key does: the tools after it still count.
        Material material;
        read_material_section(material, material_section_name(i), file);
        contents.materials.push_back(std::move(material));
    }
    contents.tools.resize(kLibraryToolCount);
    for (int n = 0; n < kLibraryToolCount; ++n) {
        read_tool_section(contents.tools[n], tool_section_name(n), file);
        // The number comes from the slot, not from the file, and undefined slots get one too.
        contents.tools[n].number = n;
    }
    contents.tools[0].station = 1;
    return contents;
}

bool write_library_file(const std::filesystem::path& file, const std::vector<Material>& materials,
                        const std::vector<ToolRecord>& tools) {
    std::vector<platform::ProfileEdit> edits;
    // The reader stops at this count, so it also decides which material sections belong to the
    // library.
    edits.push_back({"ToolMaterials", std::string("ToolMaterialCount"), std::to_string(materials.size())});
    for (std::size_t i = 0; i < materials.size(); ++i)
        add_material_edits(materials[i], material_section_name(static_cast<int>(i) + 1), edits);
    // The index picks the section, not the tool's own number; undefined tools add the edit that
    // deletes theirs.
    for (std::size_t n = 0; n < tools.size(); ++n)
        add_tool_edits(tools[n], tool_section_name(static_cast<int>(n)), edits);
    return platform::write_private_profile_batch(edits, file);
}

double read_server_tolerance(const std::filesystem::path& settings_file) {
    const double value = read_real("Settings", "Tolerance", 0.00001, settings_file);
    // Zero and negative values end here as well; at the other end 0.01 comes back as 0.001.
    if (value < 0.0000001) return 0.0000001;
    return std::min(value, 0.001);
}

}  // namespace turnkit
