// Names, external ids and colours of scene objects.
#include <cstdio>
#include <cstring>
#include <string>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"

namespace ko3d {
namespace {

// The first word of a name (blanks and commas separate) and whether another
// follows it.
bool single_word(std::string_view text, std::string& word) {
    // Returns true when no second word follows, which includes a text with no word at all. "
    // Mill1, " gives Mill1 and true; "Mill 1" gives Mill and false.
    const auto separator = [](char c) { return c == ' ' || c == ','; };
    std::size_t i = 0;
    while (i < text.size() && separator(text[i])) ++i;
    std::size_t end = i;
    while (end < text.size() && !separator(text[end])) ++end;
    word = std::string(text.substr(i, end - i));
    std::size_t rest = end;
    while (rest < text.size() && separator(text[rest])) ++rest;
    return rest == text.size();
}

}  // namespace

// Accepts exactly one word of at most 31 characters, which leaves room for the closing zero.
// Returns 0 and keeps the old name on any refusal.
int SimSetObjectName(int intId, const char* newName) {
    SimWindowContext* context = CurrentContext();
    if (!context || !newName) return 0;
    std::string word;
    // Blanks or commas alone leave no word: the object keeps its name.
    if (!single_word(newName, word) || word.empty() || word.size() >= 32) return 0;
    koObjectData* record = ObjectRecord(FindObjectByIntID(*context, intId));
    if (!record) return 0;
    if (FindObjectByName(*context, word)) {
        ShowSimMessage(4, "The name %s already exist.\nCannot rename object %s.", {word, RecordName(*record)});
        return 0;
    }
    // Clearing the whole field first leaves no tail of a longer old name and closes the new one
    // with a zero.
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, word.data(), word.size());
    scene_views().render_all(*context);
    return 1;
}

// An extId of 0 takes the external id away and skips the check for duplicates. Any other value
// must not be in use.
int SimSetExternalID(int intId, int extId) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const RwClump object = FindObjectByIntID(*context, intId);
    koObjectData* record = ObjectRecord(object);
    if (!record) return 0;
    if (extId != 0 && FindObjectByExtID(*context, extId)) {
        ShowSimMessage(4, "The external id %d already exist.\n Cannot set external ID to object %s.",
                       {std::to_string(extId), RecordName(*record)});
        return 0;
    }
    record->extId = extId;
    // Told after the record has changed, so a part with its own copy of the record does not keep
    // the old id.
    if (object_hooks().externalIdChanged) object_hooks().externalIdChanged(*context, object, extId);
    // Only label mode 2 of the main view calls for a redraw after this change.
    if (context->mainView.labelMode == 2) scene_views().render_all(*context);
    return 1;
}

// Appends the lowest free number, counting from 1: with Box1 and Box2 taken, Box becomes Box3. The
// result is written over base, so the caller's buffer needs room for 32 bytes.
int SimGetNewName(char* base) {
    SimWindowContext* context = CurrentContext();
    if (!context || !base) return 0;
    const std::string stem(base, strnlen(base, 32));
    for (int n = 1;; ++n) {
        const std::string candidate = stem + std::to_string(n);
        // Ends the search once the name no longer fits; base is then unchanged.
        if (candidate.size() > 31) return 0;
        if (!FindObjectByName(*context, candidate)) {
            std::memcpy(base, candidate.c_str(), candidate.size() + 1);
            return 1;
        }
    }
}

// Hands only the object's root clump to SetClumpColor, while SimSetPartColor walks the whole
// hierarchy. Neither of them redraws the scene.
int SimSetObjectColor(int intId, std::int32_t colorRef) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const RwClump clump = FindObjectByIntID(*context, intId);
    if (!clump) return 0;
    const Rgb c = ColorRefToRgb(colorRef);
    SetClumpColor(clump, c.r, c.g, c.b);
    return 1;
}

// Finds the part by its external id, not the internal one. Returns 0 when there is none, but 1 for
// a part that keeps its colours.
int SimSetPartColor(int extId, std::int32_t colorRef) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const RwClump clump = FindObjectByExtID(*context, extId);
    if (!clump) return 0;
    if (RwFindTaggedClump(clump, 101)) return 1;  // a part with a marker keeps its colours
    Rgb c = ColorRefToRgb(colorRef);
    // The callback captures nothing, so the colour reaches it through the data pointer; c lives
    // until the walk is over.
    RwForAllClumpsInHierarchy(
        clump,
        [](RwClump part, void* data) {
            const Rgb& rgb = *static_cast<const Rgb*>(data);
            SetClumpColor(part, rgb.r, rgb.g, rgb.b);
            return 1;
        },
        &c);
    return 1;
}

}  // namespace ko3d
