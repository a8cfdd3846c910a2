/*
 * Loads the solid engine's library, keeps pointers to its entry points and feeds it text commands.
 * The set-up file is written first; OpenEngine then binds, sets the view and opens, after which
 * moves, tools and arcs go out as numbered lines through SendLocked. The sequence number and the
 * last position are shared by these commands, so an arc starts where the previous move or arc
 * ended. Methods ending in Locked expect the caller to hold the mutex, which is not recursive.
 */
#include "control/verify/preview_binding.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "control/verify/preview_lines.h"
#include "platform/log/logger.h"

namespace verify {
namespace {

// Smallest width and height handed to the engine: a view of 0 by 300 opens as 10 by 300.
constexpr int kMinimumSize = 10;

}  // namespace

PreviewBinding& PreviewBinding::Instance() {
    static PreviewBinding binding;
    return binding;
}

// A loaded engine is closed and unloaded first; the new name takes effect at the next Bind.
void PreviewBinding::SetLibraryName(std::string name) {
    std::lock_guard guard(lock_);
    UnbindLocked();
    libraryName_ = std::move(name);
}

bool PreviewBinding::Bind() {
    bool bound = false;
    {
        std::lock_guard guard(lock_);
        bound = BindLocked();
    }
    // Shown outside the lock: the message box's event loop may paint, and
    // painting redraws through this binding.
    if (!bound && showMessage) showMessage(IDS_PREVIEW_LOAD_ERROR);
    return bound;
}

bool PreviewBinding::BindLocked() {
    if (library_) return true;
    platform::DynamicLibrary library = platform::DynamicLibrary::load(libraryName_);
    try {
        if (!library) throw platform::MissingEntryPoint(library.error());
        open_ = library.symbol<OpenFn>(kPreviewOpen);
        close_ = library.symbol<VoidFn>(kPreviewClose);
        redraw_ = library.symbol<VoidFn>(kPreviewRedraw);
        setView_ = library.symbol<ViewFn>(kPreviewSetView);
        command_ = library.symbol<CommandFn>(kPreviewCommand);
    } catch (const std::exception& e) {
        platform::log_printf(platform::LOG_ERROR, "Verify: cannot load %s: %s", libraryName_.c_str(), e.what());
        return false;
    }
    // Reached only when no lookup threw. A failed load leaves library_ empty, so the next Bind
    // tries again.
    library_ = std::move(library);
    return true;
}

void PreviewBinding::Unbind() {
    std::lock_guard guard(lock_);
    UnbindLocked();
}

// An open engine is closed before its library goes: the engine cuts on
// threads of its own, which must end while their code is still loaded.
void PreviewBinding::UnbindLocked() {
    if (engineOpen_ && close_) close_();
    library_ = platform::DynamicLibrary{};
    // Redraw and SendLocked test these pointers, not library_.
    open_ = nullptr, close_ = nullptr, redraw_ = nullptr, setView_ = nullptr, command_ = nullptr;
    engineOpen_ = false;
}

bool PreviewBinding::IsBound() const {
    std::lock_guard guard(lock_);
    return static_cast<bool>(library_);
}

bool PreviewBinding::IsEngineOpen() const {
    std::lock_guard guard(lock_);
    return engineOpen_;
}

long PreviewBinding::Sequence() const {
    std::lock_guard guard(lock_);
    return sequence_;
}

// Written whole, flushed and renamed into place, so the engine never reads
// half a file.
bool PreviewBinding::WriteSetupFile(const std::string& path, const VerifySettings& settings) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << preview_setup_text(settings);
        out.flush();
        if (!out) return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // The set-up text puts the tool at this same position, so an arc sent before any move starts
    // from it. A failed write leaves last_ as it was.
    std::lock_guard guard(lock_);
    std::copy(settings.initialToolPos.begin(), settings.initialToolPos.end(), last_);
    return true;
}

bool PreviewBinding::OpenEngine(void* window, int width, int height, double firstAngle, double secondAngle,
                                const std::string& projectPath) {
    if (!Bind()) return false;
    std::lock_guard guard(lock_);
    // Bind takes and releases the mutex itself, so it has to run before the guard. Another thread
    // can unbind between the two locks, hence this second look.
    if (!library_) return false;
    if (engineOpen_) close_();
    engineOpen_ = false;
    setView_(static_cast<float>(firstAngle), static_cast<float>(secondAngle));
    // Numbering restarts with each opening: the first command carries 1, while the set-up file's
    // lines carry 0.
    sequence_ = 1;
    int result = -1;
    // An exception out of the engine counts as a refusal, like any result other than 0.
    try {
        result = open_(projectPath.c_str(), window, std::max(width, kMinimumSize), std::max(height, kMinimumSize));
    } catch (...) {
        result = -1;
    }
    engineOpen_ = result == 0;
    if (!engineOpen_)
        platform::log_printf(platform::LOG_ERROR, "Verify: the solid engine refused to open (%d)", result);
    return engineOpen_;
}

void PreviewBinding::CloseAndUnload() {
    std::lock_guard guard(lock_);
    if (!library_) return;
    UnbindLocked();
}

void PreviewBinding::Redraw() {
    std::lock_guard guard(lock_);
    if (redraw_) redraw_();
}

// Takes a line already built with the current number, then moves the number on, even when the
// engine refuses the line or is not bound. lineSink runs under the mutex, so a sink must not call
// back into the binding.
bool PreviewBinding::SendLocked(const std::string& line) {
    ++sequence_;
    if (lineSink) lineSink(line);
    if (!command_) return false;
    try {
        return command_(line.c_str()) == 0;
    } catch (...) {
        return false;
    }
}

bool PreviewBinding::Move(bool cutting, const double target[3]) {
    std::lock_guard guard(lock_);
    const std::string line = preview_move_line(sequence_, cutting, target);
    // Remembered whether or not the engine accepts the move, so a following arc starts from the
    // commanded point.
    std::copy(target, target + 3, last_);
    return SendLocked(line);
}

bool PreviewBinding::Tool(const ToolValues& tool) {
    std::lock_guard guard(lock_);
    return SendLocked(preview_tool_line(sequence_, tool));
}

bool PreviewBinding::Arc(int plane, bool ccw, const double offsets[3], const double end[3]) {
    std::lock_guard guard(lock_);
    bool result = false;
    // The pieces are computed once from last_, before the loop changes it. Each takes its own
    // number: a full XY circle begun at 12 goes out as 12 and 13.
    for (const ArcPiece& piece : preview_arc_pieces(plane, ccw, last_, offsets, end)) {
        result = SendLocked(preview_arc_line(sequence_, plane, ccw, piece.centre, piece.end));
        std::copy(piece.end, piece.end + 3, last_);
    }
    return result;
}

}  // namespace verify
