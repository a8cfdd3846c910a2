#pragma once
// The 3D machine model's sink over the in-process 3D control: texts go to
// the control's render window as copy-data 0x8064, sent synchronously (from
// another thread a blocking call into the user-interface thread), objects
// come from GetObjectDataName, and message boxes, translated, through a
// replaceable handler (tests answer them without a screen).

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "control/verify/machine3d/machine3d_sink.h"
#include "sim3d/control/ko3dsim_interfaces.h"

namespace machine3d {

class Ko3DControlSink : public Machine3DSink {
public:
    Ko3DControlSink(std::shared_ptr<ko3d::IKo3DSim> control, QWidget* renderWindow);

    void SendText(const std::string& text) override;
    bool FindObject(const std::string& name, ko3d::koObjectData& record) override;
    void ShowMessage(const std::string& text) override;
    void RunOnUiThread(const std::function<void()>& work) override;
    void EscapeAll() override;

    // The window has gone: later texts are dropped.
    void Detach();
    static void SetMessageHandler(std::function<void(const std::string&)> handler);
    // Sees every text before it goes to the window, for those who watch.
    static void SetTextObserver(std::function<void(const std::string&)> observer);
    ko3d::IKo3DSim* Control() const { return control_.get(); }
    QWidget* RenderWindow() const { return renderWindow_; }

private:
    std::shared_ptr<ko3d::IKo3DSim> control_;
    QPointer<QWidget> renderWindow_;
};

// Runs `work` on the user-interface thread and waits for it; at once when
// called there.
void run_on_ui_thread(const std::function<void()>& work);

}  // namespace machine3d
