#pragma once
// One queue file of the networked back-end: G-code lines the back-end
// streams, handed whole to the controller's channel and run there. Line
// sequence numbers run on across files: the n-th line of a file is base + n.
// The file lives in a folder only this user may enter, is made with mkstemp
// (mode 0600) and is deleted when the object goes.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "control/backends/networked/broker/broker_library.h"

namespace networked {

// A G-code error the broker's check found in a queue file.
struct SCGCodeError {
    int32_t code = 0;
    int32_t line = 0;
    std::string text;
};

// The folder of queue files, created with mode 0700; empty when it cannot be
// made or is not this user's alone.
std::optional<std::filesystem::path> queue_file_folder();

class CSiegDownloader {
public:
    // `header`: a first line every queue file opens with, counted as a line
    // (the lathe's "G94", feed per minute); empty for none.
    explicit CSiegDownloader(BrokerLibrary* broker, std::string header = {})
        : broker_(broker), header_(std::move(header)) {}
    ~CSiegDownloader();
    CSiegDownloader(const CSiegDownloader&) = delete;
    CSiegDownloader& operator=(const CSiegDownloader&) = delete;

    // Makes a new file in the queue folder with the prefix "mvSCTmp".
    bool OpenNew(int32_t base);
    bool OpenQueue(const std::filesystem::path& path, int32_t base);
    bool WriteBlock(const std::string& text, int32_t& sequence);
    void Finalize() { closedForWriting_ = true; }
    bool IsFinalized() const { return closedForWriting_; }
    // The lines the file holds: with a header the lines written, else the
    // blocks and one more, which is the same once a block is in.
    int32_t LineCapacityUsed() const { return header_.empty() ? count_ + 1 : count_; }
    int32_t LineCount() const { return count_; }
    // Whether a block follows the header: a file of the header alone is
    // nothing to run.
    bool HasBlocks() const { return count_ > (header_.empty() ? 0 : 1); }
    int32_t LastLine() const { return lastLine_; }
    int32_t Base() const { return base_; }
    const std::filesystem::path& Path() const { return path_; }
    // The controller's executing line as a sequence number; 0 when the
    // broker is not loaded, -1 when the read failed.
    int32_t GetCurrentLine();
    bool Run(int32_t& nextBase, std::optional<SCGCodeError>& error);
    bool ReadErrorLine(int32_t n, std::string& text) const;
    // The error the controller stopped the running file with (its channel's
    // error item), or none.
    std::optional<SCGCodeError> RunError() const;
    void Close();

private:
    BrokerLibrary* broker_ = nullptr;
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    int32_t base_ = 0;
    int32_t lastReported_ = 0;
    int32_t count_ = 0;
    int32_t lastLine_ = 0;
    bool closedForWriting_ = false;
    std::string header_;

    bool WriteHeader();
};

}  // namespace networked
