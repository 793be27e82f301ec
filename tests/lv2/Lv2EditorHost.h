// The plug-in's editor as an X11 host embeds it: its descriptor from the plug-in's binary, and an editor opened in a window of the host's.
#pragma once

#include "Lv2Host.h"

#include <lv2/ui/ui.h>

// Xlib's own declaration: the header itself defines macros (None, Bool, True) that clash with
// GoogleTest's names, so the tests include it after GoogleTest.
typedef struct _XDisplay Display;

namespace ambrel::test
{
/** The plug-in's editor descriptor, from the binary lilv loads the plug-in from; null when
    that binary has none. */
const LV2UI_Descriptor* editorDescriptor (const LilvPlugin*);

/** An editor of one instance in a host window of its own, with the features X11 hosts give
    (parent, instance-access, urid:map); port writes from the editor are dropped. Its
    instance may be freed before it is closed. */
class HostedEditor
{
public:
    HostedEditor (Display*, const LV2UI_Descriptor&, const Instance&, UridMap&);
    ~HostedEditor();

    /** False when the plug-in refused to open its editor, or gave no window for it. */
    bool isOpen() const { return editor != nullptr && widget != nullptr; }

    /** One idle call, as hosts make many times a second. */
    void idle();

private:
    Display* display;
    const LV2UI_Descriptor& descriptor;
    const LV2UI_Idle_Interface* idleInterface;
    unsigned long window; // an X Window

    LV2UI_Handle editor = nullptr;
    LV2UI_Widget widget = nullptr;

    HostedEditor (const HostedEditor&) = delete;
    HostedEditor& operator= (const HostedEditor&) = delete;
};
} // namespace ambrel::test
