#pragma once
// Interfaces of the small server library the object-layer tests load by
// name ("ComTestServer.dll"), the way programs load the real servers.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/dispatch_table.h"

namespace comtest {

using namespace platform::com;

// Mixed letter case on purpose: registration keeps it, lookup ignores it.
inline constexpr std::string_view kCounterClsid = "{5E1F0C2A-7d41-4b9e-9C3A-1F2E3D4C5B6A}";
inline constexpr std::string_view kPlainClsid = "{5E1F0C2B-7D41-4B9E-9C3A-1F2E3D4C5B6A}";
inline constexpr Guid kCounterEvents = Guid::from("{5E1F0C2C-7D41-4B9E-9C3A-1F2E3D4C5B6A}");

// A dual interface, members reporting result codes.
class ITestCounter : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from("{5E1F0C2D-7D41-4B9E-9C3A-1F2E3D4C5B6A}");
    static const DispatchTable<ITestCounter>& dispatch_table();

    virtual HRESULT Add(std::int32_t amount, std::int32_t* total) = 0;                         // 1
    virtual HRESULT get_Total(std::int32_t* total) = 0;                                        // 2
    virtual HRESULT put_Total(std::int32_t total) = 0;                                         // 2
    virtual HRESULT get_Name(std::string* name) = 0;                                           // 3
    virtual HRESULT put_Name(const std::string& name) = 0;                                     // 3
    virtual HRESULT Split(const std::string& text, std::string* head, std::string* tail) = 0;  // 4
    virtual HRESULT MakeChild(std::shared_ptr<IDispatch>* child) = 0;                          // 5
    virtual HRESULT Refuse(std::int32_t* value) = 0;                                      // 6: E_INVALIDARG, value -1
    virtual HRESULT Adopt(std::shared_ptr<ITestCounter> other, std::int32_t* total) = 0;  // 7
};

// A dispatch-only interface whose members return their value, as the 3D
// control's do.
class ITestPlain : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from("{5E1F0C2E-7D41-4B9E-9C3A-1F2E3D4C5B6A}");
    static const DispatchTable<ITestPlain>& dispatch_table();

    virtual std::int16_t Sum(std::int16_t a, std::int16_t b) = 0;  // 1
    virtual std::int16_t Swap(float* a, float* b) = 0;             // 2: in/out arguments
    virtual std::int16_t FirstByte(void* record) = 0;              // 3: a record in the caller's memory
    virtual void Clear() = 0;                                      // -552
};

}  // namespace comtest
