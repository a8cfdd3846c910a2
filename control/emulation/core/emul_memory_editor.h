#pragma once
// The program editor without a window: the text held as lines with one
// selection. The tests, the headless runner and the benchmark edit through
// it.

#include <string>
#include <vector>

#include "control/emulation/core/emul_word_editor.h"

namespace emul {

class MemoryWordEditor : public EmulWordEditor {
public:
    MemoryWordEditor() : lines_(1) {}

    int LineCount() const override { return static_cast<int>(lines_.size()); }
    std::string LineText(int line) const override;
    WordSelection Selection() const override { return selection_; }
    void Select(const WordSelection& selection) override { selection_ = selection; }
    std::string SelectedText() const override;
    void ReplaceSelection(const std::string& text) override;
    void ClearAll() override;
    void ClearSelection() override { ReplaceSelection({}); }
    int WindowHeight() const override { return height_; }
    void SetFontHeight(int height) override { fontHeight_ = height; }

    // The whole text, lines joined with "\n".
    std::string Text() const;
    void SetText(const std::string& text);
    void SetWindowHeight(int height) { height_ = height; }
    int FontHeight() const { return fontHeight_; }

private:
    // Offset of (line, column) in Text(), clamped to the text.
    std::size_t Offset(const std::string& text, int line, int column) const;

    std::vector<std::string> lines_;
    WordSelection selection_;
    int height_ = 0;
    int fontHeight_ = 0;
};

}  // namespace emul
