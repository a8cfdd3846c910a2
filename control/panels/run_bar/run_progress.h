#pragma once
// The progress window of the run machinery's long operations (the
// sub-program scan, the run-time estimate, the wait for the spindle). They
// report from the user-interface thread or from the run thread; the window
// itself lives on the user-interface thread, so reports from elsewhere are
// handed over there. Every such operation accepts a stop: the window offers
// Stop, and Cancelled() tells the operation to end.

#include <QObject>
#include <atomic>
#include <string>

#include "control/panels/progress/progress_status.h"

class RunProgress : public QObject {
    Q_OBJECT
public:
    explicit RunProgress(QObject* parent = nullptr);
    ~RunProgress() override;

    void Begin(const std::string& text, bool showNow);
    void Update(int percent);
    void End();
    bool Shown() const { return shown_.load(); }
    bool Cancelled() const { return cancelled_.load(); }
    // The window while it is up (tests, screenshots).
    CDlgStatus* Dialog() const { return status_.dialog; }

private:
    bool OnOwnThread() const;
    void BeginHere(const std::string& text, bool showNow);
    void UpdateHere(int percent, bool pump);
    void EndHere();
    void Watch();

    ProgressStatus status_;
    std::string text_;
    bool active_ = false;
    CDlgStatus* watched_ = nullptr;
    std::atomic<bool> shown_{false};
    std::atomic<bool> cancelled_{false};
};
