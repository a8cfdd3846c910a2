/*
 * Writes G-code lines to a private temporary file, then hands the whole file to the controller's
 * channel through the broker and starts it. OpenNew or OpenQueue sets the base number and writes
 * the header, WriteBlock appends and numbers lines, and Run closes the file, has it checked and
 * executes it. GetCurrentLine and RunError then follow the running file. Base, line count and path
 * tie these steps together: line n has sequence number base + n, while error lines are reported as
 * n itself.
 */
#include "control/backends/networked/device/sieg_downloader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "control/backends/networked/broker/broker_library.h"
#include "platform/log/logger.h"

namespace networked {

namespace {

// lstat does not follow a symbolic link, so a link under the folder's name fails the directory
// test. The mask refuses any group or other permission: 0750 & 0077 leaves 0050, while 0700 leaves
// 0.
bool owned_privately(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

std::string system_message(int error) {
    const char* text = std::strerror(error);
    return text ? text : "[Error retrieving message]";
}

void trim_right(std::string& s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

}  // namespace

std::optional<std::filesystem::path> queue_file_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder =
        (runtime && *runtime) ? std::filesystem::path(runtime) / "mivo-queue"
                              : std::filesystem::path("/tmp") / ("mivo-queue-" + std::to_string(::getuid()));
    // A folder that already exists is accepted here, since the check below decides whether it may
    // be used. mkdir makes only the last path component, so the parent has to exist.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!owned_privately(folder)) return std::nullopt;
    return folder;
}

CSiegDownloader::~CSiegDownloader() {
    Close();
    // path_ is set even when opening failed partway, and also for a path given to OpenQueue, so
    // such a file is deleted too.
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool CSiegDownloader::OpenNew(int32_t base) {
    base_ = base;
    const auto folder = queue_file_folder();
    if (!folder) {
        platform::log_printf(platform::LOG_ERROR, "CSiegDownloader::OpenQueue(%s) error: '%s'", "mvSCTmp",
                             "no private folder for queue files");
        return false;
    }
    std::string pattern = (*folder / "mvSCTmpXXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        platform::log_printf(platform::LOG_ERROR, "CSiegDownloader::OpenQueue(%s) error: '%s'", pattern.c_str(),
                             system_message(errno).c_str());
        return false;
    }
    // mkstemp has replaced the X's in pattern, so it now holds the real name. Storing it before
    // fdopen lets the destructor delete the file even if fdopen fails.
    path_ = pattern;
    file_ = ::fdopen(fd, "w");
    if (!file_) ::close(fd);
    return file_ != nullptr && WriteHeader();
}

bool CSiegDownloader::WriteHeader() {
    if (header_.empty()) return true;
    int32_t line = 0;
    return WriteBlock(header_, line);
}

bool CSiegDownloader::OpenQueue(const std::filesystem::path& path, int32_t base) {
    Close();
    path_ = path;
    base_ = base;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    file_ = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file_) {
        // errno is saved first because close may overwrite it before the message is logged.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        platform::log_printf(platform::LOG_ERROR, "CSiegDownloader::OpenQueue(%s) error: '%s'", path.c_str(),
                             system_message(error).c_str());
        return false;
    }
    return WriteHeader();
}

bool CSiegDownloader::WriteBlock(const std::string& text, int32_t& sequence) {
    if (!file_) {
        platform::log_printf(platform::LOG_ERROR, "CSiegDownloader::WriteBlock(%s): Called when !Open", path_.c_str());
        return false;
    }
    // The count moves on only after text, newline and flush have all succeeded, so a failed write
    // uses up no number. With base 10 the first line gets 11.
    if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) < 0 || std::fflush(file_) != 0) {
        platform::log_printf(platform::LOG_ERROR, "CSiegDownloader::WriteBlock exception: '%s'",
                             system_message(errno).c_str());
        return false;
    }
    ++count_;
    sequence = base_ + count_;
    return true;
}

int32_t CSiegDownloader::GetCurrentLine() {
    if (!broker_ || !broker_->IsLoaded()) return 0;
    int32_t value = 0;
    if (report_broker_status("GetCurrentLine", broker_->ReadInteger({1, 15, 0, 0}, &value)) != 0) return -1;
    // The controller counts lines within the file: value 3 with base 10 is sequence number 13.
    const int32_t line = value + base_;
    if (line != lastReported_) {
        platform::log_printf(platform::LOG_SIEG_API, "SIEG: LastExecuting %d => %d", lastReported_, line);
        lastReported_ = line;
    }
    return line;
}

bool CSiegDownloader::Run(int32_t& nextBase, std::optional<SCGCodeError>& error) {
    // With base 10, three lines used 11 to 13. The empty line appended below becomes 14, which is
    // both lastLine_ and nextBase, so the next file's first line is 15.
    nextBase = base_ + count_ + 1;
    if (!file_) return false;
    if (!HasBlocks()) {
        Close();
        return false;
    }
    int32_t last = 0;
    if (!WriteBlock("", last)) {
        Close();
        return false;
    }
    lastLine_ = last;
    Close();
    nextBase = lastLine_;
    if (!broker_ || !broker_->IsLoaded()) return false;
    if (report_broker_status("SetNCProgram", broker_->WriteString({1, 52, 0, 0}, path_.string())) != 0) return false;
    const int32_t errors = broker_->GetDeviceCount(7, 0);
    SCGCodeError e;
    // The milling broker keeps the result of the check it runs on selection
    // in the channel's error item and leaves the count at 0: either tells.
    report_broker_status("GCodeErorrCode", broker_->ReadInteger({7, 0, 0, 0}, &e.code));
    if (errors != 0 || e.code != 0) {
        if (errors != 0) report_broker_status("GetNCCodeError", errors);
        report_broker_status("GCodeErorrLine", broker_->ReadInteger({7, 3, 0, 0}, &e.line));
        ReadErrorLine(e.line, e.text);
        platform::log_printf(platform::LOG_ERROR, "GCode Error: %d on line %d: '%s'", e.code, e.line, e.text.c_str());
        error = std::move(e);
        return false;
    }
    return report_broker_status("ChannelRun", broker_->Execute({1, 80, 0, 0})) == 0;
}

std::optional<SCGCodeError> CSiegDownloader::RunError() const {
    if (!broker_ || !broker_->IsLoaded()) return std::nullopt;
    SCGCodeError e;
    if (broker_->ReadInteger({7, 0, 0, 0}, &e.code) != 0 || e.code == 0) return std::nullopt;
    broker_->ReadInteger({7, 3, 0, 0}, &e.line);
    ReadErrorLine(e.line, e.text);
    platform::log_printf(platform::LOG_ERROR, "GCode Error: %d on line %d: '%s'", e.code, e.line, e.text.c_str());
    return e;
}

bool CSiegDownloader::ReadErrorLine(int32_t n, std::string& text) const {
    std::FILE* in = std::fopen(path_.c_str(), "r");
    if (!in) {
        platform::log_printf(platform::LOG_ERROR, "Error {%s} opening buffer file '%s'", system_message(errno).c_str(),
                             path_.c_str());
        return false;
    }
    char buffer[512];
    // n counts from 1 within the file, header included. Each fgets call counts as one line, which
    // holds while a line with its newline fits in 511 characters.
    for (int32_t i = 1; std::fgets(buffer, sizeof buffer, in); ++i) {
        if (i != n) continue;
        std::fclose(in);
        text = buffer;
        trim_right(text);
        return true;
    }
    std::fclose(in);
    platform::log_printf(platform::LOG_ERROR, "Hit EOF looking for error line in file '%s'", path_.c_str());
    return false;
}

void CSiegDownloader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace networked
