/*
 * Forwards the text server calls to an EditBuffer, owned or borrowed, and answers as an empty text
 * when there is none.
 */
#include "control/kernel/parse/ts_edit.h"

#include <new>

bool CTSEdit::CreateHiddenEdit() {
    ReleaseEdit();
    edit_ = new (std::nothrow) EditBuffer();
    owned_ = edit_ != nullptr;
    return owned_;
}

void CTSEdit::ReleaseEdit() {
    // A borrowed buffer is only let go; resetting both fields makes a repeated call harmless, as
    // when the destructor follows.
    if (owned_) delete edit_;
    edit_ = nullptr;
    owned_ = false;
}

int32_t CTSEdit::GetLineCount() { return edit_ ? edit_->LineCount() : 1; }
int32_t CTSEdit::LineIndex(int32_t line) { return edit_ ? edit_->LineIndex(line) : -1; }
int32_t CTSEdit::LineLength(int32_t charIndex) { return edit_ ? edit_->LineLength(charIndex) : 0; }

int32_t CTSEdit::GetLine(int32_t line, char* buffer, int32_t size) {
    return edit_ ? edit_->GetLine(line, buffer, size) : 0;
}

// Nothing scrolls: the buffer has no window.
void CTSEdit::SetSel(int32_t start, int32_t end, bool) {
    if (edit_) edit_->SetSel(start, end);
}

void CTSEdit::ReplaceSel(const char* text) {
    if (edit_) edit_->ReplaceSel(text ? text : "");
}
