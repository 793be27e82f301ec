// The saved state: the "VC2!" block the host keeps in its projects, the checks a block must pass to be loaded, and the editor size it carries.
#pragma once

#include "PendingValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace ambrel::state
{
/** Saves and loads the parameter tree as XML in the framework's binary wrapper. The editor
    size travels in the tree's root as uiW and uiH; the processor owns the numbers and their
    lock, this owns how they are written and read.

    JUCE keeps the parameter tree's own lock private, so the tree's root properties (written
    when the editor reports a size, on the message thread) and the copy or replacement of the
    whole tree (on the host's thread) are serialised by this class's lock. Saving writes the
    size into its copy of the tree, never into the live one. The processor takes
    its editorSizeLock before calling storeEditorSize, never while another call here runs, so
    the two locks are always taken in that order. */
class PluginState
{
public:
    /** The editor size a loaded block carried: each number only when the block had it. */
    struct EditorSize
    {
        std::optional<int> width, height;
    };

    explicit PluginState (juce::AudioProcessorValueTreeState& parameters);

    /** Writes the editor size into the live tree as uiW and uiH; a tree listener hears only
        of a number that changed. */
    void storeEditorSize (int width, int height);

    /** The sizes a loaded block may ask for; a number outside is brought inside. */
    struct EditorLimits
    {
        int minimumWidth, maximumWidth, minimumHeight, maximumHeight;
    };

    /** Replaces destData with the state block: every parameter's current value (or its pending
        one, where it has one), the given editor size and whatever the tree holds besides, as
        single-line XML. Only reads the live tree, so it may run on any thread. */
    void save (juce::MemoryBlock& destData, int editorWidth, int editorHeight, const PendingValues& pending = {});

    /** Installs the tree that a block carries and returns the editor size it held, limited
        to the given sizes. A block that fails a check changes nothing and gives nullopt; a
        parameter value that is not a finite number leaves that parameter as it was, and a
        size that is not one is left out. Parameters the block does not mention keep their
        values. */
    std::optional<EditorSize> load (const void* data, int sizeInBytes, EditorLimits limits);

private:
    void holdPendingValues (juce::ValueTree& copy, const PendingValues& pending) const;
    void keepUnmentionedParameters (juce::ValueTree& loaded) const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection treeLock;
};
} // namespace ambrel::state
