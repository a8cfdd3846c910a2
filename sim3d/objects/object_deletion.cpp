// Deleting the object under the mouse after the user confirms it.
#include <cstring>
#include <string>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/protocol_codes.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"
#include "sim3d/objects/scene_picking.h"

namespace ko3d {
namespace {

// Used when the language file has no text, and in every mode that does not consult it.
constexpr const char* kDeleteQuestion = "Are you sure you want to delete %s";

// The question's text comes from the language file: only its one expected
// %s takes the name; any other conversion in it stays as written.
std::string fill_name(std::string_view format, std::string_view name) {
    // One pass over the format, so a percent sign inside the name is never interpreted. With the
    // name Box1, "Delete %s? 100%% %d" becomes "Delete Box1? 100% %d"; a second %s would stay as
    // written.
    std::string text;
    bool filled = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else if (!filled && format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            text += name;
            filled = true;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

struct Question {
    std::string caption;
    std::string format;
};

// Only one mode looks the question up in the language file. A failed lookup can also come back as
// the text "String not found", so both signs are checked before the text is used.
Question question_of_mode(int mode) {
    if (mode == kModeKelvast) {
        const LanguageText text = GetLanguageString(kApplicationStrings, "DeleteObject");
        const bool found = text.lookedUp && text.text != "String not found";
        return {"Kelvast", found ? text.text : kDeleteQuestion};
    }
    return {mode == kModeTovrana ? "TOVrana" : "Graphic Display", kDeleteQuestion};
}

// Any answer other than yes counts as a refusal.
bool confirmed(const SimWindowContext& context, const Question& q, std::string_view name) {
    SimMessageBox box;
    box.owner = context.hostWindow;
    box.caption = q.caption;
    box.text = fill_name(q.format, name);
    box.style = SimBoxStyle::yesNoWarning;
    return host_sink().show_message_box(box) == kSimAnswerYes;
}

// Tells the host, with a copy of the name taken before the object goes.
void destroy_and_tell(SimWindowContext& context, RwClump clump) {
    const koObjectData* record = ObjectRecord(clump);
    const std::string name = record ? RecordName(*record) : std::string();
    const int id = record ? record->intId : 0;
    DestroySceneObject(clump);
    // The host gets a pointer into the local name, good only for the duration of this call; a
    // handler that needs the name later must copy it.
    host_sink().send_message(context.hostWindow, WM_SIM_OBJECT_DELETED, reinterpret_cast<std::uintptr_t>(name.c_str()),
                             id);
}

// Position runs from 1 to 3. Returns 0 for an empty position, whose stored id is 0.
RwClump plate_of(SimWindowContext& context, const koObjectData& jig, int position) {
    const int id = static_cast<int>(jig.scale[position - 1]);
    return id ? FindObjectByIntID(context, id) : 0;
}

// Returns 1 when something was deleted, 0 when the user declined, and -1 when the caller should go
// on with its ordinary question for the clicked object.
int delete_weld_jig(SimWindowContext& context, RwClump jig, RwClump hitPart, const Question& q) {
    koObjectData& record = *ObjectRecord(jig);
    const int tag = RwGetClumpTag(hitPart);
    if (tag >= 101 && tag <= 103) {
        // Marker tags 101..103 stand for positions 1..3: tag 102 looks up position 2, whose id is
        // in scale[1].
        if (const RwClump plate = plate_of(context, record, tag - 100)) {
            if (!confirmed(context, q, RecordName(*ObjectRecord(plate)))) return 0;
            // The jig outlives its plate, so its marker is switched off and its stored id cleared;
            // otherwise the record would still name a plate that is gone.
            RwSetClumpState(hitPart, rwOFF);
            record.scale[tag - 101] = 0;
            destroy_and_tell(context, plate);
            scene_views().render_all(context);
            return 1;
        }
        return -1;  // an empty marker: the jig itself is asked for
    }
    if (!confirmed(context, q, RecordName(record))) return 0;
    // The plates go before the jig because their ids are stored in the jig's record. The host
    // hears of each plate separately, and one confirmation covers them all.
    for (int position = 1; position <= 3; ++position) {
        if (const RwClump plate = plate_of(context, record, position)) destroy_and_tell(context, plate);
    }
    const std::string name = RecordName(record);
    const int id = record.intId;
    DestroySceneObject(jig);
    scene_views().render_all(context);
    host_sink().send_message(context.hostWindow, WM_SIM_OBJECT_DELETED, reinterpret_cast<std::uintptr_t>(name.c_str()),
                             id);
    return 1;
}

}  // namespace

// Picks the object, asks, destroys, redraws and then tells the host. Returns 1 only after a
// deletion, and only then leaves the click mode, so a miss or a declined question lets the user
// click again.
int DeleteObjectOnClick(SimWindowContext& context, CameraView& view, std::uint32_t mouse) {
    const Question q = question_of_mode(engine().mode);
    SceneHit hit;
    const int mx = static_cast<std::int16_t>(mouse & 0xffff), my = static_cast<std::int16_t>(mouse >> 16);
    if (!scene_picker().pick(context, view, mx, my, hit) || !hit.clump) return 0;
    const RwClump root = RwGetClumpRoot(hit.clump);
    koObjectData* record = ObjectRecord(root);
    // Things without a record are not objects of the scene and cannot be deleted here.
    if (!record) return 0;
    const std::string type(record->type, strnlen(record->type, 32));
    if (type == "WELDJIG1") {
        const int result = delete_weld_jig(context, root, hit.clump, q);
        // A negative result falls through to the ordinary deletion below.
        if (result >= 0) {
            if (result == 1) view.nextClickMode = 0;
            return result;
        }
    }
    if (!confirmed(context, q, RecordName(*record))) return 0;
    // The cable joins the machine and the gun, so it goes when either end does. The handle is
    // cleared so that nothing uses the destroyed clump.
    if ((type == "WELDING" || type == "WELDGUN") && context.weldCable) {
        RwDestroyClump(context.weldCable);
        context.weldCable = 0;
    }
    if (root == context.mainRobot) context.mainRobot = 0;
    // The envelope clump is only switched off, not destroyed, and only when it currently belongs
    // to this object.
    if (record->envelopeShown && context.envelopeOwner == record->intId && context.envelopeClump)
        RwSetHierarchyState(context.envelopeClump, rwOFF);  // the envelope of a robot that goes
    // Name and id are copied before the object goes, because the message is sent after its
    // destruction.
    const std::string name = RecordName(*record);
    const int id = record->intId;
    DestroySceneObject(root);
    scene_views().render_all(context);
    host_sink().send_message(context.hostWindow, WM_SIM_OBJECT_DELETED, reinterpret_cast<std::uintptr_t>(name.c_str()),
                             id);
    view.nextClickMode = 0;
    return 1;
}

}  // namespace ko3d
