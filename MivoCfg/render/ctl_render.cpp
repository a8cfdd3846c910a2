// The sections every controller family writes into the configuration being
// built: axes, inputs, outputs, settings, the input and output maps with the
// active levels, and the analog-input maps.

#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/objects/mivo_ini.h"
#include "MivoCfg/render/ctl_base.h"
#include "MivoCfg/render/ctl_text.h"

namespace mivocfg {

using platform::com::E_INVALIDARG;
using platform::com::S_OK;

// Writes the shared sections first and then calls RenderFamily, where a derived class such as
// CNMConfig adds its own section. Nothing is cleared beforehand: values are set on the INI object
// as passed in.
HRESULT CCtlBase::RenderConfiguration(const std::shared_ptr<IDispatch>& ini) {
    // Only this server's own INI object: its model is written directly.
    const auto target = std::dynamic_pointer_cast<CTarkINICtl>(ini);
    // The cast gives null for a null pointer as well as for a foreign object, so both end here
    // before anything is written.
    if (!target) return E_INVALIDARG;
    RenderAxes(*target);
    RenderInputs(*target);
    RenderOutputs(*target);
    RenderSettings(*target);
    RenderMaps(*target);
    RenderADCMaps(*target);
    RenderFamily(*target);
    return S_OK;
}

// Axis sections are numbered by how many have been written, not by slot: axes in slots 0 and 2
// become Axis0 and Axis1. Inputs, outputs and analog maps keep their slot numbers instead.
void CCtlBase::RenderAxes(CTarkINICtl& ini) const {
    int written = 0;
    for (const auto& axis : axes_) {
        if (!axis) continue;
        const auto section = ini.GetSection("Axis" + long_text(written++), true);
        // An id of 0 is written as empty text; a string made from it would hold a NUL character.
        section->SetValue("ID", axis->id ? std::string(1, axis->id) : std::string());
        section->SetValue("HomeNegDir", axis->home_neg_dir ? "1" : "0");
        section->SetValue("Stroke", g_text(axis->stroke));
        // AddAxis on CNMConfig passes 0 as the feed, and the key is then left out.
        if (axis->max_feed != 0) section->SetValue("MaxFeed", g_text(axis->max_feed));
        const double range = axis->soft_lim_range;
        double negative = 0;
        double positive = 0;
        // A negative range insets the positive end and moves the negative end beyond zero: stroke
        // 20 and range -0.5 give -0.5 and 19.5. Otherwise one limit is 0 and the range extends
        // away from home, so a range of 19 gives 0 to 19 when homing negative and -19 to 0 when
        // not.
        if (range < 0) {
            negative = range;
            positive = axis->stroke + range;
        } else if (axis->home_neg_dir) {
            positive = range;
        } else {
            negative = -range;
        }
        section->SetValue("SoftLimNeg", g_text(negative));
        section->SetValue("SoftLimPos", g_text(positive));
    }
}

namespace {

// The keys an input and an output have in common.
void render_io(INISection& section, const InputRecord& record) {
    // The first three keys are written even when their values are empty or 0. The remaining ones
    // appear only when set, so a missing key stands for empty text or a cleared flag.
    section.SetValue("Desc", record.desc);
    section.SetValue("MapTo", long_text(record.map_to));
    section.SetValue("TBBtn", record.tb_btn);
    if (!record.on_desc.empty()) section.SetValue("OnDesc", record.on_desc);
    if (!record.off_desc.empty()) section.SetValue("OffDesc", record.off_desc);
    if (record.ignore) section.SetValue("Ignore", "1");
    if (record.invert) section.SetValue("Invert", "1");
}

}  // namespace

void CCtlBase::RenderInputs(CTarkINICtl& ini) const {
    for (int slot = 0; slot < kIOSlots; ++slot) {
        // The section is requested inside the test, so an empty slot creates none.
        if (inputs_[slot]) render_io(*ini.GetSection("Input" + long_text(slot), true), *inputs_[slot]);
    }
}

void CCtlBase::RenderOutputs(CTarkINICtl& ini) const {
    for (int slot = 0; slot < kIOSlots; ++slot) {
        const OutputRecord* output = outputs_[slot].get();
        if (!output) continue;
        const auto section = ini.GetSection("Output" + long_text(slot), true);
        // An OutputRecord is also an InputRecord, so the common keys come from the same helper;
        // its MapTo is then a virtual output number.
        render_io(*section, *output);
        if (output->reset) section->SetValue("Reset", "1");
        if (output->control_input != 0) section->SetValue("ControlInput", long_text(output->control_input));
    }
}

void CCtlBase::RenderSettings(CTarkINICtl& ini) const {
    int axes = 0;
    // Counts the occupied slots with the same test RenderAxes uses to skip empty ones. The two
    // must agree, so that NumAxes = 2 matches the sections Axis0 and Axis1.
    for (const auto& axis : axes_) axes += axis ? 1 : 0;
    const auto section = ini.GetSection("Settings", true);
    section->SetValue("NumAxes", long_text(axes));
    section->SetValue("Options", dword_text(static_cast<std::int32_t>(options_)));
    section->SetValue("ExtraFlags", dword_text(static_cast<std::int32_t>(extra_flags_)));
}

void CCtlBase::RenderMaps(CTarkINICtl& ini) const {
    const auto section = ini.GetSection(family_.section, true);
    // Empty stretches are not written, and a map of nothing but zeros adds no keys at all.
    for (const MapRun& run : map_runs(input_map_, "InMap")) section->SetValue(run.key, run.value);
    for (const MapRun& run : map_runs(output_map_, "OutMap")) section->SetValue(run.key, run.value);
    section->SetValue("ActiveInLevel", hex64_text(active_in_level_));
    section->SetValue("ActiveOutLevel", hex64_text(active_out_level_));
}

void CCtlBase::RenderADCMaps(CTarkINICtl& ini) const {
    for (int slot = 0; slot < kADCSlots; ++slot) {
        const ADCRaw* adc = adc_maps_[slot].get();
        if (!adc) continue;
        const auto section = ini.GetSection("ADCMap" + long_text(slot), true);
        section->SetValue("Channel", long_text(adc->channel));
        section->SetValue("Type", long_text(adc->type));
        section->SetValue("MapTo", long_text(adc->map_to));
        // The record supplies its own keys through the virtual fields(), so another kind of analog
        // input can be added without changing this loop.
        for (const auto& [key, value] : adc->fields()) section->SetValue(key, long_text(value));
    }
}

}  // namespace mivocfg
