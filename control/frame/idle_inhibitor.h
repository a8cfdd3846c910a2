#pragma once
// Keeps the computer from sleeping while a program runs: logind's "sleep"
// and "idle" inhibitor lock, taken over the system bus and held for as long
// as the returned descriptor stays open. Where there is no system bus (or no
// logind) the run goes on and a log line says why the lock is missing.

#include <QObject>
#include <QDBusUnixFileDescriptor>

class IdleInhibitor : public QObject {
    Q_OBJECT
public:
    explicit IdleInhibitor(QObject* parent = nullptr);

    // On: ask for the lock (the answer comes without blocking); off: let it go.
    void SetHeld(bool on);
    bool Wanted() const { return wanted_; }
    bool Holding() const { return lock_.isValid(); }

private:
    void Request();

    bool wanted_ = false;
    bool pending_ = false;
    QDBusUnixFileDescriptor lock_;
};
