#pragma once
// A read-only text server over a program file on disk, for runs without an
// editor (the headless runner, benchmarks). A file up to a size limit is
// read once into memory: the line index, the sub-program pre-scan and the
// run all work on that one copy, which is also the text the index counted
// even when the file changes on disk meanwhile. A longer file is counted in
// one pass and its lines are then read on demand, sequential reading from a
// small buffer and jumps through a sparse table of line offsets, so that
// memory stays bounded whatever the length of the program.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/kernel/parse/text_server.h"

class CTSFile : public CTextServer {
public:
    // Files up to this size are held whole.
    static constexpr int64_t kWholeFileLimit = 32 * 1024 * 1024;

    // The server, or null with a message when the file cannot be read.
    static std::unique_ptr<CTSFile> Open(const std::string& path, std::string& error,
                                         int64_t wholeFileLimit = kWholeFileLimit);
    ~CTSFile() override;
    CTSFile(const CTSFile&) = delete;
    CTSFile& operator=(const CTSFile&) = delete;

    int32_t GetLineCount() override { return lineCount_; }
    // 0 for every line that exists: lines are addressed directly.
    int32_t LineIndex(int32_t line) override;
    int32_t LineLength(int32_t) override { return 0; }
    int32_t GetLine(int32_t line, char* buffer, int32_t size) override;
    // The file is never changed.
    void SetSel(int32_t, int32_t, bool) override {}
    void ReplaceSel(const char*) override {}
    int32_t InsertLine(int32_t, const char*) override { return 1; }
    // Whole stretches of lines between two entries of the line-offset table,
    // searched in the buffer without cutting them into lines.
    int32_t LinesWithoutAny(int32_t line, const char* chars) override;
    // A line of a file held whole, seen in its buffer.
    bool ViewLine(int32_t line, int32_t size, std::string_view& text) override;
    // True when the whole file is in memory.
    bool HoldsWholeFile() const { return whole_; }

private:
    explicit CTSFile(int fd) : fd_(fd) {}
    // Reads the whole file into the buffer when it stays within the limit;
    // false (and nothing kept) when it does not, with errno set on a failed
    // read.
    bool ReadWhole(int64_t limit);
    // Counts the lines of one read piece that starts at `offset`, noting the
    // offset of every kCheckpointStride-th line.
    void CountLines(const char* begin, const char* end, int64_t offset);
    bool IndexInPieces();
    // Makes the buffer hold the offset; false at the end of the file.
    bool Fill(int64_t offset);
    // Reads from nextOffset_ through the next line end (or the end of the
    // file), copying at most `size` characters; the line's length.
    int64_t ReadLine(char* buffer, int32_t size, int32_t& copied, bool& ended);
    void SeekLine(int32_t line);
    // True when a character of `chars` is in [from, to), or the range
    // cannot be read.
    bool RangeHoldsAny(int64_t from, int64_t to, const char* chars);

    int fd_ = -1;
    bool whole_ = false;
    int32_t lineCount_ = 1;
    std::vector<int64_t> checkpoints_;  // offset of every kCheckpointStride-th line
    std::unique_ptr<char[]> buffer_;
    int64_t bufferCapacity_ = 0;
    int64_t bufferOffset_ = 0;
    int64_t bufferLength_ = 0;
    int32_t nextLine_ = 0;  // the line that starts at nextOffset_
    int64_t nextOffset_ = 0;
};
