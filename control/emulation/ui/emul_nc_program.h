#pragma once
// One of the application's NC program documents as the emulation edits and
// runs it: its editor's lines, its text replaced, its save and its binding to
// the controller. The document belongs to its window; once the operator (or
// the emulation's close-all) closes it, this stands for an empty document
// that can neither be saved nor run.

#include <QPointer>

#include "control/editor/nc_doc.h"
#include "control/emulation/core/emul_host.h"

namespace emul {

class EmulNCProgram : public EmulProgramDoc {
public:
    explicit EmulNCProgram(CNCDoc* doc) : doc_(doc) {}

    int LineCount() const override;
    std::string Line(int line) const override;
    void SetText(const std::string& text) override;
    bool Save() override;
    std::string PathName() const override;
    RunDocument* RunDoc() override { return doc_.data(); }
    void AttachAsProgramText(ControlContext* ctx) override;

    CNCDoc* Document() const { return doc_.data(); }

private:
    QPointer<CNCDoc> doc_;
};

}  // namespace emul
