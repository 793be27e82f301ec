// Writing the factory presets as .vstpreset files in the VST3 SDK's container.
#include "Vst3Presets.h"

namespace ambrel::presets::vst3presets
{
juce::String componentClassID()
{
    // JUCE's VST3 wrapper (built without JUCE_VST3_CAN_REPLACE_VST2) declares its
    // component's class ID from these two fixed words and the plug-in's manufacturer and
    // plug-in codes; a host refuses a preset that names any other class. The SDK writes
    // the 16 bytes as 32 hex digits, the same on every platform.
    return juce::String::formatted ("%08X%08X%08X%08X",
                                    0xABCDEF01u,
                                    0x9182FAEBu,
                                    (unsigned int) JucePlugin_ManufacturerCode,
                                    (unsigned int) JucePlugin_PluginCode);
}

juce::MemoryBlock presetFile (const juce::MemoryBlock& componentState, const juce::String& classID)
{
    // Header: "VST3", version 1, the class ID as 32 ASCII characters and the offset of the
    // chunk list; then the chunks; then the list: "List", the number of entries and, per
    // entry, its four-character ID, offset and size. All numbers are little-endian.
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    const auto listOffset = headerSize + (juce::int64) componentState.getSize();

    jassert (classID.length() == 32);

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classID.toRawUTF8(), 32);
    out.writeInt64 (listOffset);
    out.write (componentState.getData(), componentState.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 ((juce::int64) componentState.getSize());
    return out.getMemoryBlock();
}

juce::String fileNameFor (const presets::FactoryPreset& preset)
{
    return juce::String (preset.name) + ".vstpreset";
}

juce::Result writePresets (const juce::File& folder)
{
    if (auto result = presetfiles::checkEveryPresetApplies(); result.failed())
        return result;

    if (! folder.createDirectory())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    const auto classID = componentClassID();

    for (const auto& preset : presets::factoryPresets)
        if (auto result = presetfiles::replaceFile (folder.getChildFile (fileNameFor (preset)), presetFile (presetfiles::stateBlockFor (preset), classID)); result.failed())
            return result;

    return juce::Result::ok();
}
} // namespace ambrel::presets::vst3presets
