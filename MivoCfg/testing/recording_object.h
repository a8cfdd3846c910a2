#pragma once
// A dispatch object for script tests: it answers to any member name and
// records every call. A few names behave on their own: "Missing" is not
// there, "Fail" fails with a description, "Double" writes twice its first
// argument back into it and answers the old value, "Self" answers the
// object itself; every other member answers what `answers` holds for it.

#include <map>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"
#include "platform/files/files.h"

namespace mivocfg::testing {

class RecordingObject : public platform::com::Implements<platform::com::IDispatch> {
public:
    struct Call {
        std::string member;
        unsigned kinds;
        std::vector<platform::com::Variant> args;  // values, references followed
    };

    // More calls than this are not kept (random scripts make many).
    static constexpr std::size_t kMaxCalls = 10000;

    platform::com::HRESULT id_of_name(std::string_view name, platform::com::DispId* id) override {
        if (platform::equals_nocase(name, "Missing")) return platform::com::DISP_E_UNKNOWNNAME;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (platform::equals_nocase(names_[i], name)) {
                *id = static_cast<platform::com::DispId>(i);
                return platform::com::S_OK;
            }
        }
        names_.emplace_back(name);
        *id = static_cast<platform::com::DispId>(names_.size() - 1);
        return platform::com::S_OK;
    }

    platform::com::HRESULT invoke(platform::com::DispId id, unsigned kinds,
                                  std::span<const platform::com::Variant> args,
                                  platform::com::Variant* result) override {
        using platform::com::Variant;
        const std::string& member = names_.at(static_cast<std::size_t>(id));
        if (calls.size() < kMaxCalls) {
            Call call{member, kinds, {}};
            for (const Variant& arg : args) call.args.push_back(arg.deref());
            calls.push_back(std::move(call));
        }
        if (platform::equals_nocase(member, "Fail")) return platform::com::raise_exception("Recorded failure");
        Variant answer;
        if (platform::equals_nocase(member, "Double") && !args.empty()) {
            answer = args[0].deref();
            if (Variant* target = args[0].ref_target()) *target = Variant(2 * answer.as<std::int32_t>().value_or(0));
        } else if (platform::equals_nocase(member, "Self")) {
            answer = Variant(
                std::static_pointer_cast<platform::com::IUnknown>(query_interface(platform::com::IUnknown::kIid)));
        } else if (const auto found = answers.find(member); found != answers.end()) {
            answer = found->second;
        }
        if (result) *result = answer;
        return platform::com::S_OK;
    }

    std::vector<Call> calls;
    std::map<std::string, platform::com::Variant> answers;

private:
    std::vector<std::string> names_;
};

}  // namespace mivocfg::testing
