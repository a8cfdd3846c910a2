#pragma once
// The access patterns most items share: a register item (query reads the
// register into the field, write sends and then stores the caller's value),
// a held item (kept by the broker only) and a read-only view.

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/items/item_values.h"
#include "Lib/Nolvex/items/register_items.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

struct RegisterPlace {
    int32_t bank, number;
    Conversion conversion = Conversion::Whole;
    Strictness query = Strictness::FollowLink;
    Strictness write = Strictness::FollowLink;
};

template <typename T>
int32_t query_into(Broker& b, const RegisterPlace& r, T& field) {
    const std::string_view fw = b.firmware();
    int32_t value = to_register(r.conversion, static_cast<double>(field), fw);
    const RegisterResult result = query_register(b, r.bank, r.number, value, r.query);
    if (result.done) store_shared(field, static_cast<T>(from_register(r.conversion, value, fw)));
    return result.status;
}

template <typename T>
int32_t write_from(Broker& b, const RegisterPlace& r, T& field, T value) {
    const int32_t sent = to_register(r.conversion, static_cast<double>(value), b.firmware());
    const RegisterResult result = write_register_item(b, r.bank, r.number, sent, r.write);
    if (result.done) store_shared(field, value);
    return result.status;
}

template <typename T>
int32_t register_item(Broker& b, const NCObjectAddress& a, void* data, T& field, const RegisterPlace& r) {
    switch (a.op) {
    case NC_OP_QUERY: return query_into(b, r, field);
    case NC_OP_READ:
        // Encoded values read as what the controller can hold.
        put(data, static_cast<T>(as_read(r.conversion, static_cast<double>(load_shared(field)), b.firmware())));
        return NC_OK;
    case NC_OP_WRITE: return write_from(b, r, field, take<T>(data));
    default: return NC_ERR_OPERATION;
    }
}

// Reads a register, lets `change` rework the value and writes it back; a
// failed read ends it. 0 or the failure rule's status.
template <typename Change>
int32_t rewrite_register(Broker& b, int32_t bank, int32_t number, Change change) {
    int32_t value = 0;
    RegisterResult r = query_register(b, bank, number, value, Strictness::FollowLink);
    if (!r.done) return r.status;
    r = write_register_item(b, bank, number, change(value), Strictness::FollowLink);
    return r.done ? NC_OK : r.status;
}

// A field the host reads and, when `stored`, writes.
template <typename T>
int32_t held_item(const NCObjectAddress& a, void* data, T& field, bool stored) {
    switch (a.op) {
    case NC_OP_QUERY: return NC_OK;
    case NC_OP_READ: put(data, load_shared(field)); return NC_OK;
    case NC_OP_WRITE:
        if (!stored) return NC_ERR_OPERATION;
        store_shared(field, take<T>(data));
        return NC_OK;
    default: return NC_ERR_OPERATION;
    }
}

template <typename T>
int32_t read_only_item(const NCObjectAddress& a, void* data, T& field) {
    return held_item(a, data, field, false);
}

}  // namespace nolvex
