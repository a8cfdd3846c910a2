#pragma once
// The program editor control: QScintilla behind the calls the program makes
// of its editor (selection records, line and text access, change state,
// read-only lock, whole-text load and save, edit commands). The text is kept
// as the file's bytes: UTF-8 files are shown as UTF-8, anything else as
// Latin-1, and both are written back byte for byte with their own line ends.

#include <Qsci/qsciscintilla.h>

#include <cstdint>
#include <string>
#include <string_view>

// Lines from 1, as the editor's callers count them.
struct EditorSelection {
    int16_t startColumn = 0;
    int16_t endColumn = 0;
    int32_t startLine = 1;
    int32_t endLine = 1;
};

// The editor's own command numbers (WM_COMMAND to the control).
enum EditorCommand : int {
    kCmdPrint = 1006,
    kCmdPrintSetup = 1007,
    kCmdUndo = 1011,
    kCmdRedo = 1012,
    kCmdCut = 1013,
    kCmdCopy = 1014,
    kCmdPaste = 1015,
    kCmdClear = 1016,
    kCmdSelectAll = 1018,
    kCmdFind = 1021,
    kCmdRepeat = 1022,
    kCmdReplace = 1023,
    kCmdClearAll = 1033,
};

class CLEdit : public QsciScintilla {
    Q_OBJECT
public:
    explicit CLEdit(QWidget* parent = nullptr);

    // ---- whole text ----------------------------------------------------
    // Replaces the text by the bytes (no undo, change state cleared).
    void SetAllBytes(std::string_view bytes);
    std::string AllBytes() const;
    int32_t TextLength() const;
    bool IsUtf8() const;
    // The break that new lines get: the first one in the loaded text.
    std::string LineEnd() const;

    // ---- lines and selection -------------------------------------------
    int32_t LineCount() const;
    // The line's bytes without its break.
    std::string LineBytes(int32_t line) const;
    EditorSelection GetSelectionRecord() const;
    void SetSelectionRecord(const EditorSelection& selection);
    std::string SelectedBytes() const;
    void ReplaceSelection(std::string_view bytes);
    int32_t FirstVisibleLine() const;
    void SetFirstVisibleLine(int32_t line);

    // ---- state ---------------------------------------------------------
    // Changed since the last load, save or clear.
    bool ChangeState() const;
    void SetChangeState(bool changed);
    void SetLocked(bool on);
    bool CanDo(int command) const;
    void Do(int command);

    // The calls above by message number (wParam, lParam as the program
    // passes them); 0 for a message the control does not know.
    intptr_t Send(unsigned message, uintptr_t wParam, intptr_t lParam);

signals:
    // The text changed by the operator or a command (not by loading).
    void TextEdited();

protected:
    // A program shown as Latin-1 cannot hold other characters: typing or
    // pasting them is refused rather than stored as "?".
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    void OnModified();
    bool CanHold(const QString& text) const;
    // Beeps and says why when the text cannot be held; true when refused.
    bool RefuseUnheld(const QString& text);

    bool loading_ = false;
    bool forcedChange_ = false;
};
