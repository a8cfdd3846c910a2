#pragma once
// The NC program editor view: the editor control with colouring by address
// letter, the read-only lock with its grey background, the program menu,
// one-line wheel scrolling, the evaluate-selection command, and the word
// on the status bar when typing meets the lock.

#include "control/editor/ledit.h"
#include "control/editor/nc_view_base.h"

class NCLexer;
class QMenu;

class CNCLEditView : public CLEdit, public CNCViewBase {
    Q_OBJECT
public:
    static constexpr unsigned kPreferencesChanged = 13556;
    static constexpr int kEvaluateCommand = 32950;
    // A question some windows ask of every child, and the editor's answer.
    static constexpr unsigned kQueryMessage = 13555;
    static constexpr intptr_t kQueryAnswer = 34;

    explicit CNCLEditView(QWidget* parent = nullptr);

    void SetReadOnly(bool on) override;
    bool IsReadOnly() const override { return readOnly_; }
    void GetCaretPos(int32_t* line, int32_t* column, int32_t* lineCount) const override;
    void GetSelection(int32_t& startColumn, int32_t& endColumn, int32_t& startLine, int32_t& endLine) const override;
    bool IsEmpty() const override { return TextLength() == 0; }
    std::unique_ptr<CTextServer> CreateTextServer() override;
    void LoadBytes(const std::string& bytes) override;
    std::string SaveBytes() const override { return AllBytes(); }
    void ClearText() override;
    void SetCaretPos(int32_t line, int32_t column) override;
    void ProgramMenu(int x, int y) override;

    void SetEditorFont(const QFont& font);
    // Takes the colour table and editor settings in again and repaints.
    void RefreshColors();
    NCLexer* Lexer() const { return lexer_; }
    // The style of the byte at a position (what colour it is drawn in).
    int StyleAt(int32_t position);
    QColor StyleColor(int style) const;

    // Evaluate: a one-line selection shorter than 128 characters is
    // replaced by its value; false (and a beep) when it is no expression.
    bool CanEvaluate() const;
    bool EvaluateSelection();
    void DeleteCaretLine();

signals:
    // The document adds its own commands to the program menu.
    void ExtendProgramMenu(QMenu* menu);

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A locked program refuses typing: the operator hears it and reads why
    // on the status bar, with the way to unlock it.
    void TellLocked();

    NCLexer* lexer_;
    bool readOnly_ = false;
    QColor normalPaper_;
    QColor readOnlyPaper_{225, 225, 225};
};
