#pragma once
// The keyboard hook of a jog window: an application-wide event filter that,
// while its window wants jog keys, takes the keys of the jog keyboard table
// away from whatever has the focus and posts them to the window as jog-key
// messages, commands or the leave message. It also remembers which jog keys
// are held, because a continuous keyboard jog goes on only while one is.
//
// Keys with Control pass untouched: Ctrl+Space is the program's stop key.
// Key presses pass untouched while a menu or another popup is open.

#include <QObject>
#include <QPointer>
#include <functional>
#include <set>
#include <utility>

enum class JogHookTable {
    Panel,  // the whole table: jog keys, step and speed letters, leave, function keys
    Modal,  // the 21 jog keys and the speed letters; every key-up stops
};

class JogKeyHook : public QObject {
    Q_OBJECT
public:
    // `wantsKeys` says whether keys are taken now (null: always).
    JogKeyHook(QObject* target, JogHookTable table, std::function<bool()> wantsKeys = {});
    ~JogKeyHook() override;

    void Install();
    void Remove();
    bool Installed() const { return installed_; }
    // A clear target lets every key pass.
    void SetTarget(QObject* target) { target_ = target; }
    // One of the 21 keyboard jog keys is down.
    bool AnyJogKeyDown() const { return !held_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Track(int key, bool keypad, bool down);
    bool HandlePanelKey(int key, Qt::KeyboardModifiers modifiers, bool down, bool repeat);
    bool HandleModalKey(int key, Qt::KeyboardModifiers modifiers, bool down, bool repeat);

    QPointer<QObject> target_;
    JogHookTable table_;
    std::function<bool()> wantsKeys_;
    bool installed_ = false;
    std::set<std::pair<int, bool>> held_;
};
