/*
 * Sends message boxes to one replaceable presenter, which at first is a built-in one that writes
 * to standard error and answers at once.
 */
#include "control/services/common/message_box.h"

#include <atomic>
#include <cstdio>

namespace shell {
namespace {

class StderrPresenter : public MessagePresenter {
public:
    int show(const std::string& text, unsigned type, unsigned) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        return default_button(type);
    }
};

StderrPresenter stderr_presenter;
std::atomic<MessagePresenter*> current_presenter{&stderr_presenter};

}  // namespace

int default_button(unsigned type) {
    // Each mask picks its own digit: 0x124 (yes/no, question icon, second button) gives 0x100 and
    // 0x4, so the answer is IDNO.
    const bool second = (type & 0xF00u) == MB_DEFBUTTON2;
    switch (type & 0xFu) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO: return second ? IDNO : IDYES;
    case MB_YESNOCANCEL: return second ? IDNO : IDYES;
    case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
    default: return IDOK;
    }
}

// Only the pointer is kept, so the caller's presenter must outlive its installation.
void set_message_presenter(MessagePresenter* presenter) {
    current_presenter.store(presenter ? presenter : &stderr_presenter);
}

MessagePresenter& message_presenter() { return *current_presenter.load(); }

int show_message(const std::string& text, unsigned type, unsigned help_id) {
    return message_presenter().show(text, type, help_id);
}

}  // namespace shell
