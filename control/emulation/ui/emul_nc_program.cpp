#include "control/emulation/ui/emul_nc_program.h"

#include "control/editor/nc_view.h"

namespace emul {

int EmulNCProgram::LineCount() const { return doc_ && doc_->View() ? doc_->View()->LineCount() : 0; }

std::string EmulNCProgram::Line(int line) const {
    if (line < 1 || line > LineCount()) return {};
    // The editor counts its lines from 0.
    return doc_->View()->LineBytes(line - 1);
}

void EmulNCProgram::SetText(const std::string& text) {
    if (!doc_ || !doc_->View()) return;
    doc_->View()->SetAllBytes(text);
    // The new text is the operator's change until it is saved.
    doc_->SetModifiedFlag(true);
}

bool EmulNCProgram::Save() { return doc_ && !doc_->PathName().empty() && doc_->Save(); }

std::string EmulNCProgram::PathName() const { return doc_ ? doc_->PathName() : std::string(); }

void EmulNCProgram::AttachAsProgramText(ControlContext* ctx) {
    if (doc_) doc_->BindToController(ctx);
}

}  // namespace emul
