// Writes the LV2 bundle's Turtle from the parameter ports, the processor's parameters and the factory presets.
#include "Lv2Turtle.h"

#include "../Presets.h"
#include "Lv2Ports.h"

namespace ambrel::lv2
{
namespace
{
    // Every document built here starts with this block, since a Turtle file cannot use a prefix it
    // has not declared. A new prefixed name in any of the writers below needs its prefix added
    // here; declaring one that a document does not use does no harm.
    const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                                 "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                 "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                                 "\n";

    juce::String quoted (const juce::String& text)
    {
        // Backslashes are doubled first. In the other order, the backslash just added before a
        // quote would itself be doubled, and the quote would then end the literal early. With this
        // order, a"b becomes a\"b.
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    // Both the manifest and presets.ttl name a preset through this function. The two must agree,
    // because a host follows the manifest's entry to the description with the same URI.
    juce::String presetUri (const presets::FactoryPreset& preset)
    {
        return juce::String (pluginUri) + "/presets/" + presets::slugOf (preset);
    }

    // Returns only the inside of a port's brackets. The caller writes the brackets and the
    // separators around it, as it does for parameterPort.
    juce::String audioPort (const char* direction, uint32_t index, const char* symbol, const char* name, const char* designation)
    {
        return juce::String ("\t\ta lv2:") + direction + "Port , lv2:AudioPort ;\n"
               + "\t\tlv2:index " + juce::String (index) + " ;\n"
               + "\t\tlv2:symbol \"" + symbol + "\" ;\n"
               + "\t\tlv2:name \"" + name + "\" ;\n"
               + "\t\tlv2:designation <http://lv2plug.in/ns/ext/port-groups#" + designation + "> ;\n";
    }

    /** A switch's two words as scale points, 0 and 1. */
    juce::String scalePoints (const juce::RangedAudioParameter& parameter)
    {
        // The words come from the parameter's own text function, asked for the stored values 0 and
        // 1. They can stand beside the same port values because a switch uses 0 and 1 on both
        // sides. The comma after the first point keeps both under one lv2:scalePoint, and the
        // semicolon ends the list.
        return "\t\tlv2:scalePoint [ rdfs:label " + quoted (parameter.getText (0.0f, 64)) + " ; rdf:value 0.0 ] ,\n"
               + "\t\t\t[ rdfs:label " + quoted (parameter.getText (1.0f, 64)) + " ; rdf:value 1.0 ] ;\n";
    }

    // Combines two sources: the table row gives the symbol, range and unit, and the processor's
    // parameter gives the name, the default and the words of a switch. Both must describe the same
    // parameter, which the caller ensures by using one index for both.
    juce::String parameterPort (uint32_t index, const ParameterPort& port, const juce::RangedAudioParameter& parameter)
    {
        juce::String ttl;
        // The default is a stored value, so it goes through portText to reach the port's unit,
        // while the minimum and maximum are already in that unit and need only decimalText.
        // Plugin's constructor reads its first seen values from portText as well, so a change to
        // how the default is written has to be made there too.
        ttl << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << (int) index << " ;\n"
            << "\t\tlv2:symbol \"" << port.symbol << "\" ;\n"
            << "\t\tlv2:name " << quoted (parameter.getName (64)) << " ;\n"
            << "\t\tlv2:default " << port.portText (parameter.getDefaultValue()) << " ;\n"
            << "\t\tlv2:minimum " << decimalText (port.minimum) << " ;\n"
            << "\t\tlv2:maximum " << decimalText (port.maximum) << " ;\n";

        // There is no default branch, so a kind added to PortKind would be written with no unit or
        // property until it gets a case here.
        switch (port.kind)
        {
            case PortKind::decibels:
                ttl << "\t\tunits:unit units:db ;\n";
                break;
            case PortKind::percent:
                ttl << "\t\tunits:unit units:pc ;\n";
                break;
            case PortKind::enumeration:
                ttl << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n"
                    << scalePoints (parameter);
                break;
            case PortKind::toggle:
                // The words as scale points too, so that a host can show and take "On" and "Off".
                ttl << "\t\tlv2:portProperty lv2:integer , lv2:toggled , lv2:enumeration ;\n"
                    << scalePoints (parameter);
                break;
        }

        return ttl;
    }

    // Begins inside a bracket that the caller has already opened and ends with a full stop that
    // closes the plug-in's whole description. It therefore has to be the last thing pluginTurtle
    // appends. The indices come from PortIndex, the same constants that Plugin::connect tests, so
    // the description and the connections cannot drift apart.
    juce::String hostPorts()
    {
        using namespace PortIndex;

        // The event ports carry nothing the plug-in needs (it reads no events and writes an
        // empty sequence); they stay for hosts that expect them, which may leave them unconnected.
        return "\t\ta lv2:InputPort , atom:AtomPort ;\n"
               "\t\tatom:bufferType atom:Sequence ;\n"
               "\t\tlv2:designation lv2:control ;\n"
               "\t\tlv2:portProperty lv2:connectionOptional ;\n"
               "\t\tlv2:index "
               + juce::String (eventsIn) + " ;\n"
                                           "\t\tlv2:symbol \"in\" ;\n"
                                           "\t\tlv2:name \"In\" ;\n"
                                           "\t] , [\n"
                                           "\t\ta lv2:OutputPort , atom:AtomPort ;\n"
                                           "\t\tatom:bufferType atom:Sequence ;\n"
                                           "\t\tlv2:designation lv2:control ;\n"
                                           "\t\tlv2:portProperty lv2:connectionOptional ;\n"
                                           "\t\tlv2:index "
               + juce::String (eventsOut) + " ;\n"
                                            "\t\tlv2:symbol \"out\" ;\n"
                                            "\t\tlv2:name \"Out\" ;\n"
                                            "\t] , [\n"
                                            "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
                                            "\t\tlv2:designation lv2:latency ;\n"
                                            "\t\tlv2:index "
               + juce::String (latency) + " ;\n"
                                          "\t\tlv2:symbol \"latency\" ;\n"
                                          "\t\tlv2:name \"Latency\" ;\n"
                                          "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
                                          "\t\tunits:unit units:frame ;\n"
                                          "\t] , [\n"
                                          "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                                          "\t\tlv2:designation lv2:freeWheeling ;\n"
                                          "\t\tlv2:index "
               + juce::String (freeWheeling) + " ;\n"
                                               "\t\tlv2:symbol \"freeWheeling\" ;\n"
                                               "\t\tlv2:name \"Free Wheeling\" ;\n"
                                               "\t\tlv2:default 0.0 ;\n"
                                               "\t\tlv2:minimum 0.0 ;\n"
                                               "\t\tlv2:maximum 1.0 ;\n"
                                               "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
                                               "\t] , [\n"
                                               "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                                               "\t\tlv2:designation lv2:enabled ;\n"
                                               "\t\tlv2:index "
               + juce::String (enabled) + " ;\n"
                                          "\t\tlv2:symbol \"enabled\" ;\n"
                                          "\t\tlv2:name \"Enabled\" ;\n"
                                          "\t\tlv2:default 1.0 ;\n"
                                          "\t\tlv2:minimum 0.0 ;\n"
                                          "\t\tlv2:maximum 1.0 ;\n"
                                          "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
                                          "\t] .\n";
    }

    juce::Result writeFile (const juce::File& file, const juce::String& text)
    {
        // The two false flags ask for UTF-8 rather than UTF-16 and for no byte order mark, and the
        // last argument keeps plain line feeds on every platform, so the same input gives the same
        // bytes.
        if (! file.replaceWithText (text, false, false, "\n"))
            return juce::Result::fail ("could not write " + file.getFullPathName());

        return juce::Result::ok();
    }
} // namespace

// The manifest is what a host reads first to discover a bundle, so it holds only the types, the
// binary and a pointer to the file with the rest. The file names in its seeAlso lines must match
// those that writeBundleTurtle writes.
juce::String manifestTurtle (const juce::String& binaryFileName)
{
    // The name becomes a relative URI, in which a raw space is not allowed: "My Plugin.so" is
    // written as <My%20Plugin.so>. The host resolves it against the bundle's folder.
    const auto binary = "<" + juce::URL::addEscapeChars (binaryFileName, false) + ">";

    juce::String ttl (prefixes);
    ttl << "<" << pluginUri << ">\n"
        << "\ta lv2:Plugin ;\n"
        << "\tlv2:binary " << binary << " ;\n"
        << "\trdfs:seeAlso <dsp.ttl> .\n\n"
        << "<" << uiUri << ">\n"
        << "\ta ui:X11UI ;\n"
        << "\tlv2:binary " << binary << " ;\n"
        << "\trdfs:seeAlso <ui.ttl> .\n";

    // Each preset gets a stub only; its label and port values are in presets.ttl, which all the
    // presets share.
    for (const auto& preset : presets::factoryPresets)
        ttl << "\n<" << presetUri (preset) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n";

    return ttl;
}

juce::String pluginTurtle (juce::AudioProcessor& processor)
{
    // Splits the version at its dots: "1.2.3" gives minor 2 and micro 3. A missing part reads as
    // an empty string and so as 0, which makes "1.2" minor 2 and micro 0. The first number appears
    // only in doap:revision.
    const auto version = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", "");

    juce::String ttl (prefixes);
    // The JucePlugin texts are joined to the literals at compile time and do not pass through
    // quoted, so they must already be valid inside a Turtle string or URI. The URID map and the
    // block length are optional because Plugin runs without them: with no map it refuses to save
    // or restore state, and with no maximum block it uses 4096. The last line leaves a port
    // bracket open for the code that follows.
    ttl << "<" << pluginUri << ">\n"
        << "\ta lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n"
        << "\tdoap:name \"" JucePlugin_Name "\" ;\n"
        << "\tdoap:description \"" JucePlugin_Desc "\" ;\n"
        << "\tdoap:license <http://spdx.org/licenses/GPL-3.0-only> ;\n"
        << "\tdoap:maintainer [\n"
        << "\t\ta foaf:Person ;\n"
        << "\t\tfoaf:name \"" JucePlugin_Manufacturer "\" ;\n"
        << "\t\tfoaf:homepage <" JucePlugin_ManufacturerWebsite "> ;\n"
        << "\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"
        << "\t] ;\n"
        << "\tdoap:release [\n"
        << "\t\ta doap:Version ;\n"
        << "\t\tdoap:revision \"" JucePlugin_VersionString "\" ;\n"
        << "\t] ;\n"
        << "\tlv2:minorVersion " << version[1].getIntValue() << " ;\n"
        << "\tlv2:microVersion " << version[2].getIntValue() << " ;\n"
        << "\tui:ui <" << uiUri << "> ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufsz:boundedBlockLength ;\n"
        << "\topts:supportedOption bufsz:maxBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tlv2:port [\n";

    using namespace PortIndex;
    // Each "] , [" closes one port and opens the next, so the chain always stands inside an open
    // bracket. These four take indices 0 to 3, and the parameters follow from 4.
    ttl << audioPort ("Input", audioIn, "audio_in_1", "Audio In 1", "left") << "\t] , [\n"
        << audioPort ("Input", audioIn + 1, "audio_in_2", "Audio In 2", "right") << "\t] , [\n"
        << audioPort ("Output", audioOut, "audio_out_1", "Audio Out 1", "left") << "\t] , [\n"
        << audioPort ("Output", audioOut + 1, "audio_out_2", "Audio Out 2", "right") << "\t] , [\n";

    for (int i = 0; i < numParameterPorts; ++i)
    {
        // The cast must succeed for the first six parameters, since the result is dereferenced
        // just below. The index i picks the parameter, the table row and the port number together:
        // i = 2 is the mode row at port 6.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[i]);
        jassert (parameter != nullptr);
        ttl << parameterPort (firstParameter + (uint32_t) i, parameterPorts()[(size_t) i], *parameter) << "\t] , [\n";
    }

    // Fills the bracket left open by the last parameter and ends the statement; anything appended
    // after it would have to start a new one.
    ttl << hostPorts();
    return ttl;
}

juce::String uiTurtle()
{
    juce::String ttl (prefixes);
    // Instance access gives the editor the plug-in instance itself, so a host that cannot offer
    // it, for example because it runs editors in another process, cannot open this one. It is
    // written as a full URI because the shared block declares no prefix for it.
    ttl << "<" << uiUri << ">\n"
        << "\ta ui:X11UI ;\n"
        << "\tlv2:requiredFeature urid:map , ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch , opts:options ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize , opts:interface ;\n"
        << "\topts:supportedOption ui:scaleFactor .\n";
    return ttl;
}

juce::String presetsTurtle (const std::function<std::unique_ptr<juce::AudioProcessor>()>& createProcessor)
{
    juce::String ttl (prefixes);

    for (const auto& preset : presets::factoryPresets)
    {
        // A new processor for each preset keeps values from the one before from leaking in:
        // whatever a preset does not set is written at the processor's starting value.
        auto processor = createProcessor();
        presets::applyFactoryPreset (preset, *processor);

        ttl << "<" << presetUri (preset) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label " << quoted (preset.name) << " ;\n"
            << "\tlv2:port";

        // All six ports are written, including those the preset leaves alone, so loading it does
        // not depend on what the host had set before.
        for (int i = 0; i < numParameterPorts; ++i)
        {
            const auto& port = parameterPorts()[(size_t) i];
            // The value is read back from the processor after the preset is applied. Since
            // portText chooses a text that converts to this same stored value, a host that sets
            // the port arrives at what applyFactoryPreset gave.
            const auto stored = processor->getParameters()[i]->getValue();
            // Here each pass closes its own bracket, unlike the port chain in pluginTurtle, so
            // only the separator before it varies: none for the first port and a comma for the
            // others. After the loop, a full stop is enough to end the preset.
            ttl << (i == 0 ? " [\n" : " , [\n")
                << "\t\tlv2:symbol \"" << port.symbol << "\" ;\n"
                << "\t\tpset:value " << port.portText (stored) << "\n\t]";
        }

        ttl << " .\n\n";
    }

    return ttl;
}

// Puts the four files in the binary's own folder, which is what lets the manifest name the binary
// and the other files without a path.
juce::Result writeBundleTurtle (const juce::File& binary, const std::function<std::unique_ptr<juce::AudioProcessor>()>& createProcessor)
{
    // This instance serves only dsp.ttl; presetsTurtle makes its own from the same factory.
    const auto processor = createProcessor();
    // All four texts are built before the first file is written, so a failure while building them
    // leaves the folder untouched.
    const auto writes = { std::make_pair ("manifest.ttl", manifestTurtle (binary.getFileName())),
                          std::make_pair ("dsp.ttl", pluginTurtle (*processor)),
                          std::make_pair ("ui.ttl", uiTurtle()),
                          std::make_pair ("presets.ttl", presetsTurtle (createProcessor)) };

    // Stops at the first file that cannot be written and returns its error; the files written
    // before it stay in place.
    for (const auto& [name, text] : writes)
        if (auto result = writeFile (binary.getSiblingFile (name), text); result.failed())
            return result;

    return juce::Result::ok();
}
} // namespace ambrel::lv2
