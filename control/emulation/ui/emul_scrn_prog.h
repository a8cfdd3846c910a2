#pragma once
// The PROGRAM screen (screen 1): by mode, the program around the executing
// block, the program check, the current and next blocks with the modal
// codes, the word-by-word editor of the current program, the MDI blocks,
// the program directory, program and word search, and READ and PUNCH of
// *.NC files. Its chapter is kept per mode; all state that outlives the
// object lives in the document.

#include <string>

#include "control/emulation/core/emul_scrn.h"

namespace emul {

class EmulWordEditor;

class CEmulScrnProg : public CEmulScrn {
public:
    explicit CEmulScrnProg(CEmulDoc& doc);

    void DrawTitle() override;
    void DrawBody(bool toFirst) override;
    void FormatKeyInLine() override;
    void DrawSoftKeys() override;
    void Activate() override;
    bool SetCurrentBlock(int line, bool force) override;
    bool ShowBlocks(int first, int word) override;
    void DropExecutedBlocks(int count) override;
    void DrawModalCodes() override;
    void Layout() override;
    void ShowPositions() override;
    void Update(ControlContext* ctx) override;
    void OnReset() override;
    void OnSoftKey(int index) override;
    void OnPageKey(int keyId) override;
    void OnCursorKey(int keyId) override;
    void OnKeyIn(char c) override;
    void OnInput() override;
    void OnEditKey(int keyId) override;
    int GetChapter() const override;
    int GetPage() const override { return 0; }
    int GetLastPage() const override { return 0; }

    bool IsEditProgramPage(bool evenWhileRunning) const;
    bool IsMdiProgramPage(bool evenWhileRunning) const;
    void ShowProgramPage();
    void Rewind();
    void SearchProgram();
    void SearchWord(bool forward);
    void ReadProgram();
    void PunchProgram();
    void DeleteNamedProgram();
    // 0 done, 1 "INVALID INPUT !".
    int AlterWord();
    int InsertWords();
    int DeleteWord();
    // Writes the edited text back; false when MDI blocks would not fit.
    bool CommitEditor();
    void CacheProgramLines(int first, int rows);
    void ShowCurrentBlockWords(int block);
    void ShowNextBlockWords(int block);
    void ShowDirectoryPage(int delta);
    void FormatCurrentPage();
    void FormatNextPage();

    bool CheckKeys() const { return m_bCheckKeys; }
    int DirectoryPage() const { return m_nDirPage; }

private:
    enum class Page { None, Lines, Check, Current, Next, EditProgram, Directory, Mdi };
    Page CurrentPage() const;
    bool Running() const;
    bool OnEditingPage() const { return IsEditProgramPage(false) || IsMdiProgramPage(false); }
    EmulWordEditor* Editor() const;
    void StoreAndActivate(int chapter, int level, bool checkKeys);
    void SoftKeysMem(int index);
    void SoftKeysEdit(int index);
    void SoftKeysMdi(int index);
    void DrawLabels();
    void FormatLinePage();
    void FormatCheckPage();
    void FormatDirectoryPage();
    void FormatMdiPage();
    void MergeRows();
    void WriteBlockWords(int block, int firstColumn);
    void UpdateValue(int slot, double value, const char* format, int row, int col);
    // The editor's lines that hold blocks (not empty, not the end mark).
    std::vector<std::string> EditorBlocks() const;
    int WordsBeforeEndMark() const;
    bool CopyFile(const std::string& from, const std::string& to) const;

    bool m_bCheckKeys = false;
    int m_nDirPage = 1;
    // The program's line count, taken when a page is built or edited: the
    // refresh during a run reads no more of the program than its new line.
    int m_nLines = 0;
};

}  // namespace emul
