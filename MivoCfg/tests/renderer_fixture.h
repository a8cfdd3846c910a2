#pragma once
// A controller renderer created by ProgID and called by name, as the option
// script calls it, with its rendering read back from a fresh MivoINI.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MivoCfg/tests/temp_folder.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"

namespace mivocfg::testing {

using namespace platform::com;

// How a call ended: its result code, result value and failure text.
struct Outcome {
    HRESULT hr;
    Variant result;
    std::string reason;
};

inline Outcome call_by_name(IDispatch& target, const std::string& member, const std::vector<Variant>& args,
                            unsigned kinds = kMethod | kPropertyGet) {
    Outcome outcome{S_OK, {}, {}};
    (void)take_exception_description();  // nothing left over from earlier calls
    outcome.hr = invoke_by_name(target, member, kinds, args, &outcome.result);
    outcome.reason = take_exception_description();
    return outcome;
}

class Renderer {
public:
    explicit Renderer(const std::string& prog_id) { EXPECT_EQ(create_instance(prog_id, &object_), S_OK) << prog_id; }

    IDispatch& object() { return *object_; }
    const std::shared_ptr<IDispatch>& pointer() const { return object_; }

    Outcome call(const std::string& member, const std::vector<Variant>& args = {}) {
        return call_by_name(*object_, member, args);
    }
    // A call that must succeed; its result.
    Variant ok(const std::string& member, const std::vector<Variant>& args = {}) {
        const Outcome outcome = call(member, args);
        EXPECT_EQ(outcome.hr, S_OK) << member << ": " << outcome.reason;
        return outcome.result;
    }

    // Renders into a new MivoINI; that object, for reading keys back.
    std::shared_ptr<IDispatch> render() {
        std::shared_ptr<IDispatch> ini;
        EXPECT_EQ(create_instance("MivoCfg.MivoINI", &ini), S_OK);
        EXPECT_EQ(call("RenderConfiguration", {Variant(ini)}).hr, S_OK);
        return ini;
    }
    // The value of one rendered key, "(none)" when it was not written.
    std::string key(const std::string& section, const std::string& name) { return value_of(*render(), section, name); }
    // The rendered file as SaveINI writes it, line ends as "\n".
    std::string text() {
        TempFolder folder;
        const std::shared_ptr<IDispatch> ini = render();
        EXPECT_EQ(call_by_name(*ini, "SaveINI", {folder / "out.cfg"}).hr, S_OK);
        std::string saved = folder.read("out.cfg");
        std::erase(saved, '\r');
        return saved;
    }

    static std::string value_of(IDispatch& ini, const std::string& section, const std::string& name) {
        return call_by_name(ini, "GetString", {section, name, "(none)"}).result.as<std::string>().value_or("?");
    }

private:
    std::shared_ptr<IDispatch> object_;
};

}  // namespace mivocfg::testing
