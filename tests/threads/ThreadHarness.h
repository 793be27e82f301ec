// The threads a host runs around one plug-in instance, for ThreadSanitizer to watch.
#pragma once

#include "PluginProcessor.h"

#include <atomic>
#include <memory>
#include <thread>

namespace ambrel::test
{
/** The threads a host runs around one plug-in instance, for ThreadSanitizer to watch:

    - an audio thread, processing blocks of varying size and, between them, delivering
      parameter changes the way a VST3 host does (setValueNotifyingHost on that thread);
    - a host thread, saving the state and loading it back, and loading a preset that
      carries no editor size, as hosts do for autosave, undo and preset browsing;
    - the message thread (the caller), which runs the message loop, where the parameter
      tree's own timer copies parameter values into the state tree, and records editor
      sizes as an open editor does while the user drags its corner.

    The audio and host threads run from construction until stop(). */
class HostThreads
{
public:
    explicit HostThreads (TallowAudioProcessor&);
    ~HostThreads();

    void stop();

    /** Allocations inside processBlock, which must stay 0. */
    std::size_t audioThreadAllocations() const noexcept { return allocations.load(); }
    int blocksProcessed() const noexcept { return blocks.load(); }
    int statesSaved() const noexcept { return saves.load(); }
    int statesLoaded() const noexcept { return loads.load(); }

private:
    void runAudio();
    void runHost();

    TallowAudioProcessor& processor;
    std::atomic<bool> stopping { false };
    std::atomic<std::size_t> allocations { 0 };
    std::atomic<int> blocks { 0 }, saves { 0 }, loads { 0 };
    std::thread audio, host;
};

/** The message thread's part, on its own loop, where the parameter tree's own timer copies
    parameter values into the state tree all the while. For the first half of the run it
    records a new editor size every millisecond, as a resize drag does; for the second half
    it opens an editor, resizes it as a host does and closes it again, over and over.

    This build's JUCE has no modal loops, and a dispatch loop once stopped cannot run again
    in the same process, so run() may be called once per process. */
class MessageThreadWork : private juce::Timer
{
public:
    MessageThreadWork (TallowAudioProcessor&, int milliseconds);
    ~MessageThreadWork() override;

    /** Runs the message loop until the work is done. */
    void run();

    int sizesRecorded = 0, editorsOpened = 0;

private:
    void timerCallback() override;
    void workWithEditor();

    TallowAudioProcessor& processor;
    juce::uint32 halfway, end;
    juce::Random random { 11 };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    int resizesOfThisEditor = 0;
};
} // namespace ambrel::test
