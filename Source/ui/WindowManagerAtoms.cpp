// makeWindowManagerAtomsExist: interning the atoms on JUCE's own display connection, then refreshing JUCE's table of them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambrel::ui
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    // The atoms JUCE's table takes only where they exist, and then uses unchecked.
    constexpr const char* lookedUpOnlyIfTheyExist[] { "WM_PROTOCOLS",
                                                      "WM_TAKE_FOCUS",
                                                      "WM_DELETE_WINDOW",
                                                      "_NET_WM_PING",
                                                      "WM_CHANGE_STATE",
                                                      "WM_STATE",
                                                      "_NET_WM_WINDOW_TYPE",
                                                      "_NET_WM_STATE",
                                                      "_NET_WM_STATE_HIDDEN" };

    bool tableIsComplete (const juce::XWindowSystemUtilities::Atoms& atoms)
    {
        using Atoms = juce::XWindowSystemUtilities::Atoms;

        for (auto atom : { atoms.protocols,
                           atoms.protocolList[Atoms::TAKE_FOCUS],
                           atoms.protocolList[Atoms::DELETE_WINDOW],
                           atoms.protocolList[Atoms::PING],
                           atoms.changeState,
                           atoms.state,
                           atoms.windowType,
                           atoms.windowState,
                           atoms.windowStateHidden })
            if (atom == None)
                return false;

        return true;
    }
} // namespace

void makeWindowManagerAtomsExist()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();

    if (display == nullptr || tableIsComplete (windowSystem->getAtoms()))
        return;

    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x11 = juce::X11Symbols::getInstance();

    // Made on JUCE's own connection, the atoms last as long as the server does: a server
    // resets, and forgets its atoms, only when its last client leaves.
    for (auto* name : lookedUpOnlyIfTheyExist)
        x11->xInternAtom (display, name, False);

    // JUCE keeps its table in the window system and offers no way to read it again; the table
    // is plain data that only this (the message) thread reads.
    const_cast<juce::XWindowSystemUtilities::Atoms&> (windowSystem->getAtoms()) = juce::XWindowSystemUtilities::Atoms (display);
}
#else
void makeWindowManagerAtomsExist()
{
}
#endif
} // namespace ambrel::ui
