// The LV2 instance: ports read at each run, the reset on activation, the audio in pieces, the state as text.
#include "Lv2Plugin.h"
#include "Lv2RunPieces.h"

#include "../state/StateText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ambrel::lv2
{
namespace
{
    LV2_URID mapped (const LV2_URID_Map* map, const char* uri)
    {
        return map != nullptr ? map->map (map->handle, uri) : 0;
    }
} // namespace

Plugin::Plugin (std::unique_ptr<TallowAudioProcessor> processorToUse, double sampleRate, int maximumBlockIn, const LV2_URID_Map* map)
    : processor (std::move (processorToUse))
    , maximumBlock (maximumBlockIn > 0 ? maximumBlockIn : defaultMaximumBlock)
    , stateKeyUrid (mapped (map, stateKey().toRawUTF8()))
    , stringUrid (mapped (map, LV2_ATOM__String))
    , sequenceUrid (mapped (map, LV2_ATOM__Sequence))
{
    jassert (processor != nullptr);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i] = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[(int) i]);
        jassert (parameters[i] != nullptr && parameters[i]->getParameterID() == parameterPorts()[i].symbol);
        // What the description gives as the port's default, so that a host holding it is
        // seen as having changed nothing.
        const auto& port = parameterPorts()[i];
        seenPortValues[i].store ((float) port.portText (parameters[i]->getValue()).getDoubleValue());
    }

    processor->enableAllBuses();
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlock);
    processor->prepareToPlay (sampleRate, maximumBlock);
    scratch.setSize (numAudioChannels, maximumBlock);
}

Plugin::~Plugin()
{
    processor->releaseResources();
}

juce::String Plugin::stateKey()
{
    return JucePlugin_LV2URI ":StateString";
}

void Plugin::connect (uint32_t port, void* data) noexcept
{
    namespace Index = PortIndex;

    if (port < Index::audioOut)
        audioIn[port - Index::audioIn] = static_cast<const float*> (data);
    else if (port < Index::firstParameter)
        audioOut[port - Index::audioOut] = static_cast<float*> (data);
    else if (port < Index::eventsIn)
        parameterPortData[port - Index::firstParameter].store (static_cast<const float*> (data), std::memory_order_relaxed);
    else if (port == Index::eventsOut)
        eventsOut = static_cast<LV2_Atom_Sequence*> (data);
    else if (port == Index::latency)
        latency = static_cast<float*> (data);
    else if (port == Index::freeWheeling)
        freeWheeling = static_cast<const float*> (data);
    else if (port == Index::enabled)
        enabled = static_cast<const float*> (data);
}

void Plugin::activate() noexcept
{
    resetRequested.store (true, std::memory_order_release);
}

void Plugin::deactivate() noexcept
{
    // Nothing to release: the processor stays prepared, and the next activate resets it.
}

void Plugin::run (uint32_t numSamples) noexcept
{
    // A reset asked for is taken before anything else, so that an activation that lands
    // while this run is under way waits for the next run rather than being undone by this
    // run's audio. It is made after the ports are read, so that a plug-in bypassed by its
    // port before it first runs starts bypassed, with no fade.
    const auto resetNow = resetRequested.exchange (false, std::memory_order_acq_rel);
    applyChangedPorts();

    if (resetNow)
        processor->reset();

    processor->setNonRealtime (freeWheeling != nullptr && *freeWheeling > 0.5f);

    for (RunPieces pieces (numSamples, (uint32_t) maximumBlock); const auto piece = pieces.next();)
        processPiece (piece->offset, (int) piece->length);

    if (latency != nullptr)
        *latency = (float) processor->getLatencySamples();

    writeEmptyEventSequence();
}

bool Plugin::applyPortValue (int portNumber, float portValue) noexcept
{
    if (! isNewPortValue (portNumber, portValue))
        return false;

    if (const auto value = parameterValueFor (portNumber, portValue))
        parameters[(size_t) portNumber]->setValueNotifyingHost (*value);

    // Seen only once the parameter holds it: a save beside this run finds either the port
    // still to apply, or the parameter that holds its value.
    seenPortValues[(size_t) portNumber].store (portValue, std::memory_order_release);
    return true;
}

bool Plugin::isNewPortValue (int portNumber, float portValue) const noexcept
{
    return portValue != lastPortValue (portNumber) && parameterPorts()[(size_t) portNumber].storedFor (portValue).has_value();
}

std::optional<float> Plugin::parameterValueFor (int portNumber, float portValue) const noexcept
{
    const auto& port = parameterPorts()[(size_t) portNumber];
    const auto stored = port.storedFor (portValue);
    const auto current = parameters[(size_t) portNumber]->getValue();

    // A port that already stands for the parameter's value (the editor's own change coming
    // back from the host) is not rounded through the port's unit again.
    if (! stored.has_value() || port.portValueFor (current) == portValue || *stored == current)
        return std::nullopt;

    return stored;
}

state::PendingValues Plugin::portValuesNotRunYet() const noexcept
{
    state::PendingValues pending;

    for (int i = 0; i < numParameterPorts; ++i)
    {
        const auto* data = parameterPortData[(size_t) i].load (std::memory_order_relaxed);

        if (data == nullptr)
            continue;

        const auto value = *data;

        if (! isNewPortValue (i, value))
            continue;

        // A port that stands for the parameter's value leaves it as it is; saved as that value
        // all the same, since a run applying the port beside this save may have set the
        // parameter already and not yet the tree that the state is copied from.
        pending[(size_t) i] = parameterValueFor (i, value).value_or (parameters[(size_t) i]->getValue());
    }

    return pending;
}

void Plugin::applyChangedPorts() noexcept
{
    for (int i = 0; i < numParameterPorts; ++i)
        if (const auto* data = parameterPortData[(size_t) i].load (std::memory_order_relaxed))
            applyPortValue (i, *data);
}

void Plugin::takeConnectedPortsAsSeen() noexcept
{
    for (size_t i = 0; i < parameterPortData.size(); ++i)
        if (const auto* data = parameterPortData[i].load (std::memory_order_relaxed); data != nullptr && std::isfinite (*data))
            seenPortValues[i].store (*data, std::memory_order_relaxed);
}

bool Plugin::canLevelInOutputs (uint32_t offset, int length) const noexcept
{
    // Copying each input into its output first would overwrite another channel's input
    // that shares memory with that output; a host may only share an input with its own.
    const auto bytes = (std::uintptr_t) length * sizeof (float);
    const auto startOf = [offset] (const float* channel)
    { return reinterpret_cast<std::uintptr_t> (channel + offset); };

    for (int out = 0; out < numAudioChannels; ++out)
    {
        if (audioOut[(size_t) out] == nullptr)
            return false;

        for (int in = 0; in < numAudioChannels; ++in)
        {
            const auto* input = audioIn[(size_t) in];

            if (in != out && input != nullptr && startOf (input) < startOf (audioOut[(size_t) out]) + bytes
                && startOf (audioOut[(size_t) out]) < startOf (input) + bytes)
                return false;
        }
    }

    return true;
}

void Plugin::levelPiece (juce::AudioBuffer<float>& piece) noexcept
{
    if (enabled == nullptr || *enabled > 0.5f)
        processor->processBlock (piece, noMidi);
    else
        processor->processBlockBypassed (piece, noMidi);
}

void Plugin::processPiece (uint32_t offset, int length) noexcept
{
    // Where the host's outputs allow, the block is leveled in them, each given its input
    // first (nothing to copy when the host shares the two): one copy fewer than through
    // the scratch buffer, which the adapter's bench showed to be most of its own cost.
    if (canLevelInOutputs (offset, length))
    {
        std::array<float*, numAudioChannels> outputs {};

        for (int channel = 0; channel < numAudioChannels; ++channel)
        {
            auto* out = audioOut[(size_t) channel] + offset;
            outputs[(size_t) channel] = out;

            if (const auto* in = audioIn[(size_t) channel])
            {
                if (in + offset != out)
                    std::memmove (out, in + offset, (size_t) length * sizeof (float));
            }
            else
            {
                std::fill_n (out, length, 0.0f);
            }
        }

        juce::AudioBuffer<float> piece (outputs.data(), numAudioChannels, length);
        levelPiece (piece);
        return;
    }

    for (int channel = 0; channel < numAudioChannels; ++channel)
    {
        if (const auto* in = audioIn[(size_t) channel])
            scratch.copyFrom (channel, 0, in + offset, length);
        else
            scratch.clear (channel, 0, length);
    }

    // A buffer that refers to the scratch storage: the host's block may be any length up
    // to the prepared one, and nothing is allocated for it.
    juce::AudioBuffer<float> piece (scratch.getArrayOfWritePointers(), numAudioChannels, length);
    levelPiece (piece);

    for (int channel = 0; channel < numAudioChannels; ++channel)
        if (auto* out = audioOut[(size_t) channel])
            std::copy_n (piece.getReadPointer (channel), length, out + offset);
}

void Plugin::writeEmptyEventSequence() noexcept
{
    // The host gives the port's capacity in atom.size; the plug-in answers with what it wrote.
    if (eventsOut == nullptr || sequenceUrid == 0 || eventsOut->atom.size < sizeof (LV2_Atom_Sequence_Body))
        return;

    eventsOut->atom.type = sequenceUrid;
    eventsOut->atom.size = sizeof (LV2_Atom_Sequence_Body);
    eventsOut->body.unit = 0;
    eventsOut->body.pad = 0;
}

//==============================================================================
LV2_State_Status Plugin::store (LV2_State_Store_Function storeFunction, LV2_State_Handle handle)
{
    if (stateKeyUrid == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    // The ports the host has written since the last run are saved as that run will apply
    // them, since a host may save before it runs the plug-in again (its transport stopped,
    // the track idle); the parameters are left for the run, which applies each once.
    juce::MemoryBlock block;
    processor->saveStateWith (block, portValuesNotRunYet());
    const auto text = block.toBase64Encoding();

    return storeFunction (handle, stateKeyUrid, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringUrid, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Plugin::retrieve (LV2_State_Retrieve_Function retrieveFunction, LV2_State_Handle handle)
{
    if (stateKeyUrid == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* data = retrieveFunction (handle, stateKeyUrid, &size, &type, &flags);

    // A preset made only of port values has no state block; the host sets the ports.
    if (data == nullptr)
        return LV2_STATE_SUCCESS;

    if (type != stringUrid)
        return LV2_STATE_ERR_BAD_TYPE;

    // The host's size counts the closing zero; the text ends at it or at the size.
    const auto* text = static_cast<const char*> (data);
    const auto length = (size_t) (std::find (text, text + size, '\0') - text);

    // A saved state is plain ASCII (a decimal length, a dot, base-64 digits). Any other byte
    // is refused before JUCE's UTF-8 reader sees it: a multi-byte lead byte at the end of a
    // text with no closing zero would send that reader past the host's buffer.
    const auto isAscii = [] (char c)
    { return (unsigned char) c < 0x80; };

    if (length > (size_t) std::numeric_limits<int>::max() || ! std::all_of (text, text + length, isAscii))
        return LV2_STATE_ERR_UNKNOWN;

    const auto block = state::StateText::decodeStateText (juce::String::fromUTF8 (text, (int) length));

    if (! block.has_value())
        return LV2_STATE_ERR_UNKNOWN;

    // Text that decodes to bytes that are no state block of this plug-in's is refused by
    // the processor, which then changes nothing: the host is told so, as for bad text.
    if (! processor->loadState (block->getData(), (int) block->getSize()))
        return LV2_STATE_ERR_UNKNOWN;

    // The ports as they are now were set before the state: what the host sets after it is
    // a change, and applies at the next run.
    takeConnectedPortsAsSeen();
    return LV2_STATE_SUCCESS;
}

} // namespace ambrel::lv2
