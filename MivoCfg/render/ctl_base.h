#pragma once
// CCtlBase: what the three controller renderers (NextMove, stepper,
// networked) share: the axes, axis configurations, input and output maps,
// analog-input maps, inputs, outputs and flag words a script describes, the
// members that behave alike in every family, the name and value lookups
// each family fills in, and the sections every family writes.
//
// A lookup that cannot read its text throws LookupError; the members catch
// it, store nothing and fail with DISP_E_EXCEPTION, the text being the
// failure's description.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "MivoCfg/interfaces.h"
#include "MivoCfg/render/ctl_records.h"
#include "MivoCfg/render/name_tables.h"

namespace mivocfg {

class CTarkINICtl;
class INISection;

class LookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Map-to types of every family.
enum MapToType : std::int32_t { kDigital = 0, kLiteral = 1, kLogical = 2 };

class CCtlBase {
public:
    static constexpr int kAxisSlots = 4;
    static constexpr int kConfigSlots = 8;
    static constexpr int kMapEntries = 512;
    static constexpr int kADCSlots = 128;
    static constexpr int kIOSlots = 50;

    struct Family {
        std::string section;  // "NMCONFIG", "PVCONFIG", "SCCONFIG"
        NameTable inputs;
        NameTable outputs;
    };

    explicit CCtlBase(Family family) : family_(std::move(family)) {}
    CCtlBase(const CCtlBase&) = delete;
    CCtlBase& operator=(const CCtlBase&) = delete;
    virtual ~CCtlBase() = default;

    // The family's name tables first, then a number with automatic base.
    virtual std::int32_t LookupVirtualInput(const std::string& name);
    virtual std::int32_t LookupVirtualOutput(const std::string& name);
    // "DIGITAL", "LITERAL", "LOGICAL".
    virtual std::int32_t LookupMapToType(const std::string& type);
    virtual std::int32_t ParseInputValue(const std::string& text);
    virtual std::int32_t ParseInputValueOfType(std::int32_t type, const std::string& text);
    virtual std::int32_t ParseOutputValue(const std::string& text);
    virtual std::int32_t ParseOutputValueOfType(std::int32_t type, const std::string& text);

    // The members every family offers (see renderer_interfaces.h).
    HRESULT AddAxis(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range,
                    std::int32_t home_neg_dir, std::int32_t* result);
    HRESULT MapInput(const std::string& name, const std::string& type, const std::string& value, std::int32_t* result);
    HRESULT MapOutput(const std::string& name, const std::string& type, const std::string& value, std::int32_t* result);
    HRESULT AddADCFiltered(std::int32_t index, std::int32_t channel, std::int32_t map_to, std::int32_t min,
                           std::int32_t max, std::int32_t div, std::int32_t deadband, std::int32_t origin,
                           std::int32_t range, std::int32_t* result);
    HRESULT AddADCBinary(std::int32_t index, std::int32_t channel, const std::string& map_to, std::int32_t max_off,
                         std::int32_t min_on, std::int32_t* result);
    HRESULT AddADCSteadyState(std::int32_t index, std::int32_t channel, const std::string& map_to,
                              std::int32_t min_valid, std::int32_t max_valid, std::int32_t tol, std::int32_t time,
                              std::int32_t count, std::int32_t* result);
    HRESULT AddInput(std::int32_t index, const std::string& desc, const std::string& map_to, const std::string& tb_btn,
                     const std::string& on_desc, const std::string& off_desc, std::int32_t ignore, std::int32_t invert);
    HRESULT AddOutput(std::int32_t index, const std::string& desc, const std::string& map_to, const std::string& tb_btn,
                      const std::string& on_desc, const std::string& off_desc, std::int32_t ignore, std::int32_t invert,
                      std::int32_t reset, const std::string& control_input);
    HRESULT SetOptionFlag(std::int32_t which, std::int32_t set);
    HRESULT GetOptionFlag(std::int32_t which, std::int32_t* set);
    HRESULT SetExtraFlag(std::int32_t which, std::int32_t set);
    HRESULT GetExtraFlag(std::int32_t which, std::int32_t* set);
    HRESULT SetInputActiveLow(const std::string& inputs, std::int32_t set);
    HRESULT SetOutputActiveLow(const std::string& outputs, std::int32_t set);
    HRESULT get_AxesDefined(std::int32_t* count);
    // The common sections, then the family's own.
    HRESULT RenderConfiguration(const std::shared_ptr<IDispatch>& ini);

    const std::array<std::int32_t, kMapEntries>& input_map() const { return input_map_; }
    const std::array<std::int32_t, kMapEntries>& output_map() const { return output_map_; }
    const std::shared_ptr<AxisConfig>& axis_config(int slot) const { return configs_[slot]; }

protected:
    // Writes the family's own keys into the configuration.
    virtual void RenderFamily(CTarkINICtl& ini) = 0;

    // Stores `record` in configuration slot `index` (0-7) and, for the axes
    // 0-3 (which must have been added), maps the axis's limit and home
    // switches; without `home_input` the home switch is the limit switch the
    // axis homes toward. A filled slot is replaced only when `replace` is set.
    HRESULT PlaceAxisConfig(std::int32_t index, std::shared_ptr<AxisConfig> record, bool replace, std::int32_t neg_lim,
                            std::int32_t pos_lim, std::optional<std::int32_t> home_input, std::int32_t* result);

    // Closes the gaps between configured slots, keeping their order.
    void CompactAxisConfigs();
    // One item per configured slot, each `item` of it, separated by a blank.
    template <class Record, class Item>
    std::string ConfigList(Item item) const {
        std::string list;
        for (const auto& config : configs_) {
            if (!config) continue;
            if (!list.empty()) list += ' ';
            list += item(static_cast<const Record&>(*config));
        }
        return list;
    }
    // "AxisMap": "0" plus each configured controller axis number, as one character.
    std::string AxisMapList() const;

private:
    void RenderAxes(CTarkINICtl& ini) const;
    void RenderInputs(CTarkINICtl& ini) const;
    void RenderOutputs(CTarkINICtl& ini) const;
    void RenderSettings(CTarkINICtl& ini) const;
    void RenderMaps(CTarkINICtl& ini) const;
    void RenderADCMaps(CTarkINICtl& ini) const;
    HRESULT PlaceADC(std::int32_t index, std::unique_ptr<ADCRaw> record, std::int32_t* result);
    template <class Record>
    HRESULT PlaceIO(std::array<std::unique_ptr<Record>, kIOSlots>& slots, std::int32_t index,
                    std::unique_ptr<Record> record);
    // Number in 0-511 of a virtual input or output, for the maps.
    static std::int32_t MapIndex(std::int32_t number, const char* error);

    Family family_;
    std::array<std::unique_ptr<AxisRecord>, kAxisSlots> axes_;
    std::array<std::shared_ptr<AxisConfig>, kConfigSlots> configs_;
    std::array<std::int32_t, kMapEntries> output_map_{};
    std::array<std::int32_t, kMapEntries> input_map_{};
    std::uint64_t active_in_level_ = ~std::uint64_t{0};
    std::uint64_t active_out_level_ = ~std::uint64_t{0};
    std::array<std::unique_ptr<ADCRaw>, kADCSlots> adc_maps_;
    std::array<std::unique_ptr<InputRecord>, kIOSlots> inputs_;
    std::array<std::unique_ptr<OutputRecord>, kIOSlots> outputs_;
    std::uint32_t options_ = 0;
    std::uint32_t extra_flags_ = 0;
};

// The failure a LookupError makes of a call: DISP_E_EXCEPTION, its text left
// for the caller.
HRESULT raise_lookup_error(const LookupError& error);

// Runs `body`; a LookupError it throws becomes the call's failure.
template <class Body>
HRESULT with_lookup_errors(Body&& body) {
    try {
        return body();
    } catch (const LookupError& error) {
        return raise_lookup_error(error);
    }
}

// Reading of names and values.
namespace ctl_text {
// A whole text as a number with automatic base ("0x" hexadecimal, leading 0
// octal), blanks allowed around it; an empty text is 0. Nothing else may
// follow the number.
std::optional<std::int32_t> whole_number(const std::string& text);
bool starts_with_digit(const std::string& text);
}  // namespace ctl_text

}  // namespace mivocfg
