/*
 * Keeps a tool library in memory as lists of tool and material objects, fills them from a library
 * file and writes them back. The objects wrap plain records, which the file routines and the
 * material accessors exchange. The set-up runs on a separate working copy that replaces this
 * library's contents only when the dialog is accepted. dirty_ follows the changes: reading and a
 * successful write clear it, while accepted set-ups and replaced materials set it.
 */
#include "Turnkit/server/library_obj.h"

#include <strings.h>

#include "Turnkit/server/module_settings.h"
#include "Turnkit/server/setup_runner.h"
#include "Turnkit/tools/tool_file.h"

namespace turnkit {

using platform::com::E_FAIL;
using platform::com::S_FALSE;
using platform::com::S_OK;

namespace {

// Stored in *selected when no set-up was completed. It is negative, so it cannot be mistaken for a
// tool position.
constexpr std::int16_t kCancelled = -999;

}  // namespace

HRESULT CTToolLibrary::get_LibrarySize(std::int16_t* size) {
    *size = static_cast<std::int16_t>(tools_.size());
    return S_OK;
}

HRESULT CTToolLibrary::ReadLibrary(const std::string& file) {
    const ProfileSwap swap(file);
    file_name_ = file;
    // The whole file is read before the present lists are cleared.
    LibraryContents contents = read_library_file(file);
    materials_.clear();
    for (Material& material : contents.materials) {
        auto made = server_module().make<CTToolMaterial>();
        made->material() = std::move(material);
        materials_.push_back(std::move(made));
    }
    tools_.clear();
    for (ToolRecord& tool : contents.tools) {
        // New objects are made instead of refilling the old ones, so a client still holding a tool
        // from GetTool keeps its old values, detached from the library.
        auto made = server_module().make<CTTool>();
        made->record() = std::move(tool);
        tools_.push_back(std::move(made));
    }
    dirty_ = 0;
    return S_OK;
}

HRESULT CTToolLibrary::GetTool(std::int16_t number, std::shared_ptr<IDispatch>* tool) {
    tool->reset();
    // With three tools, 0 to 2 pass and 3 is refused. The last test covers an empty slot.
    if (number < 0 || number >= static_cast<int>(tools_.size()) || !tools_[number]) return S_FALSE;
    *tool = platform::com::query<IDispatch>(tools_[number]);
    return S_OK;
}

HRESULT CTToolLibrary::get_Dirty(std::int32_t* dirty) {
    *dirty = dirty_;
    return S_OK;
}

HRESULT CTToolLibrary::put_Dirty(std::int32_t dirty) {
    dirty_ = dirty;
    return S_OK;
}

// Writing under another name does not change file_name_.
HRESULT CTToolLibrary::WriteLibrary(const std::string& file) {
    std::vector<Material> materials;
    for (const auto& material : materials_) materials.push_back(material->material());
    std::vector<ToolRecord> tools;
    for (const auto& tool : tools_) tools.push_back(tool->record());
    // One atomic write: a failure leaves the file as it was and the library dirty.
    if (!write_library_file(file, materials, tools)) return E_FAIL;
    dirty_ = 0;
    return S_OK;
}

HRESULT CTToolLibrary::get_LibraryFileName(std::string* file) {
    *file = file_name_;
    return S_OK;
}

HRESULT CTToolLibrary::put_LibraryFileName(const std::string& file) {
    // Only the name is stored; nothing is read or written.
    file_name_ = file;
    return S_OK;
}

HRESULT CTToolLibrary::get_UnitsInch(std::int32_t* inch) {
    *inch = units_inch_;
    return S_OK;
}

HRESULT CTToolLibrary::put_UnitsInch(std::int32_t inch) {
    // Tool values are not converted; the setting is passed on to the set-up.
    units_inch_ = inch;
    return S_OK;
}

std::vector<Material> CTToolLibrary::material_records() const {
    std::vector<Material> records;
    for (const auto& material : materials_) records.push_back(material->material());
    return records;
}

void CTToolLibrary::set_material_records(const std::vector<Material>& records) {
    std::vector<std::shared_ptr<CTToolMaterial>> materials;
    for (const Material& record : records) {
        auto made = server_module().make<CTToolMaterial>();
        made->material() = record;
        materials.push_back(std::move(made));
    }
    // The new list replaces the old one only once it is complete.
    materials_ = std::move(materials);
    dirty_ = 1;
}

// max_stations_ is not copied, so the receiving library keeps its own.
void CTToolLibrary::copy_from(const CTToolLibrary& source) {
    // Copied before anything is released, so a library may be copied onto itself.
    std::vector<std::shared_ptr<CTTool>> tools;
    for (const auto& tool : source.tools_) {
        auto made = server_module().make<CTTool>();
        made->CopyTool(platform::com::query<IDispatch>(tool));
        tools.push_back(std::move(made));
    }
    std::vector<std::shared_ptr<CTToolMaterial>> materials;
    for (const auto& material : source.materials_) {
        auto made = server_module().make<CTToolMaterial>();
        made->material() = material->material();
        materials.push_back(std::move(made));
    }
    dirty_ = source.dirty_;
    tools_ = std::move(tools);
    materials_ = std::move(materials);
    file_name_ = source.file_name_;
    units_inch_ = source.units_inch_;
}

HRESULT CTToolLibrary::CopyLibrary(const std::shared_ptr<IDispatch>& library) {
    const auto other = platform::com::query<ITToolLibrary>(library);
    // copy_from needs the private lists, so the concrete class is required; another implementation
    // of the interface gives S_FALSE.
    const auto* source = dynamic_cast<const CTToolLibrary*>(other.get());
    if (!source) return S_FALSE;
    copy_from(*source);
    return S_OK;
}

HRESULT CTToolLibrary::Setup(std::int16_t initial_tool, std::int32_t window, std::int16_t* selected) {
    // The zeros are placeholders, as use_position is 0.
    return SetupEx2(initial_tool, window, 0.0, 0.0, nullptr, 0, selected);
}

HRESULT CTToolLibrary::SetupEx(std::int16_t initial_tool, std::int32_t window, double pos_z, double pos_x,
                               std::int16_t* selected) {
    // With use_position 1, even 0, 0 counts as a real position.
    return SetupEx2(initial_tool, window, pos_z, pos_x, nullptr, 1, selected);
}

HRESULT CTToolLibrary::SetupEx2(std::int16_t initial_tool, std::int32_t window, double pos_z, double pos_x,
                                const std::shared_ptr<IDispatch>& foreign_tool, std::int32_t use_position,
                                std::int16_t* selected) {
    *selected = kCancelled;
    const std::unique_ptr<SetupDialog> dialog = make_setup_dialog();
    // Without a dialog the call still returns S_OK, and *selected stays at -999.
    if (!dialog) return S_OK;
    // The dialog edits this copy, so cancelling just drops it.
    auto working = server_module().make<CTToolLibrary>();
    working->copy_from(*this);
    SetupRequest request;
    request.parent_window = window;
    request.max_stations = max_stations_;
    request.units_inch = units_inch_ != 0;
    request.initial_tool = initial_tool;
    request.working = working;
    // The live library goes along beside the working copy.
    request.library = std::static_pointer_cast<ITToolLibrary>(query_interface(ITToolLibrary::kIid));
    request.foreign_tool = platform::com::query<ITTool>(foreign_tool);
    request.use_position = use_position != 0;
    request.pos_z = pos_z;
    request.pos_x = pos_x;
    std::int16_t chosen = 0;
    if (!dialog->run(request, &chosen)) return S_OK;
    copy_from(*working);
    *selected = chosen;
    // Must follow copy_from, which overwrites dirty_ with the working copy's flag. Accepting marks
    // the library dirty even if nothing was edited.
    dirty_ = 1;
    return S_OK;
}

HRESULT CTToolLibrary::GetMaterial(const std::string& name, std::shared_ptr<IDispatch>* material) {
    material->reset();
    for (const auto& candidate : materials_) {
        // Case is ignored, so "STEEL" finds "Steel"; of two such names the first in library order
        // wins.
        if (strcasecmp(candidate->material().name.c_str(), name.c_str()) == 0) {
            *material = platform::com::query<IDispatch>(candidate);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CTToolLibrary::put_HelpFileName(const std::string& file) {
    // Handed to the module settings, not kept in this object.
    set_help_file(file);
    return S_OK;
}

HRESULT CTToolLibrary::put_MaxStations(std::int32_t stations) {
    // Takes effect at the next set-up, which copies it into its request.
    max_stations_ = stations;
    return S_OK;
}

}  // namespace turnkit
