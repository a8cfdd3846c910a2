// A stand-in engine for the binding's tests: it keeps what it was given and
// refuses or throws on chosen lines, so the binding's handling shows.

#include <stdexcept>
#include <string>

namespace {

std::string& journal() {
    static std::string text;
    return text;
}

}  // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int PreviewOpen(const char* project, void* window, int width, int height) {
    journal() += "open " + std::string(project) + " " + (window ? "window" : "none") + " " + std::to_string(width) +
                 " " + std::to_string(height) + "\n";
    return 0;
}
FAKE_EXPORT void PreviewClose() { journal() += "close\n"; }
FAKE_EXPORT void PreviewRedraw() { journal() += "redraw\n"; }
FAKE_EXPORT void PreviewSetView(float a, float b) {
    journal() += "view " + std::to_string(static_cast<int>(a)) + " " + std::to_string(static_cast<int>(b)) + "\n";
}
// Lines cutting to X 666 are refused, X 777 throws.
FAKE_EXPORT int PreviewCommand(const char* line) {
    const std::string text(line);
    journal() += text + "\n";
    if (text.find(" 7001 777 ") != std::string::npos) throw std::runtime_error("engine fault");
    return text.find(" 7001 666 ") != std::string::npos ? 5 : 0;
}
// The journal, emptied by each read.
FAKE_EXPORT const char* FakePreviewJournal() {
    static std::string copy;
    copy = journal();
    journal().clear();
    return copy.c_str();
}
