#pragma once

#include "RenderTestUtils.h"

/** Running the ambrel-render binary that this build made, as a user would. */
namespace rendertest
{
/** The ambrel-render binary: the build passes its path; AMBREL_RENDER overrides it. */
inline juce::File renderBinary()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("AMBREL_RENDER", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (AMBREL_RENDER_BINARY));
}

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

/** Runs the binary (or the command given in place of it) and collects the streams asked for. */
inline Run runBinary (const juce::StringArray& arguments, Streams streams, juce::StringArray command = { renderBinary().getFullPathName() })
{
    command.addArray (arguments);

    juce::ChildProcess process;
    Run run;

    const auto flags = streams == Streams::output ? juce::ChildProcess::wantStdOut
                                                  : (streams == Streams::errors ? juce::ChildProcess::wantStdErr
                                                                                : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    if (! process.start (command, flags))
    {
        ADD_FAILURE() << "cannot start " << command.joinIntoString (" ");
        return run;
    }

    run.output = process.readAllProcessOutput();
    EXPECT_TRUE (process.waitForProcessToFinish (60000));
    run.exitCode = (int) process.getExitCode();
    return run;
}

} // namespace rendertest
