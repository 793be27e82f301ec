// The editor's descriptor found in the plug-in's binary, and an editor in a window of the host's.
#include "Lv2EditorHost.h"

#include <X11/Xlib.h>
#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace ambrel::test
{
namespace
{
    // Turns lilv's file URI for the binary into a plain path. lilv allocates the parsed path, so
    // it is copied into the string before lilv_free.
    std::string libraryPath (const LilvPlugin* plugin)
    {
        auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr);
        std::string result (path);
        lilv_free (path);
        return result;
    }

    void dropPortWrite (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}
} // namespace

const LV2UI_Descriptor* editorDescriptor (const LilvPlugin* plugin)
{
    // The host's own reference to the binary, which it keeps while it may open editors.
    auto* binary = dlopen (libraryPath (plugin).c_str(), RTLD_NOW);
    // The null check matters because dlsym given a null handle can search the libraries already
    // loaded instead of failing.
    auto* entry = binary != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (binary, "lv2ui_descriptor")) : nullptr;

    if (entry == nullptr)
        return nullptr;

    // The entry point returns null past its last descriptor, which ends the loop and becomes the
    // "none" result.
    for (uint32_t index = 0;; ++index)
    {
        const auto* descriptor = entry (index);

        // Equality with strstr's result makes this a prefix test: pluginUri followed by any suffix
        // matches, pluginUri further along does not.
        if (descriptor == nullptr || std::strstr (descriptor->URI, pluginUri) == descriptor->URI)
            return descriptor;
    }
}

HostedEditor::HostedEditor (Display* displayToUse, const LV2UI_Descriptor& descriptorToUse, const Instance& instance, UridMap& urids)
    : display (displayToUse)
    , descriptor (descriptorToUse)
    , idleInterface (static_cast<const LV2UI_Idle_Interface*> (descriptor.extension_data (LV2_UI__idleInterface)))
    , window (XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 800, 0, 0, 0))
{
    XMapWindow (display, window);
    // The editor gets only the window's ID, not this Display, so the server must know the window
    // before another connection names it.
    XSync (display, False);

    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (window) };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance.handle() };
    const LV2_Feature mapFeature { LV2_URID__map, urids.mapFeatureData() };
    const LV2_Feature* features[] { &parentFeature, &instanceFeature, &mapFeature, nullptr };

    editor = descriptor.instantiate (&descriptor, pluginUri, bundlePath().c_str(), dropPortWrite, nullptr, &widget, features);
}

HostedEditor::~HostedEditor()
{
    // The editor goes first: destroying the host's window also destroys its child windows, which
    // cleanup may still use.
    if (editor != nullptr)
        descriptor.cleanup (editor);

    XDestroyWindow (display, window);
    XSync (display, False);
}

void HostedEditor::idle()
{
    if (editor != nullptr && idleInterface != nullptr)
        idleInterface->idle (editor);
}
} // namespace ambrel::test
