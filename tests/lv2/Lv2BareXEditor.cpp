// The plug-in's editor opened by a host made of nothing but lilv and Xlib, on an X server with
// no window manager (xvfb-run's), keeping Xlib's default error handler: any X error the editor
// causes ends this process with Xlib's message and exit status 1, as it ends such hosts.
//
// Usage (CTest runs it so): xvfb-run -a ambrel_lv2_bare_x_editor

#include "Lv2Host.h"

#include <X11/Xlib.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <thread>

namespace
{
int fail (const std::string& why)
{
    std::cerr << "bare X editor: FAIL: " << why << '\n';
    return 1;
}

std::string libraryPath (const LilvPlugin* plugin)
{
    auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr);
    std::string result (path);
    lilv_free (path);
    return result;
}

const LV2UI_Descriptor* uiDescriptor (const std::string& library)
{
    auto* binary = dlopen (library.c_str(), RTLD_NOW);
    auto* entry = binary != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (binary, "lv2ui_descriptor")) : nullptr;

    if (entry == nullptr)
        return nullptr;

    for (uint32_t index = 0;; ++index)
    {
        const auto* descriptor = entry (index);

        if (descriptor == nullptr || std::strstr (descriptor->URI, lv2host::pluginUri) == descriptor->URI)
            return descriptor;
    }
}

/** The child window the editor put into the host's window, and its size. */
bool findEditorWindow (Display* display, Window parent, XWindowAttributes& attributes)
{
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return false;

    const bool found = count > 0 && XGetWindowAttributes (display, children[0], &attributes) != 0;
    XFree (children);
    return found;
}
} // namespace

int main()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return fail ("no X display: run this under xvfb-run");

    lv2host::World world;
    lv2host::UridMap urids;

    if (world.plugin() == nullptr)
        return fail ("no plug-in in " + lv2host::bundlePath());

    lv2host::Instance plugin (world, urids, 48000.0, 512);

    if (! plugin.valid())
        return fail ("the plug-in did not instantiate");

    plugin.activate();

    const auto hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 800, 0, 0, 0);
    XMapWindow (display, hostWindow);
    XSync (display, False);

    const auto* descriptor = uiDescriptor (libraryPath (world.plugin()));

    if (descriptor == nullptr)
        return fail ("the binary has no editor descriptor");

    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (hostWindow) };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, plugin.handle() };
    const LV2_Feature mapFeature { LV2_URID__map, urids.mapFeatureData() };
    const LV2_Feature* features[] { &parentFeature, &instanceFeature, &mapFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    const auto ignoreWrites = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
    auto* editor = descriptor->instantiate (descriptor, lv2host::pluginUri, lv2host::bundlePath().c_str(), ignoreWrites, nullptr, &widget, features);

    if (editor == nullptr || widget == nullptr)
        return fail ("the editor did not open");

    // The host's idle calls drive the editor's event loop, while audio runs.
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    const std::vector<std::vector<float>> silence (2, std::vector<float> (512, 0.0f));

    for (int tick = 0; tick < 50; ++tick)
    {
        if (idle != nullptr)
            idle->idle (editor);

        plugin.process (silence);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    XSync (display, False);
    XWindowAttributes attributes {};

    if (! findEditorWindow (display, hostWindow, attributes))
        return fail ("the editor put no window into the host's window");

    std::cout << "editor window " << attributes.width << " x " << attributes.height << " in the host's window\n";

    descriptor->cleanup (editor);
    plugin.deactivate();
    XDestroyWindow (display, hostWindow);
    XCloseDisplay (display);

    if (attributes.width < 100 || attributes.height < 100)
        return fail ("the editor's window is too small to be the editor");

    std::cout << "bare X editor: the editor opened, ran and closed with no X error\n";
    return 0;
}
