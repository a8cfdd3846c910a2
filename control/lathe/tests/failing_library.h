/*
 * Lets tests drive the tool library holders into their error paths without a real server, since
 * E_FAIL from a call makes check_hresult throw ComError.
 */
#pragma once
// A tool library object whose every member fails, as a broken server would.

#include "Turnkit/interfaces.h"
#include "platform/com/unknown.h"

namespace lathe::testing {

using platform::com::E_FAIL;
using platform::com::HRESULT;

// No member writes its out-parameters, so a caller keeps the values it set before the call. The
// override on each member makes the compiler reject a signature that no longer matches the
// interface.
class FailingLibrary : public platform::com::Implements<turnkit::ITToolLibrary> {
public:
    HRESULT id_of_name(std::string_view, platform::com::DispId*) override { return E_FAIL; }
    // Access by name fails as well, so a caller using dispatch instead of the typed members gets
    // the same answer.
    HRESULT invoke(platform::com::DispId, unsigned, std::span<const platform::com::Variant>,
                   platform::com::Variant*) override {
        return E_FAIL;
    }
    HRESULT get_LibrarySize(std::int16_t*) override { return E_FAIL; }
    HRESULT ReadLibrary(const std::string&) override { return E_FAIL; }
    // The caller's pointer stays as it was, so the failure shows only in the result code.
    HRESULT GetTool(std::int16_t, std::shared_ptr<platform::com::IDispatch>*) override { return E_FAIL; }
    HRESULT Setup(std::int16_t, std::int32_t, std::int16_t*) override { return E_FAIL; }
    HRESULT get_Dirty(std::int32_t*) override { return E_FAIL; }
    HRESULT put_Dirty(std::int32_t) override { return E_FAIL; }
    HRESULT WriteLibrary(const std::string&) override { return E_FAIL; }
    // The selected tool is not written either; a caller must go by the result code and not by its
    // starting value.
    HRESULT SetupEx(std::int16_t, std::int32_t, double, double, std::int16_t*) override { return E_FAIL; }
    HRESULT get_LibraryFileName(std::string*) override { return E_FAIL; }
    HRESULT put_LibraryFileName(const std::string&) override { return E_FAIL; }
    HRESULT get_UnitsInch(std::int32_t*) override { return E_FAIL; }
    HRESULT put_UnitsInch(std::int32_t) override { return E_FAIL; }
    HRESULT CopyLibrary(const std::shared_ptr<platform::com::IDispatch>&) override { return E_FAIL; }
    HRESULT SetupEx2(std::int16_t, std::int32_t, double, double, const std::shared_ptr<platform::com::IDispatch>&,
                     std::int32_t, std::int16_t*) override {
        return E_FAIL;
    }
    HRESULT GetMaterial(const std::string&, std::shared_ptr<platform::com::IDispatch>*) override { return E_FAIL; }
    HRESULT put_HelpFileName(const std::string&) override { return E_FAIL; }
    HRESULT put_MaxStations(std::int32_t) override { return E_FAIL; }
};

}  // namespace lathe::testing
