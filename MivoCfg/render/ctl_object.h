/*
 * Joins a dispatch interface to a renderer class by overriding the interface's methods and passing
 * their arguments straight to the renderer's methods of the same name. State and validation for
 * these calls stay on the renderer side, so a family class adds just the members that are its own.
 * Axis objects are the exception to plain forwarding: they are built here around a configuration
 * record shared with the renderer. A second template layers the analog-input calls on top for the
 * families that have them.
 */
#pragma once
// The automation face of a controller renderer: its dispatch interface I
// answered by the family's renderer class (CCtlBase or a class built on it).
// The members every family shares are forwarded here once.

#include <memory>
#include <string>

#include "MivoCfg/render/ctl_base.h"
#include "MivoCfg/renderer_interfaces.h"
#include "MivoCfg/server/server_module.h"

namespace mivocfg {

template <class I, class Renderer>
class CCtlObject : public platform::com::DispatchObject<I>, public Renderer {
public:
    // The family brings the section name and the name tables that the lookups and rendering use;
    // it is moved on because the parameter is already a copy.
    explicit CCtlObject(CCtlBase::Family family) : Renderer(std::move(family)) {}

    // The Renderer:: qualifier is essential here and in the other forwarders: an unqualified call
    // would find this override again and recurse without end.
    HRESULT MapInput(const std::string& name, const std::string& type, const std::string& value,
                     std::int32_t* result) override {
        return Renderer::MapInput(name, type, value, result);
    }
    HRESULT MapOutput(const std::string& name, const std::string& type, const std::string& value,
                      std::int32_t* result) override {
        return Renderer::MapOutput(name, type, value, result);
    }
    // CCtlBase accepts a CTarkINICtl here and answers E_INVALIDARG for a null pointer or another
    // kind of object.
    HRESULT RenderConfiguration(std::shared_ptr<IDispatch> ini) override { return Renderer::RenderConfiguration(ini); }
    HRESULT AddInput(std::int32_t index, const std::string& desc, const std::string& map_to, const std::string& tb_btn,
                     const std::string& on_desc, const std::string& off_desc, std::int32_t ignore,
                     std::int32_t invert) override {
        return Renderer::AddInput(index, desc, map_to, tb_btn, on_desc, off_desc, ignore, invert);
    }
    HRESULT AddOutput(std::int32_t index, const std::string& desc, const std::string& map_to, const std::string& tb_btn,
                      const std::string& on_desc, const std::string& off_desc, std::int32_t ignore, std::int32_t invert,
                      std::int32_t reset, const std::string& control_input) override {
        return Renderer::AddOutput(index, desc, map_to, tb_btn, on_desc, off_desc, ignore, invert, reset,
                                   control_input);
    }
    HRESULT SetOptionFlag(std::int32_t which, std::int32_t set) override { return Renderer::SetOptionFlag(which, set); }
    HRESULT GetOptionFlag(std::int32_t which, std::int32_t* set) override {
        return Renderer::GetOptionFlag(which, set);
    }
    HRESULT SetExtraFlag(std::int32_t which, std::int32_t set) override { return Renderer::SetExtraFlag(which, set); }
    HRESULT GetExtraFlag(std::int32_t which, std::int32_t* set) override { return Renderer::GetExtraFlag(which, set); }
    HRESULT SetInputActiveLow(const std::string& inputs, std::int32_t set) override {
        return Renderer::SetInputActiveLow(inputs, set);
    }
    HRESULT SetOutputActiveLow(const std::string& outputs, std::int32_t set) override {
        return Renderer::SetOutputActiveLow(outputs, set);
    }
    HRESULT get_AxesDefined(std::int32_t* count) override { return Renderer::get_AxesDefined(count); }

protected:
    // A new axis object of class Axis on configuration slot `slot` (0-7),
    // sharing the slot's record (none for an empty slot).
    template <class Axis, class Record>
    HRESULT MakeAxisObject(std::int32_t slot, std::shared_ptr<IDispatch>* object) {
        *object = nullptr;
        // The slot is checked before axis_config sees it. A refused slot, such as -1, leaves the
        // caller with a null object because the pointer was cleared first.
        if (slot < 0 || slot >= CCtlBase::kConfigSlots) return platform::com::E_INVALIDARG;
        // The cast yields null both for an empty slot and for a record that is not a Record, so
        // Axis must cope with having none. Otherwise the new object shares ownership with the
        // slot, and changes made through either are seen by both. this-> is required because
        // axis_config comes from a base that depends on a template parameter.
        auto made = server_module().make<Axis>(std::dynamic_pointer_cast<Record>(this->axis_config(slot)));
        *object = platform::com::query<IDispatch>(made);
        // Success means that the slot number was valid, not that the slot holds a record.
        return platform::com::S_OK;
    }
};

// The same with the analog-input members (NextMove and stepper families).
template <class I, class Renderer>
class CCtlObjectWithADC : public CCtlObject<I, Renderer> {
public:
    using CCtlObject<I, Renderer>::CCtlObject;

    // The target is a number here, while the binary and steady-state calls take it as text.
    // Arguments arrive as 32-bit values, although the records keep the limits in 16-bit fields.
    HRESULT AddADCFiltered(std::int32_t index, std::int32_t channel, std::int32_t map_to, std::int32_t min,
                           std::int32_t max, std::int32_t div, std::int32_t deadband, std::int32_t origin,
                           std::int32_t range, std::int32_t* result) override {
        return Renderer::AddADCFiltered(index, channel, map_to, min, max, div, deadband, origin, range, result);
    }
    HRESULT AddADCBinary(std::int32_t index, std::int32_t channel, const std::string& map_to, std::int32_t max_off,
                         std::int32_t min_on, std::int32_t* result) override {
        return Renderer::AddADCBinary(index, channel, map_to, max_off, min_on, result);
    }
    // All arguments pass through in the same order; since most are plain 32-bit integers, the
    // compiler would not notice two of them being swapped.
    HRESULT AddADCSteadyState(std::int32_t index, std::int32_t channel, const std::string& map_to,
                              std::int32_t min_valid, std::int32_t max_valid, std::int32_t tol, std::int32_t time,
                              std::int32_t count, std::int32_t* result) override {
        return Renderer::AddADCSteadyState(index, channel, map_to, min_valid, max_valid, tol, time, count, result);
    }
};

}  // namespace mivocfg
