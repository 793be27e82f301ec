// makeWindowManagerAtomsExist: the X11 window-manager atoms the editor's windows need, made on servers that lack them.
#pragma once

namespace ambrel::ui
{
/**
    On X11, makes the window-manager atoms that JUCE's windows are given exist on the server,
    and has JUCE take them up. Elsewhere it does nothing.

    JUCE looks these atoms up only where they already exist, once, when it opens its display.
    A desktop's window manager has always made them; a bare X server (a test server, a
    headless plug-in checker) has not, and JUCE then names the atom None when it sets a
    window's protocols. The server answers BadAtom, and a host that keeps Xlib's default error
    handler ends there. Call this on the message thread before the editor's first window.
*/
void makeWindowManagerAtomsExist();
} // namespace ambrel::ui
