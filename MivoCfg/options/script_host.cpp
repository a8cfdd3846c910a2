/*
 * Drives one script interpreter in a fixed order: Init makes it, AddNamedItem gives it objects,
 * Connect allows running, and RunText runs a text. Calls made too early fail with E_UNEXPECTED.
 */
#include "MivoCfg/options/script_host.h"

#include "platform/com/user_message.h"

namespace mivocfg {

using namespace platform::com;

HRESULT CScriptHost::Init() {
    // A second Init drops the old engine and the items given to it, while connected_ keeps its
    // value.
    engine_ = std::make_unique<script::ScriptEngine>(statement_budget_,
                                                     [](std::string_view text) { show_user_message(text); });
    return S_OK;
}

HRESULT CScriptHost::AddNamedItem(const std::string& name, const std::shared_ptr<IUnknown>& object) {
    if (!engine_) return E_UNEXPECTED;
    std::shared_ptr<IDispatch> dispatch;
    if (const HRESULT hr = query(object, &dispatch); failed(hr)) return hr;
    engine_->add_named_item(name, std::move(dispatch));
    return S_OK;
}

HRESULT CScriptHost::Connect() {
    if (!engine_) return E_UNEXPECTED;
    connected_ = true;
    return S_OK;
}

HRESULT CScriptHost::RunText(std::string_view text) {
    if (!engine_ || !connected_) return E_UNEXPECTED;
    if (const auto error = engine_->run(text)) {
        // OnScriptError is virtual, so an override can change how the error appears, but not the
        // HRESULT returned here.
        OnScriptError(*error);
        return kScriptErrorShown;
    }
    return S_OK;
}

void CScriptHost::OnScriptError(const script::ScriptError& error) {
    show_user_message("Error '" + error.description + "'\nOn Line " + std::to_string(error.line));
}

}  // namespace mivocfg
