// Writing and loading the state block.
#include "PluginState.h"

#include "LoadedState.h"
#include "StateBlockReader.h"

namespace ambrel::state
{
namespace
{
    namespace IDs
    {
        const juce::Identifier uiW { "uiW" };
        const juce::Identifier uiH { "uiH" };
        const juce::Identifier param { "PARAM" };
        const juce::Identifier id { "id" };
        const juce::Identifier value { "value" };
    } // namespace IDs

} // namespace

PluginState::PluginState (juce::AudioProcessorValueTreeState& parametersToSave)
    : parameters (parametersToSave)
{
}

void PluginState::storeEditorSize (int width, int height)
{
    const juce::ScopedLock lock (treeLock);
    parameters.state.setProperty (IDs::uiW, width, nullptr);
    parameters.state.setProperty (IDs::uiH, height, nullptr);
}

void PluginState::save (juce::MemoryBlock& destData, int editorWidth, int editorHeight, const PendingValues& pending)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock lock (treeLock);
        copy = parameters.copyState();
    }

    holdPendingValues (copy, pending);

    // Written into the copy: saving runs on the host's thread and must not touch the live
    // tree, which the parameter tree's timer and the editor write on the message thread.
    copy.setProperty (IDs::uiW, editorWidth, nullptr);
    copy.setProperty (IDs::uiH, editorHeight, nullptr);

    if (auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::optional<PluginState::EditorSize> PluginState::load (const void* data, int sizeInBytes, EditorLimits limits)
{
    // The block comes from a project file: only the flat shape the plug-in writes is read.
    const auto xml = StateBlockReader::read (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return std::nullopt;

    auto loaded = juce::ValueTree::fromXml (*xml);
    LoadedState::makeParameterValuesSafe (loaded, parameters);
    keepUnmentionedParameters (loaded);

    // Read before the tree is shared: once installed, the editor may write its size into it.
    const EditorSize size { LoadedState::editorDimension (loaded.getProperty (IDs::uiW), limits.minimumWidth, limits.maximumWidth),
                            LoadedState::editorDimension (loaded.getProperty (IDs::uiH), limits.minimumHeight, limits.maximumHeight) };

    {
        const juce::ScopedLock lock (treeLock);
        parameters.replaceState (loaded);
    }

    return size;
}

void PluginState::holdPendingValues (juce::ValueTree& copy, const PendingValues& pending) const
{
    const auto& all = parameters.processor.getParameters();

    for (size_t index = 0; index < pending.size(); ++index)
    {
        if (! pending[index].has_value() || (int) index >= all.size())
            continue;

        const auto& parameter = *static_cast<juce::RangedAudioParameter*> (all[(int) index]);
        auto child = copy.getChildWithProperty (IDs::id, parameter.getParameterID());
        const auto value = parameter.convertFrom0to1 (*pending[index]);

        // As the parameter tree writes a value that arrives: a child whose value reads as the
        // same number keeps its text, so that a state loaded and saved back stays byte for byte.
        if (child.isValid() && (float) child.getProperty (IDs::value) != value)
            child.setProperty (IDs::value, value, nullptr);
    }
}

void PluginState::keepUnmentionedParameters (juce::ValueTree& loaded) const
{
    // The parameter tree would give a parameter that a block does not mention its default
    // value; a preset that leaves a parameter out leaves it as it is instead.
    for (auto* param : parameters.processor.getParameters())
    {
        const auto& id = static_cast<juce::RangedAudioParameter*> (param)->getParameterID();

        if (! loaded.getChildWithProperty (IDs::id, id).isValid())
            loaded.appendChild (juce::ValueTree (IDs::param, { { IDs::id, id }, { IDs::value, parameters.getRawParameterValue (id)->load() } }), nullptr);
    }
}
} // namespace ambrel::state
