// The control's members for scene objects of the catalogue: each makes the
// control's render window current and hands over to the catalogue's engine
// functions.
#include <cstring>
#include <string>

#include "sim3d/control/ko3dsim_ctrl.h"
#include "sim3d/control/machine_services.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/object_record_text.h"
#include "sim3d/objects/scene_objects_api.h"

namespace ko3d {
namespace {

// The record a host hands over: its own 144 bytes, or the record's text.
bool record_of(const Variant& value, koObjectData& record) {
    // A string is ruled out first, so that text goes to the parser below and is not tried as an
    // address.
    void* address = nullptr;
    if (value.deref().get_if<std::string>() == nullptr && platform::com::succeeded(value.to(address)) && address) {
        // The address must point to a full record; the copy leaves the host's own memory
        // unchanged.
        std::memcpy(&record, address, sizeof record);
        return true;
    }
    std::string text, error;
    // A value with no text form fails silently, while text that does not parse also shows the
    // parser's message.
    if (platform::com::failed(value.to(text))) return false;
    if (ParseObjectRecordText(text, record, error)) return true;
    ShowSimMessage(4, "Cannot read the object record: %s", {error});
    return false;
}

}  // namespace

std::int16_t CKo3DSimCtrl::CreateAtLocation(const Variant& value, float x, float y, float z, std::int16_t render) {
    koObjectData record;
    // current() comes first: without a render window the call returns 0 before the record is read,
    // so no parse message appears.
    SimWindowContext* context = current();
    if (!context || !record_of(value, record)) return 0;
    const int created = SimCreateAtLocation(record, x, y, z, render);
    // Registration finds the new object again by the record's intId, so it has to follow a
    // successful creation.
    if (created) RegisterCreatedObject(*context, record.intId);
    return static_cast<std::int16_t>(created);
}

std::int16_t CKo3DSimCtrl::CreateOnNextClick(const Variant& value) {
    koObjectData record;
    // The record is only staged here, so no controller slot is taken at this point.
    if (!current() || !record_of(value, record)) return 0;
    return static_cast<std::int16_t>(SimCreateOnNextClick(record));
}

std::int16_t CKo3DSimCtrl::SetObjectName(std::int16_t intId, const std::string& name) {
    // The 0 for a missing render window is also what a zero result from the engine looks like to
    // the host.
    return current() ? static_cast<std::int16_t>(SimSetObjectName(intId, name.c_str())) : 0;
}

std::string CKo3DSimCtrl::GetNewName(const std::string& base) {
    char name[32] = {};
    // At most 31 characters are copied into the zeroed buffer, so it stays terminated; a base of
    // 40 characters loses its last 9. SimGetNewName works in this same buffer, and failure gives
    // an empty string.
    std::strncpy(name, base.c_str(), sizeof name - 1);
    if (!current() || !SimGetNewName(name)) return {};
    return name;
}

std::int16_t CKo3DSimCtrl::SetExternalID(std::int16_t intId, std::int16_t extId) {
    return current() ? static_cast<std::int16_t>(SimSetExternalID(intId, extId)) : 0;
}

std::int16_t CKo3DSimCtrl::SetObjectColor(std::int16_t intId, std::int32_t color) {
    return current() ? static_cast<std::int16_t>(SimSetObjectColor(intId, color)) : 0;
}

}  // namespace ko3d
