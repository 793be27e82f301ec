// Marrow Ambrel in a real DAW: Debian's Ardour 7, headless through its Lua session tool.
//
// For each format (LV2, VST3) the test makes a 48 kHz session with a stereo track holding a
// generated programme, inserts the plug-in, sets its parameters through Ardour, automates the
// gain to step down at a sample in the middle of the programme, and bounces the track; then
// deactivates and activates the plug-in, as Ardour does around an export or when the user
// toggles it, and bounces again; then saves with other values, reopens the session and
// bounces once more.
//
// Every bounce must give the samples of ambrel-render, the processor driven directly, at the
// same settings: with the automation, the renderer's output at the first gain up to the step
// and its output at the second gain after it (the output gain works after the detector, so
// the two renders share every other sample of state). What Ardour adds is set aside rather
// than tolerated: the region has no fades (the session turns region fades off), the fader
// and trim stay at unity, and the bounce stops before the track's panner; the plug-in reports
// no latency, so there is no offset. The LV2's parameters are control ports, at whose
// automation events Ardour splits its processing, so the step falls on its exact sample. The
// VST3 takes a change on the sample its host names (the adapter's own tests hold that), but
// Ardour 7.3 names none: it does not split its processing for a VST3 plug-in, and gives it each
// automated value once per block, at the block's first sample, as the value the automation
// holds at the block's end. So the step must come exactly at the start of the bounce block
// holding the automation event (a bounce's blocks are 8192 samples long), neither later nor
// earlier: a plug-in that took the block's value later than its first sample, or applied it
// to the block before, would put it elsewhere.
//
// What Ardour shows for the parameters is checked on insert (the plug-in's defaults), after
// they are set through it, before the session is saved and after it is reopened (the saved
// values), in each format's own terms: a VST3 parameter's normalised value, an LV2 port's
// value in the unit the panel shows. Through LV2 a factory preset is also applied from
// Ardour's preset list after reopening, and must give the preset's values and sound.

#include "ArdourLua.h"
#include "ArdourSessionFile.h"
#include "AudioFiles.h"
#include "Presets.h"
#include "TestSignals.h"
#include "lv2/Lv2Ports.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <memory>

using namespace ambrel;

namespace
{
constexpr double sampleRate = 48000.0;
const int programmeFrames = (int) std::lround (test::programmeSeconds * sampleRate);
constexpr juce::int64 automationSample = 100003; // on no block boundary
constexpr int ardourBounceBlock = 8192;          // Ardour bounces a track in blocks of this size
constexpr int scriptTimeoutMilliseconds = 180000;

enum class Format
{
    lv2,
    vst3
};

const char* formatName (Format format) { return format == Format::lv2 ? "LV2" : "VST3"; }

void PrintTo (Format format, std::ostream* os) { *os << formatName (format); }

/** One parameter: the renderer's option, and the texts the test sets it to. */
struct Setting
{
    const char* name;
    const char* option;
    const char* played; // for the bounces
    const char* saved;  // for the reopened session
};

const Setting settings[] {
    { "Peak Reduction", "--peak-reduction", "-35", "-45" },
    { "Gain", "--gain", "+4", "-3" },
    { "Mode", "--mode", "Limit", "Limit" },
    { "HF Emphasis", "--hf-emphasis", "40", "20" },
    { "Stereo Link", "--stereo-link", "Off", "Off" },
    { "Bypass", "--bypass", "Off", "Off" }, // kept off, so that the reopened bounce shows the others
};

constexpr const char* automatedName = "Gain";
constexpr const char* automatedText = "-6";

// Applied through Ardour's preset list, for LV2 (Ardour 7.3 hangs loading a .vstpreset headless).
constexpr const char* factoryPreset = "Broadcast Limit";

//==============================================================================
/** The plug-in's own parameters, to turn texts into the stored values a host sets and to
    know their defaults: the parameters' own conversions, not a copy of them. */
class ParameterWords
{
public:
    ParameterWords()
        : processor (createPluginFilter())
    {
    }

    /** The value a host sets or shows for a text: the normalised value for VST3, the port's
        value for LV2. NaN for a name the plug-in does not have, which no check accepts. */
    float hostValue (Format format, const juce::String& name, const juce::String& text) const
    {
        auto* parameter = find (name);
        return parameter != nullptr ? inFormat (format, *parameter, parameter->getValueForText (text)) : std::numeric_limits<float>::quiet_NaN();
    }

    float hostDefault (Format format, const juce::String& name) const
    {
        auto* parameter = find (name);
        return parameter != nullptr ? inFormat (format, *parameter, parameter->getDefaultValue()) : std::numeric_limits<float>::quiet_NaN();
    }

    /** What a host shows for a parameter after a factory preset is applied. */
    float presetValue (Format format, const juce::String& presetName, const juce::String& name) const
    {
        const std::unique_ptr<juce::AudioProcessor> preset (createPluginFilter());
        presets::applyFactoryPreset (*presets::findFactoryPreset (presetName), *preset);

        for (auto* parameter : preset->getParameters())
            if (parameter->getName (100) == name)
                return inFormat (format, *parameter, parameter->getValue());

        return std::numeric_limits<float>::quiet_NaN();
    }

private:
    static float inFormat (Format format, const juce::AudioProcessorParameter& parameter, float stored)
    {
        if (format == Format::vst3)
            return stored;

        const auto port = ambrel::lv2::parameterPortFor (dynamic_cast<const juce::RangedAudioParameter&> (parameter).getParameterID());
        return port >= 0 ? ambrel::lv2::parameterPorts()[(size_t) port].portValueFor (stored) : std::numeric_limits<float>::quiet_NaN();
    }

    juce::AudioProcessorParameter* find (const juce::String& name) const
    {
        for (auto* parameter : processor->getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    std::unique_ptr<juce::AudioProcessor> processor;
};

juce::String luaKey (const juce::String& name) { return name.replace (" ", "_"); }

//==============================================================================
/** Reads the files' channels one after another into one buffer; empty if any is unreadable. */
juce::AudioBuffer<float> readChannels (const juce::Array<juce::File>& files)
{
    juce::AudioBuffer<float> result;

    for (const auto& file : files)
    {
        const auto read = test::readAudioFile (file);

        if (! read.readable)
            return {};

        const auto first = result.getNumChannels();
        const auto length = read.samples.getNumSamples();
        result.setSize (first + read.samples.getNumChannels(), juce::jmax (result.getNumSamples(), length), true, true);

        for (int channel = 0; channel < read.samples.getNumChannels(); ++channel)
            result.copyFrom (first + channel, 0, read.samples, channel, 0, length);
    }

    return result;
}

/** The artefacts under test: the build's own, unless the environment names others. */
juce::File fromEnvironmentOr (const char* variable, const char* builtPath)
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (variable, {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (builtPath));
}

juce::File renderer() { return fromEnvironmentOr ("AMBREL_RENDER", AMBREL_RENDER); }
juce::File lv2Bundle() { return fromEnvironmentOr ("AMBREL_LV2_BUNDLE", AMBREL_LV2_BUNDLE_DIR); }
juce::File vst3Bundle() { return fromEnvironmentOr ("AMBREL_VST3_BUNDLE", AMBREL_VST3_BUNDLE); }

juce::String render (const juce::File& in, const juce::File& out, const juce::StringArray& options)
{
    juce::StringArray command { renderer().getFullPathName(), in.getFullPathName(), out.getFullPathName() };
    command.addArray (options);

    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "could not run " + renderer().getFullPathName();

    const auto output = child.readAllProcessOutput();

    if (! child.waitForProcessToFinish (60000) || child.getExitCode() != 0)
        return "ambrel-render failed: " + output;

    return {};
}

//==============================================================================
/** Everything one format's visit to Ardour left, made once and shared by the tests. */
struct ArdourVisit
{
    juce::String failure; // what stopped the visit early, with Ardour's output
    std::map<juce::String, juce::String> results;
    juce::AudioBuffer<float> beforeStep, afterStep; // the renderer's, at the gain before and after the step
    juce::AudioBuffer<float> asSaved;               // the renderer's, at the saved values
    juce::AudioBuffer<float> asPreset;              // the renderer's, with the factory preset (LV2)
    juce::AudioBuffer<float> firstBounce, secondBounce, reopenedBounce, presetBounce;
    juce::String timings;

    juce::String text (const juce::String& key) const
    {
        const auto it = results.find (key);
        return it != results.end() ? it->second : juce::String ("(nothing)");
    }

    float value (const juce::String& key) const
    {
        const auto shown = text (key);
        return shown.containsAnyOf ("0123456789") ? shown.getFloatValue() : std::numeric_limits<float>::quiet_NaN();
    }
};

class Visitor
{
public:
    Visitor (Format f, const ParameterWords& w)
        : format (f)
        , words (w)
    {
    }

    ArdourVisit visit()
    {
        if (! prepare() || ! createSession() || ! playAndBounce() || ! reopen())
            visitResult.failure = "Ardour (" + juce::String (formatName (format)) + "): " + visitResult.failure;

        return std::move (visitResult);
    }

    ~Visitor()
    {
        if (juce::SystemStats::getEnvironmentVariable ("AMBREL_KEEP_ARDOUR_SESSION", {}).isEmpty())
            scratch.deleteRecursively();
        else
            std::cout << "[ kept     ] " << scratch.getFullPathName() << std::endl;
    }

private:
    bool fail (const juce::String& message)
    {
        visitResult.failure = message;
        return false;
    }

    bool prepare()
    {
        scratch.createDirectory();
        juce::String error;

        if (format == Format::lv2 ? ! environment.addLv2Bundle (lv2Bundle(), error)
                                  : ! environment.addVst3Bundle (vst3Bundle(), error))
            return fail (error);

        if (! test::writeFloatWav (programmeFile, test::makeProgramme (sampleRate), sampleRate))
            return fail ("could not write " + programmeFile.getFullPathName());

        juce::StringArray played { "--block", "1024" };

        for (const auto& s : settings)
            played.addArray ({ s.option, s.played });

        auto stepped = played;
        stepped.set (stepped.indexOf ("--gain") + 1, automatedText);

        juce::StringArray saved { "--block", "1024" };

        for (const auto& s : settings)
            saved.addArray ({ s.option, s.saved });

        const juce::StringArray preset { "--block", "1024", "--preset", factoryPreset };

        const auto before = scratch.getChildFile ("before-step.wav"), after = scratch.getChildFile ("after-step.wav"),
                   asSaved = scratch.getChildFile ("as-saved.wav"), asPreset = scratch.getChildFile ("as-preset.wav");

        for (const auto& [file, options] : { std::pair { before, played }, std::pair { after, stepped }, std::pair { asSaved, saved }, std::pair { asPreset, preset } })
            if (const auto renderError = render (programmeFile, file, options); renderError.isNotEmpty())
                return fail (renderError);

        visitResult.beforeStep = readChannels ({ before });
        visitResult.afterStep = readChannels ({ after });
        visitResult.asSaved = readChannels ({ asSaved });
        visitResult.asPreset = readChannels ({ asPreset });
        return writeSettings();
    }

    bool writeSettings()
    {
        const auto quoted = [] (const juce::String& text)
        { return "[==[" + text + "]==]"; };
        const auto number = [] (float value)
        { return juce::String (juce::String::formatted ("%.9g", (double) value)); };

        juce::String lua;
        lua << "return {\n"
            << "  lua_dir = " << quoted (AMBREL_DAW_LUA_DIR) << ",\n"
            << "  session_dir = " << quoted (sessionFolder.getFullPathName()) << ",\n"
            << "  session_name = \"ambrel\",\n"
            << "  plugin = " << quoted (format == Format::lv2 ? "https://marrowplugins.com/plugins/ambrel" : "Marrow Ambrel") << ",\n"
            << "  plugin_type = ARDOUR.PluginType." << formatName (format) << ",\n"
            << "  frames = " << programmeFrames << ",\n"
            << "  names = {";

        for (const auto& s : settings)
            lua << " " << quoted (s.name) << ",";

        lua << " },\n  settings = {";

        for (const auto& s : settings)
            lua << " [ " << quoted (s.name) << " ] = " << number (words.hostValue (format, s.name, s.played)) << ",";

        lua << " },\n  final = {";

        for (const auto& s : settings)
            lua << " [ " << quoted (s.name) << " ] = " << number (words.hostValue (format, s.name, s.saved)) << ",";

        const auto& automated = *std::find_if (std::begin (settings), std::end (settings), [] (const Setting& s)
                                               { return juce::String (s.name) == automatedName; });

        lua << " },\n  automation = { name = " << quoted (automatedName) << ", at = " << (int) automationSample
            << ", before = " << number (words.hostValue (format, automatedName, automated.played))
            << ", after = " << number (words.hostValue (format, automatedName, automatedText)) << " },\n";

        if (format == Format::lv2)
            lua << "  preset = " << quoted (factoryPreset) << ",\n";

        lua << "}\n";

        return settingsFile.replaceWithText (lua) || fail ("could not write " + settingsFile.getFullPathName());
    }

    bool runStep (const char* script)
    {
        const auto run = test::runScript (environment, juce::File (AMBREL_DAW_LUA_DIR).getChildFile (script), settingsFile, scriptTimeoutMilliseconds);
        visitResult.timings << script << " " << juce::String (run.seconds, 1) << " s; ";

        for (const auto& [key, value] : run.results)
            visitResult.results[key] = value;

        if (! run.succeeded())
            return fail (juce::String (script) + " did not complete (exit code " + juce::String (run.exitCode) + "):\n" + run.output.getLastCharacters (4000));

        return true;
    }

    bool createSession()
    {
        if (! runStep ("create-session.lua"))
            return false;

        test::AudioFileOnTrack request;
        request.sessionFile = sessionFolder.getChildFile ("ambrel.ardour");
        request.trackName = "Programme";
        request.audioFile = programmeFile;
        request.frames = programmeFrames;
        request.superclockPerFrame = (juce::int64) (visitResult.value ("superclock") / sampleRate);

        if (request.superclockPerFrame <= 0)
            return fail ("Ardour did not report its superclock rate");

        const auto error = test::putAudioFileOnTrack (request);
        return error.isEmpty() || fail (error);
    }

    juce::AudioBuffer<float> bounce (const juce::String& name)
    {
        return readChannels ({ juce::File (visitResult.results[name + ".file0"]), juce::File (visitResult.results[name + ".file1"]) });
    }

    bool playAndBounce()
    {
        if (! runStep ("insert-and-bounce.lua"))
            return false;

        visitResult.firstBounce = bounce ("first");
        visitResult.secondBounce = bounce ("second");
        return true;
    }

    bool reopen()
    {
        if (! runStep ("reopen.lua"))
            return false;

        visitResult.reopenedBounce = bounce ("reopened");

        if (format == Format::lv2)
            visitResult.presetBounce = bounce ("preset");

        return true;
    }

    const Format format;
    const ParameterWords& words;
    ArdourVisit visitResult;

    const juce::File scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (juce::String ("ambrel-ardour-") + formatName (format), {}, false);
    test::Environment environment { scratch.getChildFile ("ardour") };
    const juce::File sessionFolder = scratch.getChildFile ("session");
    const juce::File programmeFile = scratch.getChildFile ("programme.wav");
    const juce::File settingsFile = scratch.getChildFile ("settings.lua");
};

//==============================================================================
/** Where the hosted output changes from the first reference to the second, and how far it
    strays from them on either side. */
struct Step
{
    juce::int64 at = -1;
    float largestDifference = std::numeric_limits<float>::infinity();
};

Step findStep (const juce::AudioBuffer<float>& hosted, const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after)
{
    Step step;
    constexpr float same = 1.0e-6f;

    if (hosted.getNumChannels() != 2 || hosted.getNumSamples() != before.getNumSamples() || before.getNumSamples() != after.getNumSamples())
        return step;

    step.at = hosted.getNumSamples();

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < (int) step.at; ++i)
            if (std::abs (hosted.getSample (channel, i) - before.getSample (channel, i)) > same)
                step.at = i;

    // Where the two references agree (silence, a zero crossing) the step cannot be seen; it
    // is placed at the first sample that tells them apart.
    const auto referencesAgreeAt = [&] (int i)
    {
        return std::abs (before.getSample (0, i) - after.getSample (0, i)) <= same
               && std::abs (before.getSample (1, i) - after.getSample (1, i)) <= same;
    };

    while (step.at > 0 && step.at < hosted.getNumSamples() && referencesAgreeAt ((int) step.at - 1))
        --step.at;

    step.largestDifference = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < hosted.getNumSamples(); ++i)
        {
            const auto& reference = i < step.at ? before : after;
            step.largestDifference = juce::jmax (step.largestDifference, std::abs (hosted.getSample (channel, i) - reference.getSample (channel, i)));
        }

    return step;
}

//==============================================================================
class Ardour : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (! test::luaTool().existsAsFile())
            GTEST_SKIP() << "ardour7-lua is not installed (Debian package ardour; scripts/setup installs it): the test in Ardour is skipped";

        ASSERT_TRUE (renderer().existsAsFile()) << "ambrel-render was not found at " << renderer().getFullPathName();

        auto& cached = visits[GetParam()];

        if (cached == nullptr)
        {
            cached = std::make_unique<ArdourVisit> (Visitor (GetParam(), words).visit());
            std::cout << "[ figures  ] Ardour " << formatName (GetParam()) << ": " << cached->timings << std::endl;
        }

        visit = cached.get();
        ASSERT_TRUE (visit->failure.isEmpty()) << visit->failure;
    }

    void expectShown (const juce::String& moment, const char* Setting::*text)
    {
        for (const auto& s : settings)
        {
            const auto key = moment + "." + luaKey (s.name);
            const auto expected = text != nullptr ? words.hostValue (GetParam(), s.name, s.*text) : words.hostDefault (GetParam(), s.name);
            EXPECT_NEAR (visit->value (key), expected, 1.0e-6f) << s.name << ": Ardour shows " << visit->text (key);
        }
    }

    void expectRendererSamplesWithTheStep (const juce::AudioBuffer<float>& bounce, const char* label)
    {
        ASSERT_EQ (bounce.getNumChannels(), 2) << "the " << label << " bounce could not be read";
        ASSERT_EQ (bounce.getNumSamples(), programmeFrames);

        const auto step = findStep (bounce, visit->beforeStep, visit->afterStep);
        std::cout << "[ figures  ] Ardour " << formatName (GetParam()) << ", " << label << " bounce: gain step at sample " << step.at
                  << " (automated at " << automationSample << "), largest difference from ambrel-render " << step.largestDifference << std::endl;

        EXPECT_LE (step.largestDifference, 1.0e-6f);

        if (GetParam() == Format::lv2)
            EXPECT_EQ (step.at, automationSample) << "Ardour splits its processing for LV2 at the automation event";
        else
            EXPECT_EQ (step.at, automationSample / ardourBounceBlock * ardourBounceBlock)
                << "Ardour gives a VST3 plug-in the automated value at the first sample of the bounce block holding the event";
    }

    static inline std::map<Format, std::unique_ptr<ArdourVisit>> visits;
    const ParameterWords words;
    const ArdourVisit* visit = nullptr;
};

TEST_P (Ardour, TakesAndShowsTheValuesSetThroughIt)
{
    expectShown ("set", &Setting::played);
    expectShown ("saved", &Setting::saved);
}

TEST_P (Ardour, BouncesTheRenderersSamplesWithTheAutomatedGainStep)
{
    EXPECT_EQ (visit->text ("regions"), "1") << "the programme is not on the track";
    expectRendererSamplesWithTheStep (visit->firstBounce, "first");
}

TEST_P (Ardour, SoundsAsNewAfterDeactivateAndActivate)
{
    // How far the second bounce strays from the first, in level: a plug-in that is not reset
    // starts it with the gain reduction the first one ended with.
    const auto& first = visit->firstBounce;
    const auto& second = visit->secondBounce;
    ASSERT_EQ (second.getNumSamples(), first.getNumSamples());
    float largestDb = 0.0f;
    int lastDiffering = -1;

    for (int channel = 0; channel < second.getNumChannels(); ++channel)
    {
        for (int i = 0; i < second.getNumSamples(); ++i)
        {
            const auto a = std::abs (first.getSample (channel, i)), b = std::abs (second.getSample (channel, i));

            if (a != b)
                lastDiffering = juce::jmax (lastDiffering, i);

            if (a > 1.0e-4f && b > 1.0e-4f)
                largestDb = juce::jmax (largestDb, std::abs (juce::Decibels::gainToDecibels (b / a)));
        }
    }

    std::cout << "[ figures  ] Ardour " << formatName (GetParam()) << ", second bounce against the first: up to " << largestDb
              << " dB apart, until " << (lastDiffering + 1) * 1000.0 / sampleRate << " ms" << std::endl;

    expectRendererSamplesWithTheStep (second, "second");
}

TEST_P (Ardour, SoundsAsSavedAfterReopening)
{
    ASSERT_EQ (visit->reopenedBounce.getNumChannels(), 2) << "the bounce after reopening could not be read";
    const auto step = findStep (visit->reopenedBounce, visit->asSaved, visit->asSaved);
    std::cout << "[ figures  ] Ardour " << formatName (GetParam()) << ", bounce after reopening: largest difference from ambrel-render "
              << step.largestDifference << std::endl;
    EXPECT_LE (step.largestDifference, 1.0e-6f);
}

TEST_P (Ardour, ShowsItsDefaultsOnInsert)
{
    expectShown ("insert", nullptr);
}

TEST_P (Ardour, ShowsTheSavedValuesAfterReopening)
{
    expectShown ("reopened", &Setting::saved);
}

TEST_P (Ardour, AppliesAFactoryPresetFromItsPresetList)
{
    if (GetParam() != Format::lv2)
        GTEST_SKIP() << "Ardour 7.3 hangs loading a .vstpreset headless; the VST3 presets are tested through JUCE's hosting";

    for (const auto& s : settings)
    {
        const auto key = "preset." + luaKey (s.name);
        EXPECT_NEAR (visit->value (key), words.presetValue (GetParam(), factoryPreset, s.name), 1.0e-6f) << s.name << ": Ardour shows " << visit->text (key);
    }

    ASSERT_EQ (visit->presetBounce.getNumChannels(), 2) << "the bounce with the preset could not be read";
    const auto step = findStep (visit->presetBounce, visit->asPreset, visit->asPreset);
    std::cout << "[ figures  ] Ardour LV2, bounce with the preset " << factoryPreset << ": largest difference from ambrel-render --preset "
              << step.largestDifference << std::endl;
    EXPECT_LE (step.largestDifference, 1.0e-6f);
}

std::string formatLabel (const ::testing::TestParamInfo<Format>& info) { return formatName (info.param); }

INSTANTIATE_TEST_SUITE_P (Formats, Ardour, ::testing::Values (Format::lv2, Format::vst3), formatLabel);
} // namespace

// The parameter words come from a processor, whose parameter tree needs JUCE's message manager.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();
    return result;
}
