#pragma once
// A read-only copy of an editor's text, taken when a run starts, so that the
// run thread reads a stable program while the operator scrolls the window.
// The copy is made once; line starts are found lazily, so that reading line
// n costs only the walk from the last line start known.
//
// Lines end at "\r\n", "\n" or a lone "\r", as the editor itself counts
// them: programs written on any system read the same.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "control/kernel/parse/text_server.h"

class CTSLEdit : public CTextServer {
public:
    // `lineCount` is the editor's count of the same text.
    CTSLEdit(std::string text, int32_t lineCount);

    int32_t GetLineCount() override { return lineCount_; }
    // Lines are addressed directly: 0 for every line that exists.
    int32_t LineIndex(int32_t line) override;
    // The length of the line numbered `charIndex`.
    int32_t LineLength(int32_t charIndex) override;
    int32_t GetLine(int32_t line, char* buffer, int32_t size) override;
    // The copy never changes.
    void SetSel(int32_t, int32_t, bool) override {}
    void ReplaceSel(const char*) override {}
    int32_t InsertLine(int32_t, const char*) override { return 1; }

    // The whole line, however long (renumbering must not cut lines).
    std::string Line(int32_t line);
    // Line starts found so far (the first line's included).
    int32_t KnownStarts();

private:
    // Finds the start of the line; the text's size when it does not exist.
    std::size_t StartOf(int32_t line);
    std::size_t EndOf(std::size_t start) const;

    std::mutex mutex_;  // the run thread and the window may both read
    const std::string text_;
    const int32_t lineCount_;
    std::vector<std::size_t> starts_;
};

// The number of lines the editor shows for the text (one more than the line
// breaks in it).
int32_t count_lines(const std::string& text);
