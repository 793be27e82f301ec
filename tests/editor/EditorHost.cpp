// ambrel-editor-host: loads the built VST3 the way a host does, plays a pulsing tone
// through it on a thread of its own, and shows its editor in a window for a while, so
// that the editor can be seen (and screenshot) working inside a real host, meter moving.
//
//   ambrel-editor-host <path/to/Marrow Ambrel.vst3> [seconds] [width height] [--bypass]

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

#include <atomic>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480; // 10 ms

struct Options
{
    juce::String bundle;
    int seconds = 10;
    int width = 0, height = 0;
    bool bypass = false;
};

Options parse (const juce::StringArray& args)
{
    Options options;
    juce::Array<int> numbers;

    for (const auto& arg : args)
    {
        if (arg == "--bypass")
            options.bypass = true;
        else if (arg.containsOnly ("0123456789") && arg.isNotEmpty())
            numbers.add (arg.getIntValue());
        else
            options.bundle = arg;
    }

    if (numbers.size() >= 1)
        options.seconds = numbers[0];

    if (numbers.size() >= 3)
    {
        options.width = numbers[1];
        options.height = numbers[2];
    }

    return options;
}

/** Feeds the plug-in a tone whose level swells and falls every few seconds, in real time. */
class TonePlayer
{
public:
    explicit TonePlayer (juce::AudioProcessor& p)
        : processor (p)
    {
    }

    ~TonePlayer()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    void start()
    {
        thread = std::thread ([this]
                              { run(); });
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::int64 position = 0;
        auto next = juce::Time::getMillisecondCounterHiRes();

        while (running)
        {
            for (int i = 0; i < blockSize; ++i, ++position)
            {
                const auto t = (double) position / sampleRate;
                const auto swell = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * t / 4.0);
                const auto sample = (float) (swell * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            processor.processBlock (buffer, midi);

            next += 1000.0 * blockSize / sampleRate;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();

            if (wait > 0)
                juce::Thread::sleep ((int) wait);
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor* editor)
        : DocumentWindow ("Marrow Ambrel (hosted VST3)", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setContentOwned (editor, true);
        setTopLeftPosition (20, 20);
        setVisible (true);
    }
};

class EditorHostApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ambrel-editor-host"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    void initialise (const juce::String&) override
    {
        const auto options = parse (getCommandLineParameterArray());
        formats.addDefaultFormats();

        juce::OwnedArray<juce::PluginDescription> types;

        for (auto* format : formats.getFormats())
            format->findAllTypesForFile (types, options.bundle);

        if (types.isEmpty())
            return fail ("no plug-in found in " + options.bundle);

        juce::String error;
        plugin = formats.createPluginInstance (*types[0], sampleRate, blockSize, error);

        if (plugin == nullptr)
            return fail (error);

        if (options.bypass)
            setParameter ("Bypass", 1.0f);

        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);
        player = std::make_unique<TonePlayer> (*plugin);
        player->start();

        window = std::make_unique<EditorWindow> (plugin->createEditorIfNeeded());

        // As a user drags the window's corner: the host's view resizes the plug-in's, which
        // keeps its aspect ratio and limits. (The plug-in's size lives in its own state
        // block, inside what the host saves, so the host cannot simply write it.)
        if (options.width > 0 && options.height > 0)
            if (auto* content = window->getContentComponent())
                content->setSize (options.width, options.height);

        // The size the editor really has, for whoever measures it.
        juce::Timer::callAfterDelay (1000, [this]
                                     { reportSize(); });
        juce::Timer::callAfterDelay (options.seconds * 1000, []
                                     { quit(); });
    }

    void shutdown() override
    {
        window = nullptr;
        player = nullptr;
        plugin = nullptr;
    }

private:
    void fail (const juce::String& message)
    {
        std::cerr << "ambrel-editor-host: " << message << std::endl;
        setApplicationReturnValue (1);
        quit();
    }

    void reportSize()
    {
        if (window != nullptr)
            if (auto* content = window->getContentComponent())
                std::cout << "ambrel-editor-host: editor " << content->getWidth() << " x " << content->getHeight() << std::endl;
    }

    void setParameter (const juce::String& name, float value)
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (64) == name)
                parameter->setValueNotifyingHost (value);
    }

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<TonePlayer> player;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

START_JUCE_APPLICATION (EditorHostApplication)
