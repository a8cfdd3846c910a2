#pragma once
// The axis objects a renderer hands out (GetNMAxis, GetPVAxis, GetSCAxis):
// the tuning of one configured axis, read and changed in place. Each shares
// its record with the renderer, so it stays valid after the renderer goes;
// one without a record (an empty slot, or made directly by a client) fails
// every member with E_FAIL.

#include <memory>

#include "MivoCfg/render/ctl_records.h"
#include "MivoCfg/renderer_interfaces.h"

namespace mivocfg {

// SPU and Accel, which every family's record begins with.
template <class I, class Record>
class CAxisObject : public platform::com::DispatchObject<I> {
public:
    CAxisObject() = default;
    explicit CAxisObject(std::shared_ptr<Record> record) : record_(std::move(record)) {}

    HRESULT get_SPU(double* value) override { return Get(&AxisConfig::spu, value); }
    HRESULT put_SPU(double value) override { return Put(&AxisConfig::spu, value); }
    HRESULT get_Accel(double* value) override { return Get(&AxisConfig::accel, value); }
    HRESULT put_Accel(double value) override { return Put(&AxisConfig::accel, value); }

protected:
    template <class Owner>
    HRESULT Get(double Owner::*field, double* value) {
        if (!record_) return platform::com::E_FAIL;
        *value = record_.get()->*field;
        return platform::com::S_OK;
    }
    template <class Owner>
    HRESULT Put(double Owner::*field, double value) {
        if (!record_) return platform::com::E_FAIL;
        record_.get()->*field = value;
        return platform::com::S_OK;
    }

private:
    std::shared_ptr<Record> record_;
};

// The servo tuning of the NextMove and networked axes. The NextMove axis
// offers these to scripts; the networked one to C++ callers only.
template <class Base>
class CServoAxisObject : public Base {
public:
    using Base::Base;

    virtual HRESULT get_KP(double* value) { return this->Get(&ServoAxisConfig::kp, value); }
    virtual HRESULT put_KP(double value) { return this->Put(&ServoAxisConfig::kp, value); }
    virtual HRESULT get_KI(double* value) { return this->Get(&ServoAxisConfig::ki, value); }
    virtual HRESULT put_KI(double value) { return this->Put(&ServoAxisConfig::ki, value); }
    virtual HRESULT get_KD(double* value) { return this->Get(&ServoAxisConfig::kd, value); }
    virtual HRESULT put_KD(double value) { return this->Put(&ServoAxisConfig::kd, value); }
    virtual HRESULT get_KV(double* value) { return this->Get(&ServoAxisConfig::kv, value); }
    virtual HRESULT put_KV(double value) { return this->Put(&ServoAxisConfig::kv, value); }
    virtual HRESULT get_KVFF(double* value) { return this->Get(&ServoAxisConfig::kvff, value); }
    virtual HRESULT put_KVFF(double value) { return this->Put(&ServoAxisConfig::kvff, value); }
    virtual HRESULT get_IntRange(double* value) { return this->Get(&ServoAxisConfig::int_range, value); }
    virtual HRESULT put_IntRange(double value) { return this->Put(&ServoAxisConfig::int_range, value); }
    virtual HRESULT get_Decel(double* value) { return this->Get(&ServoAxisConfig::decel, value); }
    virtual HRESULT put_Decel(double value) { return this->Put(&ServoAxisConfig::decel, value); }
    virtual HRESULT get_FollowErr(double* value) { return this->Get(&ServoAxisConfig::follow_err, value); }
    virtual HRESULT put_FollowErr(double value) { return this->Put(&ServoAxisConfig::follow_err, value); }
};

class CNMAxis : public CServoAxisObject<CAxisObject<IMivoNMAxis, ServoAxisConfig>> {
public:
    using CServoAxisObject::CServoAxisObject;
};

class CPVAxis : public CAxisObject<IMivoPVAxis, StepAxisConfig> {
public:
    using CAxisObject::CAxisObject;
};

class CSCAxis : public CServoAxisObject<CAxisObject<IMivoSCAxis, SCAxisConfig>> {
public:
    using CServoAxisObject::CServoAxisObject;
};

}  // namespace mivocfg
