// The plug-in's editor opened and closed in a real host window, through JUCE's hosting of
// the built VST3 and LV2, while another thread plays audio through the plug-in and loads
// saved states into it, as a host's audio and loading threads do. Needs a display: CTest
// runs these on an X server of their own (tests/support/with-xvfb; see CMakeLists.txt).
//
// A bare X server has no window manager, so the window-manager atoms that JUCE's windowing
// looks up only if they exist are missing, and one of them then reaches XChangeProperty as
// None (BadAtom ends the process). The plug-in makes them for its own windows; this host is
// JUCE too, and its own windows would fail the same way, so the test interns them first and
// keeps its connection open, so that the server keeps them while JUCE runs. The editor on a
// bare server with no help from its host is tested in tests/lv2 (Lv2BareXEditor.cpp).

#include "HostBehaviour.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace ambrel;

namespace
{
using test::Format;

/** Plays blocks and, every few of them, loads one of two saved states, until stopped. */
class PlayingAndLoading
{
public:
    PlayingAndLoading (juce::AudioPluginInstance& p, std::vector<juce::MemoryBlock> s)
        : plugin (p)
        , states (std::move (s))
        , thread ([this]
                  { run(); })
    {
    }

    ~PlayingAndLoading()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();
    }

    /** Stops the thread. Loading a state through the VST3 waits for the message thread, so
        the message loop keeps turning until the thread has seen the request. */
    void stopWhileDispatching()
    {
        stopping = true;

        while (! finished)
            test::pumpMessages (10);

        thread.join();
    }

    test::OutputCheck check;
    int blocks = 0, loads = 0;

private:
    void run()
    {
        const auto input = test::makeTestSignal (48000.0, 0.05);
        juce::MidiBuffer midi;

        while (! stopping)
        {
            juce::AudioBuffer<float> block (input);
            plugin.processBlock (block, midi);
            check.add (input, block);

            if (++blocks % 4 == 0)
            {
                const auto& state = states[(size_t) (loads++ % (int) states.size())];
                plugin.setStateInformation (state.getData(), (int) state.getSize());
            }
        }

        finished = true;
    }

    juce::AudioPluginInstance& plugin;
    std::vector<juce::MemoryBlock> states;
    std::atomic<bool> stopping { false }, finished { false };
    std::thread thread;
};

/** The atoms a window manager would have made, interned for as long as this lives. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
        : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool hasDisplay() const { return display != nullptr; }

private:
    Display* display;
};

/** A host's plug-in window: the host's editor component on the desktop, closed by deleting
    it. The test host's XEmbedComponent, which holds the plug-in's window, is JUCE's with
    its resize message made safe to outlive it (cmake/XEmbedPatch.cmake), so closing needs
    no draining of the message queue first. */
struct HostWindow
{
    explicit HostWindow (juce::AudioPluginInstance& plugin)
        : editor (plugin.createEditorIfNeeded())
    {
        // Visible before it reaches the desktop, as in a host's window: JUCE's LV2 editor
        // puts its view among its children only when it is showing at that moment.
        if (editor != nullptr)
        {
            editor->setVisible (true);
            editor->addToDesktop (0);
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class HostedEditor : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (! atoms.hasDisplay())
            GTEST_FAIL() << "no X display: run this under tests/support/with-xvfb";
    }

    void TearDown() override { test::pumpMessages(); }

    WindowManagerAtoms atoms;
};

// The editor on its own, as a host opens it for a user: the package check traces which
// files it reads, where the test below, slowed down by the tracing, proves nothing more.
TEST_P (HostedEditor, OpensWithItsSizeAndCloses)
{
    auto plugin = test::load (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    {
        HostWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        test::pumpMessages (300);
        EXPECT_GT (window.editor->getWidth(), 0);
        EXPECT_GT (window.editor->getHeight(), 0);
    }

    plugin->releaseResources();
}

TEST_P (HostedEditor, OpensAndClosesWhileAnotherThreadPlaysAndLoadsStates)
{
    auto plugin = test::load (GetParam(), 48000.0, 2400);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 2400);

    // Two states to load in turn: the defaults, and deep limiting with the plug-in's own bypass on.
    std::vector<juce::MemoryBlock> states (2);
    plugin->getStateInformation (states[0]);
    test::setFromText (*plugin, "Peak Reduction", "-50");
    test::setFromText (*plugin, "Mode", "Limit");
    test::setFromText (*plugin, "Bypass", "On");
    test::processInBlocks (*plugin, test::makeTestSignal (48000.0, 0.05), { 2400 });
    plugin->getStateInformation (states[1]);

    PlayingAndLoading other (*plugin, states);

    for (int opened = 0; opened < 6; ++opened)
    {
        HostWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        test::pumpMessages (150);
        EXPECT_GT (window.editor->getWidth(), 0);
        EXPECT_GT (window.editor->getHeight(), 0);
    }

    other.stopWhileDispatching();

    EXPECT_GT (other.blocks, 0);
    EXPECT_GT (other.loads, 0);
    EXPECT_TRUE (other.check.passed()) << other.check.describe();
}

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return test::formatName (info.param).toStdString();
}

// The X server reports a move or resize of an embedded window whenever it happens, so a host
// can close the window holding it with the report's message still queued: the message must
// then do nothing. Under AddressSanitizer JUCE's own XEmbedComponent fails this with a
// use after free.
TEST (EmbeddedWindow, ResizeMessageStillQueuedWhenTheComponentGoesDoesNothing)
{
    WindowManagerAtoms atoms;
    ASSERT_TRUE (atoms.hasDisplay()) << "no X display: run this under tests/support/with-xvfb";

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto client = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 120, 80, 0, 0, 0);
    XSync (display, False);

    auto embedding = std::make_unique<juce::XEmbedComponent> ((unsigned long) client, true, false);

    XEvent resized {};
    resized.xconfigure.type = ConfigureNotify;
    resized.xconfigure.display = display;
    resized.xconfigure.event = client; // the window it was selected on, which XAnyEvent names
    resized.xconfigure.window = client;
    resized.xconfigure.width = 200;
    resized.xconfigure.height = 100;
    EXPECT_TRUE (juce::juce_handleXEmbedEvent (nullptr, &resized)) << "the embedding did not take the resize report";

    embedding.reset();
    test::pumpMessages (50);

    XDestroyWindow (display, client);
    XCloseDisplay (display);
}

INSTANTIATE_TEST_SUITE_P (Hosts, HostedEditor, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
} // namespace
