// Firmware download (packed images and object files) and the resident
// program's download, upload, run and stop over the console.
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "control/nextmove/controller.h"
#include "control/nextmove/wire/coff.h"
#include "control/nextmove/wire/runtime_folder.h"
#include "control/nextmove/wire/unpack.h"
#include "platform/bytes/little_endian.h"
#include "platform/files/files.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

constexpr uint32_t kPackedMagic = 0xA502;

// The unpacked object file goes to a private temporary file (mode 0600, in
// the user's own runtime folder) that is removed once loaded.
class TemporaryObjectFile {
public:
    bool write(const std::vector<uint8_t>& bytes) {
        auto folder = runtime_folder();
        if (!folder) return false;
        std::string pattern = (*folder / "wb3XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return false;
        path_ = pattern;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        const bool ok = done == bytes.size() && ::fsync(fd) == 0;
        ::close(fd);
        return ok;
    }
    ~TemporaryObjectFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

uint16_t load_packed_image(CController& c, const std::filesystem::path& path) {
    const auto bytes = read_file_bytes(path);
    if (!bytes || bytes->size() < 12) return kFileFailed;
    const uint32_t version = platform::load_le32(&(*bytes)[4]);
    const uint64_t skipped = platform::load_le32(&(*bytes)[8]);
    if (version > 2 || bytes->size() < skipped + 12) return kFileFailed;
    std::vector<uint8_t> unpacked;
    const auto block = std::span<const uint8_t>(*bytes).subspan(12 + skipped);
    const uint16_t status = unpack_block(block, unpacked);
    if (status != kOk) return status;
    TemporaryObjectFile temporary;
    if (!temporary.write(unpacked)) return kTempFileFailed;
    return c.LoadCoffFile(temporary.path(), c.GetLoadMode());
}

// A file that opens but cannot be read (a folder) counts as not opened.
bool starts_with_magic(const std::filesystem::path& path, bool& opened) {
    std::ifstream in(path, std::ios::binary);
    uint8_t head[4] = {};
    in.read(reinterpret_cast<char*>(head), 4);
    opened = in.is_open() && !in.bad();
    return in && platform::load_le32(head) == kPackedMagic;
}

// The program is a text file written on a DOS-style host: its line ends are
// CR LF, and the card's interpreter takes only the LF. Reading it as text
// turns each CR LF pair into one LF, so a CR is neither sent nor counted in
// the line length; a CR on its own stays.
std::string as_text(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(c);
    }
    return text;
}

}  // namespace

uint16_t CController::DownloadFirmware(const std::filesystem::path& path, int, int, int start_console,
                                       ProgressCallback progress, CancelCallback cancel, int) {
    if (progress) progress(5, -1.0f);
    uint16_t status = ResetCard(GetBootType());
    if (status != kOk) return status;
    if (cancel && cancel() == 1) return kCancelled;
    if (progress) progress(4, -1.0f);
    bool opened = false;
    const bool packed = starts_with_magic(path, opened);
    if (!opened) return kFileFailed;
    status = packed ? load_packed_image(*this, path) : LoadCoffFile(path, GetLoadMode());
    if (status != kOk) return status;
    if (cancel && cancel() == 1) return kCancelled;
    if (progress) progress(6, -1.0f);
    status = StartFirmware();
    if (status != kOk && status != kUnsupported) return status;
    if (start_console) {
        SetConsoleMode(15);
        platform::sleep_ms(500);
    }
    return kOk;
}

uint16_t CController::DownloadProgram(const std::filesystem::path& path, int mode, LineCallback line,
                                      CancelCallback cancel, int32_t* line_number, ProgressWindow progress) {
    ConsoleLockScope lock(sync());
    if (mode < 1 || mode > 4) return kBadMode;
    const auto bytes = read_file_bytes(path);
    if (!bytes) return kFileFailed;
    const std::string text = as_text(*bytes);
    if (mode != 4) {
        int32_t number = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            ++number;
            if (end - start > 256) {
                if (line_number) *line_number = number;
                return kLineTooLong;
            }
            start = end + 1;
        }
        StopProgram();
        platform::sleep_ms(500);
        const uint16_t status = SendConsoleCommand("load", mode, nullptr);
        if (status != kOk) return status;
    }
    int32_t lines = 0;
    for (char c : text) {
        uint16_t status = WriteConsole(&c, 1, 30000, nullptr);
        if (status != kOk) return status;
        if (c != '\n') continue;
        if (line) line(lines);
        const bool refused = progress && progress(7, lines) != 0;
        ++lines;
        if ((cancel && cancel() != 0) || refused) {
            if (mode != 4) StopProgram();
            return kCancelled;
        }
    }
    if (mode == 4) return kOk;
    if (!text.empty() && text.back() != '\n') WriteConsole("\n", 1, 30000, nullptr);
    const char end_of_text = 26;
    const uint16_t status = WriteConsole(&end_of_text, 1, 30000, nullptr);
    if (status != kOk) return status;
    return WaitProgramStopped();
}

uint16_t CController::UploadProgram(const std::filesystem::path& path, int mode, LineCallback line,
                                    CancelCallback cancel, ProgressWindow progress) {
    ConsoleLockScope lock(sync());
    if (mode < 1 || mode > 3) return kBadMode;
    // The card must not hold the program for editing while it sends it;
    // its setting is put back however the upload ends.
    int16_t setting = 0, value = 0;
    SendI(445, &setting);
    SendA(448, setting, &value);
    SendD(449, setting, static_cast<int16_t>(value & ~1));
    struct Restore {
        CController& card;
        int16_t setting, value;
        ~Restore() { card.SendD(449, setting, value); }
    } restore{*this, setting, value};
    // Collected first and written whole at the end: a failed or cancelled
    // upload leaves the file that was there untouched.
    std::string text;
    uint16_t status = SendConsoleCommand("save", mode, nullptr);
    if (status != kOk) return status;
    int32_t lines = 0;
    uint32_t timeout = 30000;
    for (;;) {
        char c = 0;
        if (ReadConsole(&c, 1, timeout, nullptr, false, 0) != kOk || c == 26) break;
        timeout = 5000;
        if (c != 13) text.push_back(c);
        if (c != '\n') continue;
        ++lines;
        if (line) line(lines);
        const bool refused = progress && progress(8, lines) != 0;
        if ((cancel && cancel() != 0) || refused) {
            StopProgram();
            return kCancelled;
        }
    }
    return platform::atomic_write_file(path, text) ? kFileFailed : kOk;
}

uint16_t CController::RunProgram(uint32_t timeout_ms) {
    ConsoleLockScope lock(sync());
    return WriteConsole("RUN\n", 4, timeout_ms, nullptr);
}

uint16_t CController::StopProgram() { return Send(524, {5u}, nullptr, 0); }

}  // namespace nextmove
