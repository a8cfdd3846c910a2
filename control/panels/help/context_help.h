#pragma once
// Help for the control program's windows.
//
// Dialogs ask for help by a small topic number; the active machine's model
// decides which topic of its help that number stands for. The application
// tells the help where the program is, which machine is active and which
// window is its main window.

#include <QPointer>
#include <QRect>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;
class HelpWindow;
class HelpBook;

struct HelpMachine {
    std::string modelName;
    // The help file name of the machine description (the edition chooses
    // between its help file names).
    std::string helpFileName;
};

class HelpService {
public:
    static HelpService& Instance();

    void SetProgramFolder(const std::string& folder);  // with or without a trailing '/'
    // Asked at each use; nullopt while no machine is active.
    void SetMachineProvider(std::function<std::optional<HelpMachine>()> provider);
    void SetMainWindow(QWidget* window);

    // show_context_help: the help topic id, 0 (not defined; reported) or -1
    // (no context help; without a machine the general page is opened).
    int ShowContextHelp(int topic);
    // Opens the help at the topic; -1 and 0 do nothing.
    void ShowHelpTopic(int topicId);
    void OnHelp();       // contents
    void OnHelpIndex();  // index
    // program folder + "+" + model + "/" + help file name; empty without a machine.
    std::string GetHelpFilePath() const;

    // The window the help was last shown in (nullptr before).
    HelpWindow* Window() const;

private:
    using PageOfBook = std::optional<std::filesystem::path> (HelpBook::*)() const;
    void ShowBookPage(PageOfBook pageOf, const char* missing);
    void Present(const HelpBook& book, const std::filesystem::path& page);
    void OpenGeneralPage();
    HelpWindow* PlacedWindow();
    // Beside the main window, inside its screen's available area.
    void Place();

    std::string programFolder_;
    std::function<std::optional<HelpMachine>()> machine_;
    QPointer<QWidget> mainWindow_;
    QPointer<HelpWindow> window_;
};

// The functions the dialogs call.
int show_context_help(int topic);
// show_context_help, then ShowHelpTopic with its result.
void open_context_help(int topic);
class QEvent;
// Whether `event` is the help key (F1) being pressed.
bool is_help_key(const QEvent* event);
// F1 anywhere in `dialog` opens `topic`, as the dialog's Help button does.
// The main window's F1 (the contents) does not reach a dialog's window.
void add_help_key(QWidget* dialog, int topic);
