#pragma once
// The program's keyboard hook: an application-wide event filter that tells
// the kernel which keys are held down (the run thread stops a run on
// Control and Space together), and that turns Ctrl+Space, pressed or
// released anywhere in the program, into the Stop command for the main
// window, swallowing the key.

#include <QObject>
#include <functional>

class StopKeyFilter : public QObject {
    Q_OBJECT
public:
    // `mainWindow` gives the window the Stop command goes to (null: none).
    explicit StopKeyFilter(std::function<QObject*()> mainWindow, QObject* parent = nullptr);
    ~StopKeyFilter() override;

    // Installs / removes the filter on the application.
    void Install();
    void Remove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<QObject*()> mainWindow_;
    bool installed_ = false;
};

// The key code the kernel knows a Qt key by; 0 for keys it does not track.
int virtual_key_of(int qtKey);
