#include "control/frame/keyboard_locks.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace {

// The state of the indicator of that name; false when the server has none.
bool named_indicator(Display* display, Atom atom, bool& on) {
    if (atom == None) return false;
    Bool state = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) return false;
    on = state != False;
    return true;
}

}  // namespace

KeyboardLocks keyboard_locks() {
    KeyboardLocks locks;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return locks;
    // Asked on every idle pass: the names are looked up on the server once.
    static const Atom capsAtom = XInternAtom(display, "Caps Lock", True);
    static const Atom numAtom = XInternAtom(display, "Num Lock", True);
    const bool caps = named_indicator(display, capsAtom, locks.capsLock);
    const bool num = named_indicator(display, numAtom, locks.numLock);
    locks.known = caps || num;
    return locks;
}
