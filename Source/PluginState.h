// The saved state: the "VC2!" block the host keeps in its projects, the checks a block must pass to be loaded, and the editor size it carries.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** Saves and loads the parameter tree as XML in the framework's binary wrapper. The editor
    size travels in the tree's root as uiW and uiH; the processor owns the numbers and their
    lock, this owns how they are written and read.

    JUCE keeps the parameter tree's own lock private, so the tree's root properties (written
    when the editor reports a size, on the message thread) and the copy or replacement of the
    whole tree (on the host's thread) are serialised by this class's lock. The processor takes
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

    /** Replaces destData with the state block: every parameter's current value and whatever
        the tree holds besides, as single-line XML. */
    void save (juce::MemoryBlock& destData);

    /** Installs the tree that a block carries and returns the editor size it held. A block
        that fails a check changes nothing and gives nullopt. Parameters the block does not
        mention keep their values. */
    std::optional<EditorSize> load (const void* data, int sizeInBytes);

    /** The XML document of a block: the magic "VC2!", a positive length (cut to the bytes
        present), text up to the first zero byte that parses. nullptr for anything else. */
    static std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes);

private:
    void keepUnmentionedParameters (juce::ValueTree& loaded) const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection treeLock;
};
