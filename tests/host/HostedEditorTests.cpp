// The plug-in's editor opened and closed in a real host window, through JUCE's hosting of
// the built VST3 and LV2, while another thread plays audio through the plug-in and loads
// saved states into it, as a host's audio and loading threads do. Needs a display: CTest
// runs these under xvfb-run (see CMakeLists.txt).

#include "HostBehaviour.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using host::Format;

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
            host::pumpMessages (10);

        thread.join();
    }

    hostbehaviour::OutputCheck check;
    int blocks = 0, loads = 0;

private:
    void run()
    {
        const auto input = hostbehaviour::makeTestSignal (48000.0, 0.05);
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

/** A host's plug-in window: the host's editor component on the desktop. */
struct HostWindow
{
    explicit HostWindow (juce::AudioPluginInstance& plugin)
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor != nullptr)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class HostedEditor : public ::testing::TestWithParam<Format>
{
protected:
    void TearDown() override { host::pumpMessages(); }
};

TEST_P (HostedEditor, OpensAndClosesWhileAnotherThreadPlaysAndLoadsStates)
{
    auto plugin = host::load (GetParam(), 48000.0, 2400);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 2400);

    // Two states to load in turn: the defaults, and deep limiting with the plug-in's own bypass on.
    std::vector<juce::MemoryBlock> states (2);
    plugin->getStateInformation (states[0]);
    host::setFromText (GetParam(), *plugin, "Peak Reduction", "-50");
    host::setFromText (GetParam(), *plugin, "Mode", "Limit");
    host::setFromText (GetParam(), *plugin, "Bypass", "On");
    hostbehaviour::processInBlocks (*plugin, hostbehaviour::makeTestSignal (48000.0, 0.05), { 2400 });
    plugin->getStateInformation (states[1]);

    PlayingAndLoading other (*plugin, states);

    for (int opened = 0; opened < 6; ++opened)
    {
        HostWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        host::pumpMessages (150);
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
    return host::formatName (info.param).toStdString();
}

INSTANTIATE_TEST_SUITE_P (Hosts, HostedEditor, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
} // namespace
