#pragma once
// Puts the message bar along the top of the main window and makes it the
// run message window: the program's run host is installed with it, and
// removed again when the main window goes.

#include <string>

class QMainWindow;
class CDlgMsg;
class QtRunHost;
struct ControlContext;

struct MessageBarParts {
    CDlgMsg* bar = nullptr;
    QtRunHost* host = nullptr;
};

// `dataFolder` is the application's data folder, which holds the pause
// sound "Pause.wav". The frame keeps the returned parts; the host lives as
// long as the frame (it must outlive every run).
MessageBarParts install_message_bar(QMainWindow* frame, ControlContext* ctx, const std::string& dataFolder = "");
