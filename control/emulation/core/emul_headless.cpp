/*
 * Keeps program documents as lines in memory and answers the emulation's host calls without a
 * window. Most host calls append an entry to the event list or set a plain field that can be read
 * back. A document is opened through the host, which owns it from then on; changed lines have to
 * be saved before the document is attached to a context, because attaching opens the file at the
 * path.
 */
#include "control/emulation/core/emul_headless.h"

#include "control/emulation/core/emul_blocks.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_host.h"
#include "platform/files/files.h"
#include "platform/sync/app_exit.h"
#include "platform/time/clock.h"

namespace emul {

std::unique_ptr<EmulFileProgram> EmulFileProgram::Open(const std::string& path) {
    std::string text;
    if (!platform::read_file(path, text)) return nullptr;
    auto doc = std::unique_ptr<EmulFileProgram>(new EmulFileProgram(path));
    doc->SetText(text);
    return doc;
}

EmulFileProgram::~EmulFileProgram() {
    // The context is used here, so it has to outlive the document. Its program is cleared only
    // while it is still this text, as another may have replaced it since.
    if (attachedTo_ && attachedTo_->program == text_) attachedTo_->program = nullptr;
    program_text_free(text_);
}

std::string EmulFileProgram::Line(int line) const {
    return line >= 1 && line <= LineCount() ? lines_[line - 1] : std::string();
}

void EmulFileProgram::SetText(const std::string& text) {
    lines_.clear();
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines_.push_back(std::move(line));
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    // What follows the last newline is a line too: "A\r\nB" gives A and B, "A\n" gives A and an
    // empty line, and empty text gives one empty line.
    lines_.push_back(std::move(line));
}

bool EmulFileProgram::Save() { return !platform::atomic_write_file(path_, join_blocks(lines_)); }

void EmulFileProgram::AttachAsProgramText(ControlContext* ctx) {
    if (!text_) text_ = program_text_create();
    if (!text_) return;
    std::string error;
    // On failure the context keeps the program it had.
    if (!program_text_open_file(text_, path_, error)) return;
    ctx->program = text_;
    attachedTo_ = ctx;
}

EmulProgramDoc* HeadlessEmulHost::OpenProgramDocument(const std::string& path) {
    if (refuseOpen) return nullptr;
    auto doc = EmulFileProgram::Open(path);
    if (!doc) return nullptr;
    documents.push_back(std::move(doc));
    // Growing the vector moves the owning pointers, not the documents, so addresses returned
    // earlier stay valid.
    return documents.back().get();
}

bool HeadlessEmulHost::CloseAllPrograms(bool /*discard*/) {
    // The documents stay alive: a run may still read the last one's text.
    Record("close programs");
    return true;
}

void HeadlessEmulHost::JogButton(int buttonId, bool pressed) {
    if (pressed) jogActive = true;
    Record("jog " + std::to_string(buttonId) + " " + (pressed ? "1" : "0"));
}

void HeadlessEmulHost::JogKeypad() {
    jogActive = true;
    Record("keypad");
}

void HeadlessEmulHost::SetJogStepMode(int mode) { stepMode = mode; }
void HeadlessEmulHost::SetJogSpeed(int s) { speed = s; }

bool HeadlessEmulHost::ResumeFromPause() {
    Record("resume");
    return true;
}

void HeadlessEmulHost::FrameCommand(int command) { Record("command " + std::to_string(command)); }

bool HeadlessEmulHost::ChooseProgramFile(bool open, const std::string& name, std::string& path) {
    Record(std::string(open ? "read " : "punch ") + name);
    if (chosenFile.empty()) return false;
    path = chosenFile;
    return true;
}

int HeadlessEmulHost::Wait(uint32_t ms) {
    RunHost& host = run_host();
    const uint64_t deadline = platform::now_ms() + ms;
    // With ms 0 the loop is skipped and only the exit state decides the result.
    while (platform::now_ms() < deadline) {
        if (platform::app_exiting()) return 0;
        const RunHost::Pumped pumped = host.PumpMessages();
        if (pumped == RunHost::Pumped::Quit) return 0;
        if (pumped == RunHost::Pumped::Nothing) host.IdleProcessing();
        platform::sleep_ms(10);
    }
    return platform::app_exiting() ? 0 : 1;
}

}  // namespace emul
