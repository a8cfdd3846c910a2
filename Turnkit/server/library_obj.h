/*
 * Declares the concrete library object behind ITToolLibrary. It shares ownership of its tools and
 * materials with the clients it hands them to, so they can outlive their place in the lists. The
 * set-up works on a second object of this class and copies the result back.
 */
#pragma once
// CTToolLibrary: the lathe tool library, its tools and materials, the
// library file and the set-up.

#include <vector>

#include "Turnkit/interfaces.h"
#include "Turnkit/server/material_obj.h"
#include "Turnkit/server/tool_obj.h"

namespace turnkit {

class CTToolLibrary : public platform::com::DispatchObject<ITToolLibrary> {
public:
    HRESULT get_LibrarySize(std::int16_t* size) override;
    HRESULT ReadLibrary(const std::string& file) override;
    HRESULT GetTool(std::int16_t number, std::shared_ptr<IDispatch>* tool) override;
    HRESULT Setup(std::int16_t initial_tool, std::int32_t window, std::int16_t* selected) override;
    HRESULT get_Dirty(std::int32_t* dirty) override;
    HRESULT put_Dirty(std::int32_t dirty) override;
    HRESULT WriteLibrary(const std::string& file) override;
    HRESULT SetupEx(std::int16_t initial_tool, std::int32_t window, double pos_z, double pos_x,
                    std::int16_t* selected) override;
    HRESULT get_LibraryFileName(std::string* file) override;
    HRESULT put_LibraryFileName(const std::string& file) override;
    HRESULT get_UnitsInch(std::int32_t* inch) override;
    HRESULT put_UnitsInch(std::int32_t inch) override;
    HRESULT CopyLibrary(const std::shared_ptr<IDispatch>& library) override;
    HRESULT SetupEx2(std::int16_t initial_tool, std::int32_t window, double pos_z, double pos_x,
                     const std::shared_ptr<IDispatch>& foreign_tool, std::int32_t use_position,
                     std::int16_t* selected) override;
    HRESULT GetMaterial(const std::string& name, std::shared_ptr<IDispatch>* material) override;
    HRESULT put_HelpFileName(const std::string& file) override;
    HRESULT put_MaxStations(std::int32_t stations) override;

    // The materials as records, in library order, and their replacement
    // (the set-up dialogs edit them so).
    std::vector<Material> material_records() const;
    // Replaces the whole list and marks the library dirty; the tools are left alone.
    void set_material_records(const std::vector<Material>& records);

private:
    // A deep copy: the tools and materials become new objects, not shared ones.
    void copy_from(const CTToolLibrary& source);

    std::string file_name_;
    // Nonzero when there are changes to save; clients can also set it themselves.
    std::int32_t dirty_ = 0;
    // A tool's position here is the number GetTool takes.
    std::vector<std::shared_ptr<CTTool>> tools_;
    std::vector<std::shared_ptr<CTToolMaterial>> materials_;
    // Nonzero means inches, the default.
    std::int32_t units_inch_ = 1;
    // Used only by the set-up.
    std::int32_t max_stations_ = 8;
};

}  // namespace turnkit
