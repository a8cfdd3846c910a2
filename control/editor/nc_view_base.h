#pragma once
// What the program document, the program text and run control need of an
// NC editor view, without knowing its control.

#include <cstdint>
#include <string>

#include "control/kernel/parse/program_text.h"

class CNCViewBase : public TextServerSource {
public:
    virtual void SetReadOnly(bool on) = 0;
    virtual bool IsReadOnly() const = 0;
    // The caret's 0-based line and column and the line count; each optional.
    virtual void GetCaretPos(int32_t* line, int32_t* column, int32_t* lineCount) const = 0;
    // Lines from 1.
    virtual void GetSelection(int32_t& startColumn, int32_t& endColumn, int32_t& startLine, int32_t& endLine) const = 0;
    virtual bool CanEdit() const { return true; }
    virtual int PageCount() const { return 1; }
    virtual bool IsEmpty() const = 0;
    // The whole text as the file's bytes, and back.
    virtual void LoadBytes(const std::string& bytes) = 0;
    virtual std::string SaveBytes() const = 0;
    // An empty text with no changes (a new document).
    virtual void ClearText() = 0;
    virtual void SetCaretPos(int32_t line, int32_t column) = 0;
    // The context menu at a global screen point.
    virtual void ProgramMenu(int x, int y) = 0;
};
