// The plug-in's editor opened by a host made of nothing but lilv and Xlib, on an X server with
// no window manager (tests/support/with-xvfb's), keeping Xlib's default error handler: any X error the editor
// causes ends this process with Xlib's message and exit status 1, as it ends such hosts. A
// user's drags and clicks, made with the XTest extension, must reach the host as port writes
// inside ui:touch, and a value the host sends must move the editor without coming back.
//
// Usage (CTest runs it so): tests/support/with-xvfb ambrel_lv2_bare_x_editor

#include "Lv2EditorHost.h"
#include "Lv2Host.h"
#include "ui/PanelLayout.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

using namespace ambrel;

namespace
{
int fail (const std::string& why)
{
    std::cerr << "bare X editor: FAIL: " << why << '\n';
    return 1;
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

//==============================================================================
// The ports the test touches, and the centres of their controls in the panel's design units.
constexpr uint32_t firstParameterPort = 4, gainPort = 5, modePort = 6;

constexpr ambrel::ui::panel::Point centreOf (ambrel::ui::panel::Area area)
{
    return { area.x + area.width / 2, area.y + area.height / 2 };
}

constexpr auto gainKnob = centreOf (ambrel::ui::panel::gainKnob.hitArea);
constexpr auto modeSwitch = centreOf (ambrel::ui::panel::modeSwitch.hitArea);

/** What the editor told the host: port writes and ui:touch calls, in order. A write sets
    the plug-in's port, as a host's own control does. */
struct PortTraffic
{
    test::Instance& plugin;

    struct Message
    {
        uint32_t port;
        enum class Kind
        {
            write,
            grab,
            release
        } kind;
        float value;
    };

    std::vector<Message> messages;

    static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto& traffic = *static_cast<PortTraffic*> (controller);
        const auto value = *static_cast<const float*> (buffer);

        if (format != 0 || size != sizeof (float))
            return;

        traffic.messages.push_back ({ port, Message::Kind::write, value });

        if (port >= firstParameterPort && port < firstParameterPort + std::size (test::parameterSymbols))
            traffic.plugin.port (test::parameterSymbols[port - firstParameterPort]) = value;
    }

    static void touch (LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        static_cast<PortTraffic*> (handle)->messages.push_back ({ port, grabbed ? Message::Kind::grab : Message::Kind::release, 0.0f });
    }

    /** Every message since `from` is about `port`: a grab, at least one write, a release. */
    std::string gestureProblem (size_t from, uint32_t port) const
    {
        std::ostringstream problem;

        if (messages.size() < from + 3)
            problem << (messages.size() - from) << " messages, fewer than a grab, a write and a release";
        else if (messages[from].kind != Message::Kind::grab || messages.back().kind != Message::Kind::release)
            problem << "the messages do not start with a grab and end with a release";

        for (auto i = from; i < messages.size(); ++i)
            if (messages[i].port != port)
                problem << "; a message for port " << messages[i].port;

        return problem.str();
    }

    /** The writes since `from`. */
    std::vector<float> writtenValues (size_t from) const
    {
        std::vector<float> values;

        for (auto i = from; i < messages.size(); ++i)
            if (messages[i].kind == Message::Kind::write)
                values.push_back (messages[i].value);

        return values;
    }
};

/** Runs the host's side for a while: the editor's idle calls and the audio. */
class HostLoop
{
public:
    HostLoop (const LV2UI_Idle_Interface* idleToUse, LV2UI_Handle editorToUse, test::Instance& pluginToUse)
        : idle (idleToUse)
        , editor (editorToUse)
        , plugin (pluginToUse)
    {
    }

    void run (int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick)
        {
            if (idle != nullptr)
                idle->idle (editor);

            plugin.process (silence);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

private:
    const LV2UI_Idle_Interface* idle;
    LV2UI_Handle editor;
    test::Instance& plugin;
    const std::vector<std::vector<float>> silence = std::vector<std::vector<float>> (2, std::vector<float> (512, 0.0f));
};

/** A user's mouse, through the XTest extension, on the editor at its opening size. */
class Mouse
{
public:
    Mouse (Display* displayToUse, Window editorWindow, HostLoop& loopToUse)
        : display (displayToUse)
        , loop (loopToUse)
    {
        Window child = 0;
        XTranslateCoordinates (display, editorWindow, DefaultRootWindow (display), 0, 0, &originX, &originY, &child);
    }

    /** Presses at a point of the panel (design units), moves up by `rise` screen pixels, releases. */
    void dragUp (int designX, int designY, int rise)
    {
        moveTo (designX, designY);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        flush();

        for (int step = 1; step <= rise / 4; ++step)
        {
            XTestFakeMotionEvent (display, -1, screenX (designX), screenY (designY) - 4 * step, CurrentTime);
            flush();
        }

        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        flush();
    }

    void click (int designX, int designY)
    {
        moveTo (designX, designY);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        flush();
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        flush();
    }

private:
    int screenX (int designX) const { return originX + designX * ambrel::ui::panel::openingWidth / ambrel::ui::panel::canvasWidth; }
    int screenY (int designY) const { return originY + designY * ambrel::ui::panel::openingHeight / ambrel::ui::panel::canvasHeight; }

    void moveTo (int designX, int designY)
    {
        XTestFakeMotionEvent (display, -1, screenX (designX), screenY (designY), CurrentTime);
        flush();
    }

    void flush()
    {
        XSync (display, False);
        loop.run (3);
    }

    Display* display;
    HostLoop& loop;
    int originX = 0, originY = 0;
};

/** A user turns Gain up, the host then sets it to 3 dB, and the user turns it again, then
    flips Mode. Returns what went wrong, or nothing. */
std::string checkPortTraffic (Display* display, Window editorWindow, HostLoop& loop, PortTraffic& traffic, const LV2UI_Descriptor& descriptor, LV2UI_Handle editor)
{
    Mouse mouse (display, editorWindow, loop);
    std::ostringstream problems;

    mouse.dragUp (gainKnob.x, gainKnob.y, 40);
    const auto firstDrag = traffic.writtenValues (0);

    if (const auto problem = traffic.gestureProblem (0, gainPort); ! problem.empty())
        problems << "turning Gain: " << problem << "\n";
    else if (firstDrag.back() <= 10.0f || firstDrag.back() > 36.0f)
        problems << "turning Gain up from its default +10 dB wrote " << firstDrag.back() << " dB\n";

    // The host sets its control, then tells the editor.
    const float hostGain = 3.0f;
    const auto beforeHostValue = traffic.messages.size();
    traffic.plugin.port ("gain") = hostGain;
    descriptor.port_event (editor, gainPort, sizeof (float), 0, &hostGain);
    loop.run (5);

    if (traffic.messages.size() != beforeHostValue)
        problems << "the host's own value came back to it as " << (traffic.messages.size() - beforeHostValue) << " messages\n";

    // A short drag goes on from the value the editor shows: the host's 3 dB, not the first drag's.
    const auto beforeSecondDrag = traffic.messages.size();
    mouse.dragUp (gainKnob.x, gainKnob.y, 8);
    const auto secondDrag = traffic.writtenValues (beforeSecondDrag);

    if (const auto problem = traffic.gestureProblem (beforeSecondDrag, gainPort); ! problem.empty())
        problems << "turning Gain again: " << problem << "\n";
    else if (secondDrag.front() <= hostGain || secondDrag.back() > hostGain + 2.0f)
        problems << "turning Gain from the host's 3 dB wrote " << secondDrag.front() << " to " << secondDrag.back() << " dB\n";

    const auto beforeClick = traffic.messages.size();
    mouse.click (modeSwitch.x, modeSwitch.y);
    const auto click = traffic.writtenValues (beforeClick);

    if (const auto problem = traffic.gestureProblem (beforeClick, modePort); ! problem.empty())
        problems << "flipping Mode: " << problem << "\n";
    else if (click != std::vector<float> { 1.0f })
        problems << "flipping Mode from Comp did not write exactly 1 (Limit)\n";

    std::cout << "port traffic: Gain dragged to " << firstDrag.back() << " dB, from the host's 3 dB to "
              << (secondDrag.empty() ? 0.0f : secondDrag.back()) << " dB; Mode flipped to " << (click.empty() ? -1.0f : click.back()) << '\n';
    return problems.str();
}
} // namespace

int main()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return fail ("no X display: run this under tests/support/with-xvfb");

    test::World world;
    test::UridMap urids;

    if (world.plugin() == nullptr)
        return fail ("no plug-in in " + test::bundlePath());

    test::Instance plugin (world, urids, 48000.0, 512);

    if (! plugin.valid())
        return fail ("the plug-in did not instantiate");

    plugin.activate();

    const auto hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 800, 0, 0, 0);
    XMapWindow (display, hostWindow);
    XSync (display, False);

    const auto* descriptor = test::editorDescriptor (world.plugin());

    if (descriptor == nullptr)
        return fail ("the binary has no editor descriptor");

    PortTraffic traffic { plugin, {} };
    LV2UI_Touch touch { &traffic, PortTraffic::touch };
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (hostWindow) };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, plugin.handle() };
    const LV2_Feature mapFeature { LV2_URID__map, urids.mapFeatureData() };
    const LV2_Feature touchFeature { LV2_UI__touch, &touch };
    const LV2_Feature* features[] { &parentFeature, &instanceFeature, &mapFeature, &touchFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    auto* editor = descriptor->instantiate (descriptor, test::pluginUri, test::bundlePath().c_str(), PortTraffic::write, &traffic, &widget, features);

    if (editor == nullptr || widget == nullptr)
        return fail ("the editor did not open");

    // The host's idle calls drive the editor's event loop, while audio runs.
    HostLoop loop (static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface)), editor, plugin);
    loop.run (50);

    XSync (display, False);
    XWindowAttributes attributes {};

    if (! findEditorWindow (display, hostWindow, attributes))
        return fail ("the editor put no window into the host's window");

    std::cout << "editor window " << attributes.width << " x " << attributes.height << " in the host's window\n";

    if (! traffic.messages.empty())
        return fail ("a fresh editor wrote " + std::to_string (traffic.messages.size()) + " messages before anyone touched it");

    const auto trafficProblems = checkPortTraffic (display, (Window) widget, loop, traffic, *descriptor, editor);

    descriptor->cleanup (editor);
    plugin.deactivate();
    XDestroyWindow (display, hostWindow);
    XCloseDisplay (display);

    if (attributes.width < 100 || attributes.height < 100)
        return fail ("the editor's window is too small to be the editor");

    if (! trafficProblems.empty())
        return fail (trafficProblems);

    std::cout << "bare X editor: the editor opened, ran and closed with no X error\n";
    return 0;
}
