#pragma once

#include "PluginProcessor.h"

#include <atomic>
#include <thread>

/** The threads a host runs around one plug-in instance, for ThreadSanitizer to watch:

    - an audio thread, processing blocks of varying size and, between them, delivering
      parameter changes the way a VST3 host does (setValueNotifyingHost on that thread);
    - a host thread, saving the state and loading it back, as hosts do for autosave,
      undo and preset browsing;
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

/** Runs the message loop for the given time, recording a new editor size about every
    millisecond in between, as a resize drag does. */
void resizeWhileDispatching (TallowAudioProcessor&, int milliseconds, juce::Random&);
