#pragma once
// The six objects an option script sees, as recording objects, for running
// random scripts: whatever a script calls is answered and nothing is done.

#include <memory>
#include <vector>

#include "MivoCfg/script/script_engine.h"
#include "MivoCfg/testing/recording_object.h"

namespace mivocfg::script {

// Small, so that a random loop ends quickly.
inline constexpr std::uint64_t kFuzzStatementBudget = 20000;

// The objects a script sees. A recorder keeps the arguments of its calls,
// so "NM.Take NM" makes it hold itself (and "NM.Take INI" with "INI.Take NM"
// a ring): the items forget every recorded call when they go, which breaks
// every such ring whatever the script did.
class RecordingItems {
public:
    RecordingItems() = default;
    RecordingItems(RecordingItems&&) = default;
    RecordingItems& operator=(RecordingItems&&) = delete;
    ~RecordingItems() {
        for (const auto& object : objects) object->calls.clear();
    }

    std::vector<std::shared_ptr<testing::RecordingObject>> objects;
};

[[nodiscard]] inline RecordingItems add_recording_items(ScriptEngine& engine) {
    RecordingItems items;
    for (const char* name : {"Options", "INI", "NM", "PRAVO", "SC", "CustomCOD"}) {
        auto object = std::make_shared<testing::RecordingObject>();
        object->answers["AxesDefined"] = platform::com::Variant(1);
        object->answers["Text"] = platform::com::Variant("text");
        engine.add_named_item(name, platform::com::query<platform::com::IDispatch>(object));
        items.objects.push_back(std::move(object));
    }
    return items;
}

// Runs `text` as an option script; true when it ended as a script must: at
// its end, or with an error on one of its lines.
inline bool runs_to_a_proper_end(std::string_view text) {
    ScriptEngine engine(kFuzzStatementBudget);
    const RecordingItems items = add_recording_items(engine);
    const auto error = engine.run(text);
    if (!error) return true;
    long lines = 0;
    for (const char c : text) lines += c == '\n';
    return error->line >= 0 && error->line <= lines && !error->description.empty();
}

}  // namespace mivocfg::script
