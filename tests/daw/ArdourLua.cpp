// Running Ardour's headless Lua tool in a private folder, and the scanner that fills its VST3 cache.
#include "ArdourLua.h"

#include "ChildCommand.h"

#include <algorithm>

namespace ambrel::test
{
namespace
{
    // Runs Ardour's command-line tools against a private folder and collects what a Lua script
    // reports. An Environment creates the folders and names them in environment variables, and its
    // two add methods link a plug-in bundle to where Ardour will search. Adding a VST3 bundle also
    // runs the scanner that fills the cache, so bundles must be added before a script is run. The
    // scanner and the scripts are both started through one helper that gathers their output and
    // enforces a time limit. Script lines beginning with "AMBREL " become the key and value pairs
    // of a ScriptRun.
    constexpr const char* ardourLibraries = "/usr/lib/ardour7";

    // The LV2 specifications Debian's lv2-dev installs beside the plug-ins in /usr/lib/lv2.
    // Ardour's LV2 path holds these and the plug-in under test only: loading every installed
    // plug-in's Turtle would cost tens of seconds per start on a busy machine.
    constexpr const char* lv2Specifications[] {
        "atom",
        "buf-size",
        "core",
        "data-access",
        "dynmanifest",
        "event",
        "instance-access",
        "log",
        "midi",
        "morph",
        "options",
        "parameters",
        "patch",
        "port-groups",
        "port-props",
        "presets",
        "resize-port",
        "schemas",
        "state",
        "time",
        "ui",
        "units",
        "uri-map",
        "urid",
        "worker"
    };

    // Takes the first match in PATH order. If there is none it returns the path in /usr/bin
    // without checking it, so a missing tool shows up when it is started.
    juce::File findOnPath (const juce::String& name)
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        {
            // A relative or empty PATH entry gives an empty File, which never exists as a file and
            // is passed over. juce::File expects absolute paths.
            const auto candidate = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (name) : juce::File();

            if (candidate.existsAsFile())
                return candidate;
        }

        return juce::File ("/usr/bin").getChildFile (name);
    }

    // Fills in the error on failure and leaves it alone otherwise, so callers can pass the same
    // string through several links.
    bool link (const juce::File& target, const juce::File& linkFile, juce::String& error)
    {
        // The parent may not exist yet: .vst3 inside the private home is first created here.
        linkFile.getParentDirectory().createDirectory();

        // The true lets an earlier link be replaced, so the same folder can be used for another
        // run.
        if (! target.createSymbolicLink (linkFile, true))
        {
            error = "could not link " + linkFile.getFullPathName() + " to " + target.getFullPathName();
            return false;
        }

        return true;
    }

    /** Ardour keeps a VST3 module's cache entry only when the entry was written in a later
        second than the module (it compares their modification times in whole seconds), and
        otherwise loads no plug-in from it. A bundle linked a moment before the scan, as the
        test command's build does just before this test starts, would be scanned in vain: so
        the scan waits until the clock has left the second of the bundle's newest file (for
        at most two seconds, should that time lie ahead of the clock). */
    void waitForASecondAfterTheLastChange (const juce::File& bundle)
    {
        auto newest = bundle.getLastModificationTime();

        for (const auto& file : bundle.findChildFiles (juce::File::findFilesAndDirectories, true))
            newest = std::max (newest, file.getLastModificationTime());

        const auto secondOf = [] (juce::Time time)
        { return time.toMilliseconds() / 1000; };
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 2000;

        while (secondOf (juce::Time::getCurrentTime()) <= secondOf (newest) && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::Thread::sleep (10);
    }

    bool holdsOnly (const juce::File& folder, const juce::File& entry)
    {
        const auto entries = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
        return entries.size() == 1 && entries.getFirst() == entry;
    }

    int runWithEnvironment (const juce::StringArray& variables, const juce::StringArray& command, int timeoutMilliseconds, juce::String& output, bool& finished)
    {
        juce::StringArray arguments { "/usr/bin/env" };
        arguments.addArray (variables);
        arguments.addArray (command);

        juce::ChildProcess child;
        finished = false;

        if (! child.start (reportingSignals (arguments), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            output = "could not start " + command.joinIntoString (" ");
            return -1;
        }

        // Reading as it comes keeps the pipe from filling up while the program runs.
        juce::MemoryOutputStream collected;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
        char buffer[4096];

        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            const auto got = child.readProcessOutput (buffer, sizeof (buffer));

            if (got > 0)
                collected.write (buffer, (size_t) got);
            else if (! child.isRunning())
                break;
            else
                juce::Thread::sleep (5);
        }

        if (child.isRunning())
        {
            child.kill();
            output = collected.toString() + "\n(stopped after " + juce::String (timeoutMilliseconds / 1000) + " s)";
            return -1;
        }

        finished = true;
        output = collected.toString();
        return (int) child.getExitCode();
    }
} // namespace

juce::File luaTool()
{
    // The variable wins over the search and is taken as it stands, so it should hold a full path.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("AMBREL_ARDOUR_LUA", {});
    return fromEnvironment.isNotEmpty() ? juce::File (fromEnvironment) : findOnPath ("ardour7-lua");
}

juce::File vst3Scanner()
{
    return juce::File (ardourLibraries).getChildFile ("ardour-vst3-scanner");
}

//==============================================================================
Environment::Environment (const juce::File& rootFolder)
    : root (rootFolder)
{
    // Existing folders are left with their contents, so a second Environment on the same root sees
    // the earlier links and cache.
    for (const auto* folder : { "config", "cache", "home", "lv2" })
        root.getChildFile (folder).createDirectory();
}

juce::StringArray Environment::variables() const
{
    return {
        "XDG_CONFIG_HOME=" + root.getChildFile ("config").getFullPathName(),
        "XDG_CACHE_HOME=" + root.getChildFile ("cache").getFullPathName(),
        "XDG_DATA_HOME=" + root.getChildFile ("data").getFullPathName(),
        // VST3_PATH replaces Ardour's VST3 folders, ~/.vst3 and the system's (where an
        // installed copy of the plug-in would be).
        "HOME=" + home().getFullPathName(),
        "VST3_PATH=" + vst3Path,
        "LV2_PATH=" + lv2Path,
    };
}

bool Environment::addLv2Bundle (const juce::File& bundle, juce::String& error)
{
    if (! bundle.getChildFile ("manifest.ttl").existsAsFile())
    {
        error = "no LV2 bundle at " + bundle.getFullPathName();
        return false;
    }

    for (const auto* name : lv2Specifications)
    {
        const auto schemaBundle = juce::File ("/usr/lib/lv2").getChildFile (juce::String (name) + ".lv2");

        if (schemaBundle.isDirectory() && ! link (schemaBundle, lv2Folder().getChildFile (schemaBundle.getFileName()), error))
            return false;
    }

    if (holdsOnly (bundle.getParentDirectory(), bundle))
    {
        lv2Path = lv2Folder().getFullPathName() + ":" + bundle.getParentDirectory().getFullPathName();
        return true;
    }

    return link (bundle, lv2Folder().getChildFile (bundle.getFileName()), error);
}

bool Environment::addVst3Bundle (const juce::File& bundle, juce::String& error)
{
    if (! bundle.isDirectory())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return false;
    }

    auto found = home().getChildFile (".vst3").getChildFile (bundle.getFileName());

    if (holdsOnly (bundle.getParentDirectory(), bundle))
    {
        found = bundle;
        vst3Path = bundle.getParentDirectory().getFullPathName();
    }
    else if (! link (bundle, found, error))
    {
        return false;
    }

    // The cache is keyed by the path Ardour will find the bundle at.
    auto variablesForScanner = variables();
    variablesForScanner.add (juce::String ("LD_LIBRARY_PATH=") + ardourLibraries);

    waitForASecondAfterTheLastChange (bundle);

    juce::String output;
    bool finished = false;
    const auto exitCode = runWithEnvironment (variablesForScanner, { vst3Scanner().getFullPathName(), "-f", found.getFullPathName() }, 60000, output, finished);

    if (! finished || exitCode != 0)
    {
        error = "ardour-vst3-scanner failed on " + found.getFullPathName() + ":\n" + output;
        return false;
    }

    return true;
}

//==============================================================================
juce::String ScriptRun::value (const juce::String& key) const
{
    // Uses find because the method is const and the map's [] would insert missing keys. A missing
    // key and a key without a value both give an empty string.
    const auto it = results.find (key);
    return it != results.end() ? it->second : juce::String();
}

ScriptRun runScript (const Environment& environment, const juce::File& script, const juce::File& settings, int timeoutMilliseconds)
{
    // The script's results, in a file of their own (tests/daw/lua/common.lua says why).
    const auto resultsFile = settings.getSiblingFile (script.getFileNameWithoutExtension() + "-results.txt");
    resultsFile.deleteFile();

    auto variables = environment.variables();
    variables.add ("AMBREL_RESULTS=" + resultsFile.getFullPathName());

    ScriptRun run;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    run.exitCode = runWithEnvironment (variables,
                                       { luaTool().getFullPathName(), script.getFullPathName(), settings.getFullPathName() },
                                       timeoutMilliseconds,
                                       run.output,
                                       run.finished);
    run.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    juce::StringArray lines;
    resultsFile.readLines (lines);

    for (const auto& line : lines)
        if (line.startsWith ("AMBREL "))
            run.results[line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false)] = line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false);

    return run;
}
} // namespace ambrel::test
