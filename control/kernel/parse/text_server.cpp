/*
 * Builds whole-line selection, replacement and insertion from the primitives a concrete server
 * supplies, with "cannot tell" answers for the optional queries.
 */
#include "control/kernel/parse/text_server.h"

int32_t CTextServer::SelectLine(int32_t line) {
    const int32_t index = LineIndex(line);
    if (index < 0) return index;
    SetSel(index, index + LineLength(index), true);
    return index;
}

void CTextServer::ReplaceLine(int32_t line, const char* text) {
    // Replacing the selection of a line that is not there would overwrite
    // whatever happened to be selected.
    if (SelectLine(line) < 0) return;
    ReplaceSel(text);
}

int32_t CTextServer::InsertLine(int32_t line, const char* text) {
    if (line < 0) line = GetLineCount();
    int32_t index = LineIndex(line);
    while (index < 0 && line > 0) index = LineIndex(--line);
    if (index < 0) index = 0;
    SetSel(index, index, true);
    ReplaceSel(text);
    return 1;
}

void CTextServer::ClearSel() { ReplaceSel(""); }

int32_t CTextServer::LinesWithoutAny(int32_t, const char*) { return 0; }

bool CTextServer::ViewLine(int32_t, int32_t, std::string_view&) { return false; }
