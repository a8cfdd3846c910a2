#pragma once
// The binding to the solid engine "PREVIEW.DLL" (libPREVIEW.so in the
// program's library folder): its five entry points, the set-up file and the
// command lines. One engine per process; every call into it is made under
// one lock, since the player thread replays while the user-interface thread
// opens and redraws.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "control/verify/verify_codec.h"
#include "control/verify/verify_settings.h"
#include "platform/dynlib/dynamic_library.h"

namespace verify {

// "Error loading PREVIEW.DLL.\nYou may need to reinstall the software."
inline constexpr unsigned IDS_PREVIEW_LOAD_ERROR = 2190;

// The entry points' names, standing for the ordinals 2, 3, 4, 8 and 11.
inline constexpr const char* kPreviewOpen = "PreviewOpen";
inline constexpr const char* kPreviewClose = "PreviewClose";
inline constexpr const char* kPreviewRedraw = "PreviewRedraw";
inline constexpr const char* kPreviewSetView = "PreviewSetView";
inline constexpr const char* kPreviewCommand = "PreviewCommand";

class PreviewBinding {
public:
    static PreviewBinding& Instance();

    // The library's name ("PREVIEW.DLL" unless a test names another).
    void SetLibraryName(std::string name);
    // Shows a message of the string table (2190); none: logged only.
    std::function<void(unsigned)> showMessage;
    // Sees every command line sent (preview-replay's log).
    std::function<void(const std::string&)> lineSink;

    bool Bind();
    void Unbind();
    bool IsBound() const;
    bool IsEngineOpen() const;

    // Writes "PREVIEW.RVP" at `path`; false when it cannot be written.
    bool WriteSetupFile(const std::string& path, const VerifySettings& settings);
    // `window` is the view's surface (may be null); sizes raised to 10.
    bool OpenEngine(void* window, int width, int height, double firstAngle, double secondAngle,
                    const std::string& projectPath);
    void CloseAndUnload();
    void Redraw();

    bool Move(bool cutting, const double target[3]);
    bool Tool(const ToolValues& tool);
    bool Arc(int plane, bool ccw, const double offsets[3], const double end[3]);
    long Sequence() const;

private:
    using OpenFn = int (*)(const char*, void*, int, int);
    using VoidFn = void (*)();
    using ViewFn = void (*)(float, float);
    using CommandFn = int (*)(const char*);

    bool BindLocked();
    void UnbindLocked();
    bool SendLocked(const std::string& line);

    mutable std::mutex lock_;
    std::string libraryName_ = "PREVIEW.DLL";
    platform::DynamicLibrary library_;
    OpenFn open_ = nullptr;
    VoidFn close_ = nullptr;
    VoidFn redraw_ = nullptr;
    ViewFn setView_ = nullptr;
    CommandFn command_ = nullptr;
    bool engineOpen_ = false;
    int32_t sequence_ = 1;
    double last_[3] = {0, 0, 0};
};

}  // namespace verify
