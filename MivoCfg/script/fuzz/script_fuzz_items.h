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

using RecordingItems = std::vector<std::shared_ptr<testing::RecordingObject>>;

inline RecordingItems add_recording_items(ScriptEngine& engine) {
    RecordingItems items;
    for (const char* name : {"Options", "INI", "NM", "PRAVO", "SC", "CustomCOD"}) {
        auto object = std::make_shared<testing::RecordingObject>();
        object->answers["AxesDefined"] = platform::com::Variant(1);
        object->answers["Text"] = platform::com::Variant("text");
        engine.add_named_item(name, platform::com::query<platform::com::IDispatch>(object));
        items.push_back(std::move(object));
    }
    return items;
}

// A recorder keeps the arguments of its calls, so "NM.Take NM" makes it hold
// itself (and "NM.Take INI" with "INI.Take NM" a ring): forgetting the calls
// breaks every such ring once the run is over.
inline void forget_calls(const RecordingItems& items) {
    for (const auto& object : items) object->calls.clear();
}

// Runs `text` as an option script; true when it ended as a script must: at
// its end, or with an error on one of its lines.
inline bool runs_to_a_proper_end(std::string_view text) {
    ScriptEngine engine(kFuzzStatementBudget);
    const RecordingItems items = add_recording_items(engine);
    const auto error = engine.run(text);
    forget_calls(items);
    if (!error) return true;
    long lines = 0;
    for (const char c : text) lines += c == '\n';
    return error->line >= 0 && error->line <= lines && !error->description.empty();
}

}  // namespace mivocfg::script
