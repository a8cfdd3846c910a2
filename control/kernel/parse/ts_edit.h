#pragma once
// The text server over an edit buffer: the hidden buffer that typed and
// generated lines are written into (and the empty default of a program
// text), or a buffer that belongs to someone else.

#include "control/kernel/parse/edit_buffer.h"
#include "control/kernel/parse/text_server.h"

class CTSEdit : public CTextServer {
public:
    CTSEdit() = default;
    // Serves a buffer owned elsewhere (it must outlive the server).
    explicit CTSEdit(EditBuffer* buffer) : edit_(buffer) {}
    ~CTSEdit() override { ReleaseEdit(); }
    CTSEdit(const CTSEdit&) = delete;
    CTSEdit& operator=(const CTSEdit&) = delete;

    // A new buffer of its own (replacing one it owned); true when created.
    bool CreateHiddenEdit();
    // Deletes the buffer when the server owns it.
    void ReleaseEdit();
    EditBuffer* Edit() { return edit_; }

    int32_t GetLineCount() override;
    int32_t LineIndex(int32_t line) override;
    int32_t LineLength(int32_t charIndex) override;
    int32_t GetLine(int32_t line, char* buffer, int32_t size) override;
    void SetSel(int32_t start, int32_t end, bool noScroll) override;
    void ReplaceSel(const char* text) override;

private:
    EditBuffer* edit_ = nullptr;
    bool owned_ = false;
};
