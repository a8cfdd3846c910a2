#pragma once
// Message boxes of the shell services without a window system.
//
// Services report to the operator through one process-wide presenter. The
// program installs a presenter that opens real dialogs; tests install a
// recording one. Box types and results keep the values the callers know.

#include <string>

namespace shell {

// Box types (combinable).
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_RETRYCANCEL = 0x5,
    MB_YESNO = 0x4,
    MB_YESNOCANCEL = 0x3,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_SYSTEMMODAL = 0x1000,
};

// Results.
enum : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7 };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows `text` and returns the button the operator chose.
    virtual int show(const std::string& text, unsigned type, unsigned help_id) = 0;
};

// Installs the presenter for the whole process; nullptr restores the default,
// which writes the text to standard error and answers with the box's default
// button.
void set_message_presenter(MessagePresenter* presenter);
MessagePresenter& message_presenter();

// Shows a text as it is (no translation).
int show_message(const std::string& text, unsigned type = MB_OK, unsigned help_id = 0);

// The button a box of this type picks when nobody answers.
int default_button(unsigned type);

}  // namespace shell
