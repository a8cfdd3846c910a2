// The PROGRAM screen's editing: the word keys, the cursor and page keys on
// the editing pages, and the write-back of every edit into the program or
// the MDI list. The cursor is restored by counting words, because every
// edit rebuilds the editor's text.
#include <algorithm>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_prog_pages.h"
#include "control/emulation/core/emul_word_editor.h"
#include "control/emulation/ui/emul_scrn_prog.h"

namespace emul {
namespace {

// The editing keys handled here, named by their key ids. A page step is eleven editor lines.
constexpr int kKeyAlter = 1109, kKeyInsert = 1117, kKeyDelete = 1126;
constexpr int kKeyPageUp = 1143, kKeyPageDown = 1144;
constexpr int kKeyUp = 1145, kKeyDown = 1150, kKeyLeft = 1151, kKeyRight = 1152;
constexpr int kPageLines = 11;

// An empty line does not count as complete, so the last character is read only when there is one.
bool ends_block(const std::string& line) { return !line.empty() && line.back() == ';'; }

}  // namespace

// Editor lines are numbered from 1. The end mark is left out here because ShowBlocks adds it again
// on each rebuild; kept, it would be stored as a block.
std::vector<std::string> CEmulScrnProg::EditorBlocks() const {
    std::vector<std::string> lines;
    const EmulWordEditor* editor = Editor();
    if (!editor) return lines;
    for (int line = 1; line <= editor->GetLastLine(); ++line) {
        std::string text = editor->GetLineText(line);
        if (!text.empty() && text[0] != '%') lines.push_back(std::move(text));
    }
    return lines;
}

// The last line is left out of the sum, and without an editor the result is 0. InsertWords
// compares two of these sums to learn how many words an edit added.
int CEmulScrnProg::WordsBeforeEndMark() const {
    const EmulWordEditor* editor = Editor();
    int words = 0;
    for (int line = 1; editor && line < editor->GetLastLine(); ++line) words += editor->CountWords(line);
    return words;
}

// Rebuilds the editor from the document, discarding what it held. Both arguments count from 0
// while the editor counts from 1, hence the +1 at the end. In EDIT the whole program goes in and
// first picks the cursor line; in MDI at most ten blocks go in, starting at first.
bool CEmulScrnProg::ShowBlocks(int first, int word) {
    EmulWordEditor* editor = Editor();
    if (editor) editor->ClearAll();
    // The text goes in at once: a long program is not appended line by line.
    std::string text;
    if (IsMdiProgramPage(true)) {
        const int count = static_cast<int>(m_pDoc.m_mdiBlocks.size());
        for (int i = first; i < first + 10 && i < count; ++i)
            if (i >= 0 && !m_pDoc.m_mdiBlocks[i].empty()) text += m_pDoc.m_mdiBlocks[i] + "\n";
        // The mark shows only when the list ends inside the window: with 12 blocks, first 0 leaves
        // 12 and gives no mark, while first 5 leaves 7 and gives one.
        if (count - first < 10) text += "%\n";
        first = 0;
    } else if (IsEditProgramPage(true)) {
        const int lines = m_pDoc.CountProgramLines();
        for (int line = 1; line <= lines; ++line) text += m_pDoc.GetProgramLine(line) + "\n";
        text += "%\n";
    }
    if (editor && !text.empty()) {
        editor->SelectLine(1);
        editor->ReplaceSelection(text);
    }
    if (IsEditProgramPage(true)) SetCurrentBlock(first, true);
    if (editor) editor->SelectWord(first + 1, word + 1);
    return true;
}

// A negative count empties the list. Otherwise the count is limited to the list's size, so
// dropping 5 of 3 blocks removes 3 instead of erasing past the end.
void CEmulScrnProg::DropExecutedBlocks(int count) {
    auto& blocks = m_pDoc.m_mdiBlocks;
    if (count < 0)
        blocks.clear();
    else
        blocks.erase(blocks.begin(), blocks.begin() + std::min<std::size_t>(count, blocks.size()));
    ShowBlocks(0, 0);
}

// Reads the blocks back from the editor, splits them, stores them and rebuilds the editor from
// what was stored. The rebuild puts the cursor on the first word even when the edit is refused, so
// callers take the word position before the call and select it again afterwards.
bool CEmulScrnProg::CommitEditor() {
    std::vector<std::string> blocks = EditorBlocks();
    if (IsMdiProgramPage(true)) {
        m_pDoc.SplitBlocks(blocks);
        // Blocks past the limit are cut from the end without an error; only a block that is too
        // long refuses the edit.
        if (blocks.size() > kMaxMdiBlocks) blocks.resize(kMaxMdiBlocks);
        // The kernel reads 127 characters of a line: a longer block would
        // run cut, so the edit is refused and the list stays as it was.
        if (!mdi_blocks_fit(blocks)) {
            ShowBlocks(0, 0);
            return false;
        }
        m_pDoc.m_mdiBlocks = std::move(blocks);
    } else if (m_pDoc.m_pProgDoc) {
        m_pDoc.SplitBlocks(blocks);
        std::string text;
        // Line breaks go between blocks and none after the last: two blocks A; and B; become
        // A;\nB;.
        for (std::size_t i = 0; i < blocks.size(); ++i) text += (i ? "\n" : "") + blocks[i];
        m_pDoc.m_pProgDoc->SetText(text);
        m_pDoc.m_pProgDoc->Save();
        // The cache is reset and the lines are counted only after the new text is in place, so
        // that m_nLines matches the edited program.
        m_pDoc.ResetBlockCache();
        m_nLines = m_pDoc.CountProgramLines();
    }
    ShowBlocks(0, 0);
    return true;
}

// Replaces the selected word with the typed one; with nothing typed the word becomes an end of
// block. On a refusal the typed text is kept for correction, as only success clears it.
int CEmulScrnProg::AlterWord() {
    std::vector<std::string> typed{m_pDoc.m_strKeyIn.empty() ? std::string(";") : m_pDoc.m_strKeyIn};
    m_pDoc.SplitBlocks(typed);
    const std::string word = typed.empty() ? std::string() : typed.front();
    // Off the editing pages ALTER does not apply, so it is silent there.
    EmulWordEditor* editor = Editor();
    if (!OnEditingPage() || !editor) return 0;
    // Splitting puts blanks between words, so a blank means more than one was typed: X1Y2 counts
    // as two and is refused.
    if (word.find(' ') != std::string::npos) return 1;
    if (word.empty()) return 0;
    const int position = editor->GetWordPosition();
    editor->ReplaceSelection(word);
    if (!CommitEditor()) {
        editor->SelectWordAt(position);
        return 1;
    }
    editor->SelectWordAt(position);
    ClearKeyIn();
    return 0;
}

// In EDIT a typed program number first tries to create that program. If there is no number, or the
// creation fails, the same text is treated as words and inserted behind the selected word.
int CEmulScrnProg::InsertWords() {
    if (GetMode() == MODE_EDIT) {
        const int number = ParseProgramNumber();
        if (number > 0 && m_pDoc.CreateProgram(number)) {
            ShowProgramPage();
            ClearKeyIn();
            return 0;
        }
    }
    EmulWordEditor* editor = Editor();
    if (!OnEditingPage() || !editor) return 0;
    std::string typed = m_pDoc.m_strKeyIn;
    // Text that begins with an end of block is cut down to that one character, so whatever follows
    // it is not inserted.
    if (typed.empty() || typed[0] == ';') typed = ";";
    WordSelection selection;
    editor->GetSelectedWordIndex(selection);
    const int line = selection.startLine;
    const std::string text = editor->GetLineText(line);
    // The clamp keeps substr within the line, as a start past its end would throw. For G00 X10;
    // with end column 3, typing Y5 gives G00Y5 X10;.
    const int column = std::clamp(selection.endColumn, 0, static_cast<int>(text.size()));
    // No blank is added: the write-back re-spaces the words.
    const std::string inserted = text == "%" ? typed : text.substr(0, column) + typed + text.substr(column);
    const int position = editor->GetWordPosition();
    // Splitting decides how many words the typed text makes, so they are counted in the rebuilt
    // editor: 6 before and 8 after move the cursor from position 3 to 5.
    const int wordsBefore = WordsBeforeEndMark();
    editor->ReplaceLine(line, inserted);
    if (!CommitEditor()) {
        editor->SelectWordAt(position);
        return 1;
    }
    // The cursor lands on the last word inserted.
    editor->SelectWordAt(position + (WordsBeforeEndMark() - wordsBefore));
    ClearKeyIn();
    return 0;
}

// With text typed, this deletes by name: on the MDI page a lone O empties the list, in EDIT a
// program number deletes that program, and other text is just cleared. With nothing typed, the
// selected word goes.
int CEmulScrnProg::DeleteWord() {
    if (!m_pDoc.m_strKeyIn.empty()) {
        if (IsMdiProgramPage(false)) {
            if (m_pDoc.m_strKeyIn == "O") {
                m_pDoc.m_mdiBlocks.clear();
                ShowBlocks(0, 0);
            }
        } else if (GetMode() == MODE_EDIT) {
            if (const int number = ParseProgramNumber(); number > 0) m_pDoc.DeleteProgram(number);
            ShowProgramPage();
        }
        ClearKeyIn();
        return 0;
    }
    EmulWordEditor* editor = Editor();
    if (!OnEditingPage() || !editor) return 0;
    const int position = editor->GetWordPosition();
    // A position below 1 means that no word is selected, so there is nothing to delete.
    if (position < 1) return 0;
    editor->ClearSelection();
    CommitEditor();
    editor->SelectWordAt(position);
    // The old position now holds the word that followed. If that is the end mark, the cursor steps
    // back to the last word before it, unless the mark is the only line.
    const int last = editor->GetLastLine();
    if (editor->SelectedText().starts_with("%") && last > 1) editor->SelectWord(last - 1, editor->CountWords(last - 1));
    return 0;
}

// On an editing page an end of block finishes the typed text and inserts it at once, without the
// INSERT key: G0X1 goes in as G0X1;. With nothing typed yet, the character takes the ordinary
// key-in path.
void CEmulScrnProg::OnKeyIn(char c) {
    std::string& typed = m_pDoc.m_strKeyIn;
    if (c == ';' && OnEditingPage() && !typed.empty()) {
        if (typed.back() != ';') typed += ';';
        OnInput();
        return;
    }
    CEmulScrn::OnKeyIn(c);
}

void CEmulScrnProg::OnInput() {
    if (InsertWords() != 0) ShowError(1);
}

void CEmulScrnProg::OnEditKey(int keyId) {
    int result = 0;
    if (keyId == kKeyAlter)
        result = AlterWord();
    else if (keyId == kKeyInsert)
        result = InsertWords();
    else if (keyId == kKeyDelete)
        result = DeleteWord();
    if (result != 0) ShowError(1);
}

void CEmulScrnProg::OnCursorKey(int keyId) {
    EmulWordEditor* editor = Editor();
    if (!OnEditingPage() || !editor) return;
    if (keyId == kKeyRight || keyId == kKeyLeft) editor->MoveWord(keyId == kKeyRight);
    if (keyId == kKeyDown || keyId == kKeyUp) editor->MoveLine(keyId == kKeyDown);
    // In EDIT the program's current block follows the cursor; caret lines count from 1 and blocks
    // from 0. In MDI moving the cursor leaves the current block alone.
    if (GetMode() == MODE_EDIT) SetCurrentBlock(editor->GetCaretLine() - 1, true);
}

// The keys turn directory pages in EDIT chapter 1, move eleven lines in the program, and jump to
// either end of the MDI blocks, which ShowBlocks limits to ten.
void CEmulScrnProg::OnPageKey(int keyId) {
    const bool down = keyId == kKeyPageDown;
    if (keyId != kKeyPageDown && keyId != kKeyPageUp) return;
    if (GetMode() == MODE_EDIT && GetChapter() == 1) return ShowDirectoryPage(down ? 1 : -1);
    EmulWordEditor* editor = Editor();
    if (!editor) return;
    const int last = editor->GetLastLine();
    // The end mark is reached only from a block that is complete.
    const int lastReachable = last > 1 && !ends_block(editor->GetLineText(last - 1)) ? last - 1 : last;
    if (IsEditProgramPage(false)) {
        int line = std::clamp(editor->GetCaretLine() + (down ? kPageLines : -kPageLines), 1, std::max(1, last));
        if (down && line == last) line = lastReachable;
        editor->SelectWord(line, 1);
        SetCurrentBlock(line - 1, true);
    } else if (IsMdiProgramPage(false)) {
        editor->SelectWord(down ? lastReachable : 1, 1);
    }
}

// The message is cleared on whichever page is shown; the return to the first word happens only on
// the program editing page.
void CEmulScrnProg::OnReset() {
    m_pDoc.m_strMessage.clear();
    if (!IsEditProgramPage(false)) return;
    if (EmulWordEditor* editor = Editor()) editor->SelectWord(1, 1);
    SetCurrentBlock(0, true);
}

// Does nothing during a run. MEM only moves the current block to the start, while EDIT and MDI
// rebuild the editor from the document.
void CEmulScrnProg::Rewind() {
    if (Running()) return;
    if (GetMode() == MODE_MEM) SetCurrentBlock(0, true);
    if (GetMode() == MODE_EDIT || GetMode() == MODE_MDI) ShowBlocks(0, 0);
}

void CEmulScrnProg::ShowProgramPage() {
    const int mode = GetMode();
    if (mode != MODE_MEM && mode != MODE_EDIT && mode != MODE_MDI) return;
    // Chapter 0 is the program in MEM and EDIT, where EDIT keeps its directory in chapter 1; in
    // MDI the blocks are chapter 1.
    m_pDoc.m_nProgChapter[mode] = mode == MODE_MDI ? 1 : 0;
    Activate();
}

}  // namespace emul
