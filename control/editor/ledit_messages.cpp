// The editor's calls by message number, for callers that speak in messages
// (the emulated control's editor, the automation server's text access).
#include "control/editor/ledit.h"

#include <cstring>

namespace {

constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kWmClear = 0x0303;

}  // namespace

// lParam is a number, a record or a text buffer depending on the message. Line numbers in messages
// count from 1 and those of LineBytes and the visible line from 0, hence the steps of one below.
intptr_t CLEdit::Send(unsigned message, uintptr_t wParam, intptr_t lParam) {
    auto* selection = reinterpret_cast<EditorSelection*>(lParam);
    auto* buffer = reinterpret_cast<char*>(lParam);
    switch (message) {
    case 1024: *selection = GetSelectionRecord(); return 0;
    case 1025: SetSelectionRecord(*selection); return 0;
    case 1026: return static_cast<intptr_t>(SelectedBytes().size());
    case 1027: {
        const std::string text = SelectedBytes();
        // Copies the closing NUL too: the caller's buffer needs one byte more than message 1026
        // reports.
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<intptr_t>(text.size());
    }
    case 1032: return ChangeState() ? 1 : 0;
    case 1033: SetChangeState(wParam != 0); return 0;
    case 1034: return LineCount();
    case 1041: return static_cast<intptr_t>(LineBytes(static_cast<int32_t>(lParam) - 1).size());
    case 1042: ReplaceSelection(buffer); return 0;
    // The buffer carries the line number in and the text out: 12 in its first four bytes fetches
    // LineBytes(11). No NUL is added, so the caller must go by the returned length.
    case 1044: {
        int32_t line = 0;
        std::memcpy(&line, buffer, sizeof line);
        const std::string text = LineBytes(line - 1);
        std::memcpy(buffer, text.data(), text.size());
        return static_cast<intptr_t>(text.size());
    }
    case 1054: return FirstVisibleLine() + 1;
    case 1055: SetLocked(wParam != 0); return 0;
    case 1095: SetAllBytes(buffer); return 0;
    case 1096: {
        const std::string text = AllBytes();
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return 0;
    }
    case 1097: return TextLength();
    case 1099: return CanDo(static_cast<int>(wParam)) ? 1 : 0;
    case 1112: SetFirstVisibleLine(static_cast<int32_t>(lParam) - 1); return 0;
    // The command number is the low word of wParam; the high word is dropped.
    case kWmCommand: Do(static_cast<int>(wParam & 0xFFFF)); return 0;
    case kWmClear: SetAllBytes({}); return 0;
    default: return 0;
    }
}
