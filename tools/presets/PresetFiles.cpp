// The state block a preset file carries, and writing a file in one piece.
#include "PresetFiles.h"

#include <PluginProcessor.h>

namespace ambrel::presets::presetfiles
{
juce::MemoryBlock stateBlockFor (const presets::FactoryPreset& preset)
{
    TallowAudioProcessor processor;

    // A non-empty answer from applyFactoryPreset counts as failure, and the empty block returned
    // here is the signal checkEveryPresetApplies() looks for.
    if (! presets::applyFactoryPreset (preset, processor).isEmpty())
        return {};

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // The state is unpacked to XML because single attributes can only be dropped there.
    // copyXmlToBinary() then packs it again in the form getXmlFromBinary() reads.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        return {};

    xml->removeAttribute ("uiW");
    xml->removeAttribute ("uiH");

    juce::MemoryBlock withoutEditorSize;
    juce::AudioProcessor::copyXmlToBinary (*xml, withoutEditorSize);
    return withoutEditorSize;
}

juce::Result checkEveryPresetApplies()
{
    for (const auto& preset : presets::factoryPresets)
        if (stateBlockFor (preset).isEmpty())
            return juce::Result::fail (juce::String ("the preset ") + preset.name + " names a parameter the plug-in does not have");

    return juce::Result::ok();
}

juce::Result replaceFile (const juce::File& file, const juce::MemoryBlock& data)
{
    // TemporaryFile picks a name beside the target, which lets the final step be a rename, and its
    // destructor deletes the temporary if either step fails.
    juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + file.getFullPathName());

    return juce::Result::ok();
}
} // namespace ambrel::presets::presetfiles
