/*
 * Reads the Caps, Num and Scroll Lock indicators through XKB when built with X11 support and
 * running on xcb. Any other platform, build or missing display returns the all-false LockKeys.
 */
#include "lock_keys.h"

#include <QGuiApplication>

#if defined(VEXMIRA_WITH_X11) && QT_CONFIG(xcb)
#define VEXMIRA_HAVE_XKB 1
#include <X11/XKBlib.h>
#endif

LockKeys ReadLockKeys()
{
    LockKeys keys;
#ifdef VEXMIRA_HAVE_XKB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return keys;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return keys;
    // By name rather than by bit: keyboard maps number their indicators
    // differently.
    const auto isOn = [display](const char* name) {
        Bool on = False;
        // With True, XInternAtom returns None for an unknown name rather than creating it, and
        // that indicator then reads as off.
        const Atom atom = XInternAtom(display, name, True);
        return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
    };
    keys.caps = isOn("Caps Lock");
    keys.num = isOn("Num Lock");
    keys.scroll = isOn("Scroll Lock");
#endif
    return keys;
}
