// Resident-program operations beyond plain download: the buffered download
// the card loads by itself, and the card's keyword lists.
#include "control/nextmove/controller.h"
#include "control/nextmove/dpr_layout.h"
#include "platform/files/files.h"
#include "platform/time/clock.h"

namespace nextmove {

// Sends the program with DownloadProgram, starts the card's own loading with SendM, then polls
// about every 10 ms until the card reports an end. The three callbacks serve the polling part and
// are not passed to the first transfer.
uint16_t CController::DownloadProgramBuffered(const std::filesystem::path& path, int16_t first, int16_t second,
                                              int mode, LineCallback line, CancelCallback cancel,
                                              ProgressWindow progress) {
    if (mode != 1 && mode != 2) return kBadMode;
    uint16_t status = DownloadProgram(path, mode, nullptr, nullptr, nullptr, nullptr);
    if (status != kOk) return status;
    status = SendM(582, first, second, static_cast<int16_t>(mode));
    if (status != kOk) return status;
    for (;;) {
        int16_t state = 0, done = 0;
        status = ReadAxisTwoWords(first, &state, &done);
        if (status != kOk) return status;
        if (line) line(done);
        if ((state == 0 || state == 1) && progress && progress(14, done) != 0) return kCancelled;
        if (state == 0) return kOk;
        // In state 2 the second word is an error status rather than a progress value, so
        // `progress` is not called with it.
        if (state == 2) return static_cast<uint16_t>(done);
        if (cancel && cancel() != 0) {
            SendG(599, first);
            return kCancelled;
        }
        platform::sleep_ms(10);
    }
}

namespace {

// Reads the card's output between the next "]" and the following "[", leading
// line ends skipped and carriage returns dropped.
uint16_t read_section(CController& card, std::string& text) {
    char c = 0;
    do {
        const uint16_t status = card.ReadConsole(&c, 1, 2000, nullptr, false, 0);
        if (status != kOk) return status;
    } while (c != ']');
    bool leading = true;
    for (;;) {
        const uint16_t status = card.ReadConsole(&c, 1, 2000, nullptr, false, 0);
        if (status != kOk) return status;
        if (c == '[') return kOk;
        // "]\r\nABS\r\nAND\r\n[" gives "ABS\nAND\n": the first line end is skipped, later ones
        // stay as a bare newline. The "[" is consumed, so the next call looks for the following
        // "]".
        if (c == 13 || (leading && c == '\n')) continue;
        leading = false;
        text.push_back(c);
    }
}

// A list the card stops sending half-way leaves the file there before whole.
uint16_t copy_section(CController& card, const std::filesystem::path& file) {
    std::string text;
    const uint16_t status = read_section(card, text);
    if (status != kOk) return status;
    return platform::atomic_write_file(file, text) ? kFileFailed : kOk;
}

}  // namespace

// Holds the console lock throughout, since another dialogue would mix its output into the lists.
// The console mode is saved first and put back at the end, so the steps between must not return
// early.
uint16_t CController::UploadKeywords(const std::filesystem::path& folder) {
    uint16_t status = CheckConsoleSupport();
    if (status != kOk) return status;
    ConsoleLockScope lock(sync());
    StopProgram();
    uint16_t mode = 0;
    GetConsoleMode(&mode);
    SetConsoleMode(7);
    platform::sleep_ms(250);
    WriteDprShort(kDprRxHostRead, 0);
    WriteDprShort(kDprRxCardWrite, 0);
    // Character 6 marks where the echo of this line ends; the ReadConsole below takes it as its
    // stop character. The final "[" closes the last list, for which read_section would otherwise
    // keep waiting.
    const std::string ask = "? CHR(6):VIEW KEYWORDS:? \"[\"\n";
    status = WriteConsole(ask.data(), static_cast<int>(ask.size()), 20, nullptr);
    if (status == kOk) {
        char echo[500];
        int got = 0;
        status = ReadConsole(echo, 499, 50, &got, true, 6);
    }
    char extension[4];
    GetProgramExtension(extension);
    // The names follow the order in which the lists arrive. After a failure the remaining lists
    // are skipped, while files already written stay.
    for (const char* name : {"basic", "constant", "motion"}) {
        if (status != kOk) break;
        status = copy_section(*this, folder / (std::string(name) + "." + extension));
    }
    SetConsoleMode(mode);
    return status;
}

}  // namespace nextmove
