#pragma once
// What other programs may do with the running control program: show or
// hide it, ask what it is doing, load and close NC program files. Plain
// logic over the program's side (AutomationHost); the bus adaptor calls it
// on the user-interface thread.
//
// Every client shares the one object. A client holds it from its first call
// until it leaves; when the last client has gone and the window is hidden,
// the program ends (it was serving automation only).

#include <set>
#include <string>
#include <vector>

class AutomationHost {
public:
    struct Program {
        const void* id;    // which document, for CloseProgram
        std::string path;  // full path; empty for an untitled program
        bool running;      // in use by a run or verification
    };

    virtual ~AutomationHost() = default;
    virtual bool MainWindowVisible() const = 0;
    // Shows or hides the main window with its own pop-up windows.
    virtual void ShowMainWindow(bool show) = 0;
    // The display observers' mode: 4 run, 3 MDI, 2 verify, 0 otherwise.
    virtual int AppState() const = 0;
    virtual std::vector<Program> Programs() const = 0;
    // Opens the file through the application's document opening; whether a
    // document resulted.
    virtual bool OpenProgram(const std::string& path) = 0;
    // Closes a program without asking (its changes are dropped).
    virtual void CloseProgram(const void* id) = 0;
    // Ends the program through its normal shut-down.
    virtual void Quit() = 0;
};

class AutomationService {
public:
    explicit AutomationService(AutomationHost& host) : host_(host) {}

    bool AppVisible() const { return host_.MainWindowVisible(); }
    void SetAppVisible(bool visible) { host_.ShowMainWindow(visible); }
    int AppState() const { return host_.AppState(); }
    bool LoadFile(const std::string& path);
    bool IsFileLoaded(const std::string& path) const;
    bool CloseFile(const std::string& path);
    bool CloseAllFiles();

    // A client's call; true when it is a new client.
    bool ClientCalled(const std::string& client);
    // A client left the bus; ends a hidden program after its last client.
    void ClientLeft(const std::string& client);
    int ClientCount() const { return static_cast<int>(clients_.size()); }

private:
    // The open program with this path (the same file on disk), or none.
    const AutomationHost::Program* Find(const std::vector<AutomationHost::Program>& programs,
                                        const std::string& path) const;

    AutomationHost& host_;
    std::set<std::string> clients_;
};

// Whether `path` names a regular file this process can read.
bool readable_regular_file(const std::string& path);

// Values of the dispatch interface's ids for the AppState property.
enum AutomationAppState : int { kAutomationIdle = 0, kAutomationVerify = 2, kAutomationMdi = 3, kAutomationRun = 4 };
