#pragma once
// The host of one pass of the option script: it makes the interpreter,
// hands it the named items, runs texts, and shows a script error to the
// person at the machine as "Error '<description>'\nOn Line <n>".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "MivoCfg/script/script_engine.h"
#include "platform/com/dispatch.h"

namespace mivocfg {

class CScriptHost {
public:
    // A text that fails reports this (after the error was shown).
    static constexpr platform::com::HRESULT kScriptErrorShown = platform::com::make_hresult(0x80020101);

    explicit CScriptHost(std::uint64_t statement_budget) : statement_budget_(statement_budget) {}
    virtual ~CScriptHost() = default;

    // Makes the interpreter; it is built in, so this cannot fail.
    platform::com::HRESULT Init();
    // E_NOINTERFACE for an object without a dispatch interface.
    platform::com::HRESULT AddNamedItem(const std::string& name,
                                        const std::shared_ptr<platform::com::IUnknown>& object);
    platform::com::HRESULT Connect();
    // Runs `text` at once; a script error is shown through OnScriptError.
    platform::com::HRESULT RunText(std::string_view text);

    virtual void OnScriptError(const script::ScriptError& error);

private:
    std::uint64_t statement_budget_;
    std::unique_ptr<script::ScriptEngine> engine_;
    bool connected_ = false;
};

}  // namespace mivocfg
