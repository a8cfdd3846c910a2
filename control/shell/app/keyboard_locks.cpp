/*
 * Reads the Caps Lock and Num Lock states from the X server's named indicators; without a Qt
 * application on X11 the result keeps its defaults.
 */
#include "control/shell/app/keyboard_locks.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace {

// The state of the indicator of that name; false when the server has none.
bool named_indicator(Display* display, const char* name, bool& on) {
    // True asks only for an existing atom, so an unknown name gives None and is not created.
    const Atom atom = XInternAtom(display, name, True);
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
    const bool caps = named_indicator(display, "Caps Lock", locks.capsLock);
    const bool num = named_indicator(display, "Num Lock", locks.numLock);
    // One indicator found is enough; the other lock then keeps its default value.
    locks.known = caps || num;
    return locks;
}
