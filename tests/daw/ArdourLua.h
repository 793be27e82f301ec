// Running Debian's Ardour 7 headless, through its Lua session tool.
#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Running Debian's Ardour 7 headless: its Lua session tool (ardour7-lua) in a folder of its
    own, so that it reads and writes nothing of the user's configuration, caches or plug-ins. */
namespace ambrel::test
{
/** ardour7-lua on the PATH (or AMBREL_ARDOUR_LUA), or a file that does not exist. */
juce::File luaTool();

/** The VST3 scanner that fills the cache headless Ardour reads its VST3 plug-ins from. */
juce::File vst3Scanner();

/** A private Ardour home: configuration, caches, and plug-in folders holding only the
    plug-in under test (and, for LV2, the LV2 specifications lilv needs). */
class Environment
{
public:
    explicit Environment (const juce::File& root);

    /** Makes the LV2 bundle the only LV2 plug-in Ardour finds. */
    bool addLv2Bundle (const juce::File& bundle, juce::String& error);

    /** Makes the VST3 bundle the only VST3 plug-in Ardour finds, and scans it into the cache. */
    bool addVst3Bundle (const juce::File& bundle, juce::String& error);

    /** The environment variables that point Ardour here, as "NAME=value". */
    juce::StringArray variables() const;

    const juce::File root;

private:
    juce::File lv2Folder() const { return root.getChildFile ("lv2"); }
    juce::File home() const { return root.getChildFile ("home"); }

    // Ardour's search paths: the bundles' own folders when they hold nothing else (a
    // build's), so that Ardour loads the binaries by their real paths; otherwise folders
    // here holding links to them.
    juce::String lv2Path = lv2Folder().getFullPathName();
    juce::String vst3Path = home().getChildFile (".vst3").getFullPathName();
};

/** What one script run left: its exit, its output and the "AMBREL key value" lines of its results file. */
struct ScriptRun
{
    bool finished = false; // false when it had to be stopped
    int exitCode = -1;
    double seconds = 0.0;
    juce::String output;
    std::map<juce::String, juce::String> results;

    bool succeeded() const { return finished && exitCode == 0 && results.count ("done") + results.count ("created") > 0; }
    juce::String value (const juce::String& key) const;
};

/** Runs a Lua script with ardour7-lua in the environment; the script gets the settings
    file as its first argument. Stops it after the timeout. */
ScriptRun runScript (const Environment&, const juce::File& script, const juce::File& settings, int timeoutMilliseconds);
} // namespace ambrel::test
