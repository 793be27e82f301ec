// Running the ambrel-render binary this build made, as a user would.
#pragma once

#include "ChildCommand.h"
#include "RenderTestUtils.h"

/** Running the ambrel-render binary that this build made, as a user would. */
namespace ambrel::test::rendertest
{
/** The ambrel-render binary: the build passes its path; AMBREL_RENDER overrides it. */
inline juce::File renderBinary()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("AMBREL_RENDER", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (AMBREL_RENDER_BINARY));
}

/** The words that start the ambrel-render binary, or a copy of it (after the emulator, in a
    cross build). */
inline juce::StringArray renderCommand (const juce::File& binary = renderBinary()) { return programOfThisBuild (binary.getFullPathName()); }

struct Run
{
    int exitCode = -1;
    juce::String output;
};

enum class Streams
{
    output,
    errors,
    both
};

/** The output without the line a debug build of JUCE prints first on standard error (its
    version, from a static initialiser), which is the framework's and not the renderer's. */
inline juce::String withoutFrameworkBanner (const juce::String& output)
{
    const auto banner = juce::SystemStats::getJUCEVersion() + "\n";
    return output.startsWith (banner) ? output.substring (banner.length()) : output;
}

/** The command run under coreutils' timeout, so that a run that waits for ever fails its
    test (with the status 124, or 137 when it is killed) instead of hanging it. */
inline juce::StringArray boundedInTime (const juce::StringArray& command = renderCommand())
{
    juce::StringArray bounded { "timeout", "--kill-after=5", "30" };
    bounded.addArray (command);
    return bounded;
}

/** Runs the binary (or the command given in place of it) and collects the streams asked for. */
inline Run runBinary (const juce::StringArray& arguments, Streams streams, juce::StringArray command = renderCommand())
{
    command.addArray (arguments);

    juce::ChildProcess process;
    Run run;
    command = reportingSignals (command);

    const auto flags = streams == Streams::output ? juce::ChildProcess::wantStdOut
                                                  : (streams == Streams::errors ? juce::ChildProcess::wantStdErr
                                                                                : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    if (! process.start (command, flags))
    {
        ADD_FAILURE() << "cannot start " << command.joinIntoString (" ");
        return run;
    }

    run.output = withoutFrameworkBanner (process.readAllProcessOutput());
    EXPECT_TRUE (process.waitForProcessToFinish (60000));
    run.exitCode = (int) process.getExitCode();
    return run;
}

} // namespace ambrel::test::rendertest
