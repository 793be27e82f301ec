// Running another program from a test so that a crash cannot pass for a success.
#pragma once

#include <juce_core/juce_core.h>

namespace ambrel::test
{
/** The command, run by a shell that waits for it and then exits with its status.

    juce::ChildProcess::getExitCode() gives 0 for a child that did not exit by itself, so a
    program killed by a signal (a crash, an abort, a sanitizer's report) would read as one
    that succeeded. Through the shell it ends with 128 plus the signal's number instead,
    as in any shell script; the command after it keeps the shell from replacing itself
    with the program. */
inline juce::StringArray reportingSignals (const juce::StringArray& command)
{
    juce::StringArray wrapped { "/bin/sh", "-c", "\"$@\"; exit $?", "sh" };
    wrapped.addArray (command);
    return wrapped;
}

/** The words that start a program of this build: its path, after the emulator that runs the
    programs of a cross build (qemu), which the tests' launcher names in AMBREL_EMULATOR;
    a native build starts the program itself. An emulated program cannot start another of
    its architecture directly, since the build machine's kernel does not run it. */
inline juce::StringArray programOfThisBuild (const juce::String& path)
{
    auto words = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("AMBREL_EMULATOR", {}), " ", "");
    words.removeEmptyStrings();
    words.add (path);
    return words;
}
} // namespace ambrel::test
