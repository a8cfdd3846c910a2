#pragma once
// The contract between the hosts of option settings (the package wizard's
// options page and the configuration utility's) and the option plug-in
// libraries: the entry point, the settings-dialog object and the host
// interface handed to it. The member functions are plain virtual functions
// in a fixed order, so a plug-in built apart from its host keeps working.

#include <cstdint>
#include <memory>

#include "MivoCfg/interfaces.h"

class QWidget;

namespace kitoption {

using platform::com::HRESULT;

// A placement in the host page's client coordinates.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// What a host offers its plug-in dialogs.
class ITKOptionHost {
public:
    // Stores the host's option manager (a new reference) and returns 0; a
    // host without one throws kitoption::ComError with E_POINTER.
    virtual HRESULT GetOptionMgr(std::shared_ptr<mivocfg::IMivoOptionMgr>* manager) = 0;

protected:
    ~ITKOptionHost() = default;
};

// A plug-in's settings window for one option. The object counts its own
// references and deletes itself when the last one goes (Release).
class IOptionDialog {
public:
    // A failure makes the host release the object and list the option
    // without settings.
    virtual HRESULT Init(const std::shared_ptr<mivocfg::IMivoOptionObj>& option, ITKOptionHost* host, QWidget* page,
                         RECT placement) = 0;
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    // 1 when the technician just ticked the option, 0 when the tick went.
    virtual std::int32_t Enable(std::int32_t enabled) = 0;
    virtual std::int32_t Show(std::int32_t show, std::int32_t enable) = 0;
    virtual std::int32_t LoadDefaults() = 0;
    // 0 lets the host go on; `changed` is set by the plug-in when something changed.
    virtual std::int32_t Save(std::int32_t enabled, std::int32_t installed, std::int32_t commit,
                              std::int32_t* changed) = 0;
    virtual std::int32_t SetInchUnits(std::int32_t inch) = 0;

protected:
    ~IOptionDialog() = default;
};

// The plug-in's one entry point, exported with C linkage: a new dialog with
// one reference for the caller, or null when the text names none.
using CreateOptionDialogFn = IOptionDialog* (*)(const char* function_text);
inline constexpr const char* kCreateOptionDialog = "CreateOptionDialog";

}  // namespace kitoption
