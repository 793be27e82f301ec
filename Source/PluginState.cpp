// Writing and loading the state block.
#include "PluginState.h"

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

std::optional<int> intProperty (const juce::ValueTree& tree, const juce::Identifier& name)
{
    if (! tree.hasProperty (name))
        return std::nullopt;

    return (int) tree.getProperty (name);
}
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

void PluginState::save (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock lock (treeLock);
        copy = parameters.copyState();
    }

    if (auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> PluginState::parseBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength <= 0)
        return {};

    // The text is copied with a terminating zero before it is decoded, so that a damaged
    // multi-byte sequence at its end cannot make the decoder read past the host's block.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto available = (size_t) juce::jmin (declaredLength, sizeInBytes - 8);
    const auto length = (size_t) (std::find (text, text + available, '\0') - text);

    juce::MemoryBlock terminated (length + 1, true);
    terminated.copyFrom (text, 0, length);

    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (terminated.getData()), (int) length));
}

std::optional<PluginState::EditorSize> PluginState::load (const void* data, int sizeInBytes)
{
    const auto xml = parseBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return std::nullopt;

    auto loaded = juce::ValueTree::fromXml (*xml);
    keepUnmentionedParameters (loaded);

    // Read before the tree is shared: once installed, the editor may write its size into it.
    const EditorSize size { intProperty (loaded, IDs::uiW), intProperty (loaded, IDs::uiH) };

    {
        const juce::ScopedLock lock (treeLock);
        parameters.replaceState (loaded);
    }

    return size;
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
