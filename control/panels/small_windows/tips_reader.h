#pragma once
// The tips file of the tip of the day: one tip per line, read one at a time
// from a remembered byte offset. Lines that start with a blank, a tab, a
// line end or ";" are passed over; a tip line holds at most 999 characters
// (the rest of a longer line is the next tip). At the end of the file the
// tips start again from the first line.

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

class TipsReader {
public:
    static constexpr int kMaxTipChars = 999;

    enum class Result {
        Tip,         // a tip was read
        NoTip,       // a whole pass over the file found no tip line
        ReadFailed,  // going back to the start of the file failed
    };

    TipsReader() = default;
    ~TipsReader();
    TipsReader(const TipsReader&) = delete;
    TipsReader& operator=(const TipsReader&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    void Close();
    // Moves to `offset`; false when the file refuses it (or the offset lies
    // beyond the file's end).
    bool Seek(long offset);
    long Tell() const;
    // The next tip (with its line end) into `tip`.
    Result ReadNextTip(std::string& tip);

private:
    std::FILE* file_ = nullptr;
};

// The name of the tips file: "TIPS" and the language file's extension (with
// its dot), or "TIPS.TXT" when no language file is active.
std::string tips_file_name(const std::string& languageFilePath);

// The time the file was made, as the standard ctime text without its line
// end ("Thu Dec 17 09:15:02 2026"): its birth time where the file system
// keeps one, else its last modification. Empty when the file cannot be read.
std::string tips_file_time_text(const std::string& path);
// The ctime text of a time, trailing white space removed.
std::string ctime_text(std::time_t time);
