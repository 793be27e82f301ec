# JUCE 7.0.5's VST3 adapter, which the plug-in ships, is compiled from patched copies of two of
# Debian's files.
#
# juce_VST3Common.h, the buffer mapping, does avoidable work on the audio thread in every
# process() call:
#   - it copies each input bus's channel mapping, a std::vector, by value
#     (ClientBufferMapperData::setUpInputChannels): a heap allocation and a free per block;
#   - it copies the host's input into a scratch buffer, has the processor level there, and
#     copies the result out to the host's output: two copies where the host's own output
#     buffer would do with one, and none when the host processes in place.
# In the copy the mapping is a reference and, with one bus each way in the processor's own
# channel order (mono or stereo), the processor runs in the host's output buffers. Any other
# arrangement keeps JUCE's path, and so does any overlap between the host's buffers (each of
# numSamples samples) other than a channel's input being its own output: a buffer shared
# with another channel, or one starting a few samples into another, would be written before
# it was read. The same header converts speaker arrangements, and took a speaker's bit index
# from BigInteger's int64 constructor, which negates the top bit's value (undefined
# behaviour for an arrangement with bit 63 set); the copy counts the bit unsigned.
#
# juce_VST3_Wrapper.cpp, the component, trusts what the host hands it:
#   - setState: the adapter's own section at the end of a state (the host's bypass, a size in
#     eight bytes, then "JUCEPrivateData") was located by that size unchecked, so one flipped
#     bit in it read far outside the state, and its tree was read by ValueTree's general
#     reader, which reserves and loops by the counts it finds. In the copy a size that does
#     not fit the state, or a section that is not one of the two this adapter writes (bypass
#     off or on), refuses the whole state before anything is applied, and setState answers
#     kResultFalse instead of kResultTrue;
#   - setBusArrangements answered more buses than the plug-in has with `return false`, which
#     converts to kResultOk, and moved a refused layout to a "next best" one the host had not
#     asked for. In the copy any layout the plug-in does not take, a negative bus count
#     included, is answered kResultFalse and leaves the layout in force;
#   - process passed a negative sample count on to memcpy as a size. In the copy it is an
#     empty block: parameters are taken as in a flush, and no buffer is read or written.
#
# The same file's controller does not pass a value the host sets on to the processor while
# the host's last process call reported its transport playing (so that the processor does not
# get two streams of values, the host's automation and the controller's): the value arrives
# with the next process call. A state saved before that call, as by a host that stops calling
# process while its transport is stopped or the track is idle, lacked the value. In the copy
# the controller remembers such a value until the next process call (every call writes the
# transport's state, and the writes are counted), a state loaded, or a change of the
# processor's value from elsewhere; getState saves the processor's state with those values in
# place, the host's bypass in the adapter's section, through the processor's saveStateWith
# (Source/state/PendingValues.h), which writes what the processor will save once they have
# arrived and leaves its parameters alone. The processor still takes each value once, from
# the process call, and nothing is reported to the host as an edit.
#
# The same file's process applied the last point of each parameter's queue at the start of
# the block, so an automation step landed up to a block early. In the copy
# (ParameterChangePieces) a block with points after its first sample is processed in pieces
# that start at them: each piece is a range of the mapped buffer (so the buffer patches
# above apply as they are), given processBlock, or processBlockBypassed while the host's
# bypass is on, after the values that hold from its first sample. Points closer than 32
# samples after a piece's start are taken at that start, each parameter's last value
# winning, so dense automation costs at most a piece per 32 samples; a point outside the
# block is taken at its nearest sample. A block without points after its first sample takes
# JUCE's path, and so do a block with more queues than the plug-in has parameters (the
# cursors are reserved outside processing, one per parameter) and any block of a plug-in
# with MIDI, whose events would have to be split with the audio (this one has none).
#
# The copies are made here from Debian's files, which must be the ones these patches were
# written for (their SHA-256), so that another JUCE stops the configure step instead of
# shipping an unchecked adapter. The wrapper is compiled through a copy of the module's VST3
# entry file beside it (ambrel_swap_juce_entry, cmake/JucePatch.cmake). tests/vst3 holds
# them: Vst3Process (no allocation, processBlock's sound whatever buffers the host gives,
# overlapping ones included, and empty or negative blocks touching nothing), Vst3State
# (stored projects load and save back byte for byte, damaged ones are refused whole),
# Vst3BusArrangement (the layouts taken and refused), Vst3SavedWhileTheControllerHoldsValues
# (the host's call orders around a value held back), Vst3Automation (each change lands on its
# sample, sounding as processBlock split there by hand; dense automation allocates nothing);
# fuzz/Vst3StateFuzzer.cpp feeds any bytes to setState; bench/Vst3Bench.cpp measures the cost.

include (cmake/JucePatch.cmake)

set (ambrel_vst3_common "juce_audio_processors/format_types/juce_VST3Common.h")
ambrel_read_juce_file ("${ambrel_vst3_common}" "bd22209c331dda6a1bc7eab610a440a581bf24058db16fab9312563893bb80ac"
                       "Check whether this JUCE still copies the channel mapping in setUpInputChannels, then update or drop the patch."
                       ambrel_patched)

ambrel_patch_text (ambrel_patched "const auto mapping = map[busIndex];"
                   "const auto& mapping = map[busIndex]; // patched: no copy per block")

# The host's output buffers as the processor's buffer, when the layout allows.
ambrel_patch_text (ambrel_patched [=[
        scratchBuffer.clear();
        channels.clear();

        const auto usedChannels = countUsedClientChannels (inputMap, outputMap);
]=] [=[
        scratchBuffer.clear();
        channels.clear();

        // patched: level in the host's output buffers where the layout allows
        inHostOutputs = mapOntoHostOutputs (data, inputMap, outputMap);

        if (inHostOutputs)
            return { channels.data(), (int) channels.size(), (int) data.numSamples };

        const auto usedChannels = countUsedClientChannels (inputMap, outputMap);
]=])

ambrel_patch_text (ambrel_patched [=[
    std::vector<FloatType*> channels;
    ScratchBuffer<FloatType> scratchBuffer;
};
]=] [=[
public:
    // patched: whether the last mapped buffer is the host's output buffers themselves
    bool isInHostOutputs() const { return inHostOutputs; }

private:
    // patched: with one bus each way, in the processor's channel order, the processor levels
    // in the host's output buffers; the input is copied there once, or not at all when the
    // host processes in place. Buffers that overlap in any other way (shared between channels,
    // or partly the same memory) take JUCE's path, which reads every input into a buffer of its
    // own before anything is written.
    bool mapOntoHostOutputs (Steinberg::Vst::ProcessData& data,
                             const std::vector<DynamicChannelMapping>& inputMap,
                             const std::vector<DynamicChannelMapping>& outputMap)
    {
        if (inputMap.size() != 1 || outputMap.size() != 1 || data.inputs == nullptr || data.outputs == nullptr
            || data.numInputs < 1 || data.numOutputs < 1)
            return false;

        const auto& in = inputMap.front();
        const auto& out = outputMap.front();
        const auto numChannels = out.size();

        if (! (in.isClientActive() && in.isHostActive() && out.isClientActive() && out.isHostActive())
            || in.size() != numChannels
            || numChannels > channels.capacity() // pushing must not allocate
            || data.inputs[0].numChannels != (Steinberg::int32) numChannels
            || data.outputs[0].numChannels != (Steinberg::int32) numChannels)
            return false;

        auto** inputs  = getAudioBusPointer (detail::Tag<FloatType>{}, data.inputs[0]);
        auto** outputs = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[0]);

        if (inputs == nullptr || outputs == nullptr)
            return false;

        const auto numSamples = (size_t) data.numSamples;

        for (size_t i = 0; i < numChannels; ++i)
        {
            if (inputs[i] == nullptr || outputs[i] == nullptr
                || in.getJuceChannelForVst3Channel ((int) i) != (int) i
                || out.getJuceChannelForVst3Channel ((int) i) != (int) i)
                return false;

            for (size_t j = 0; j < numChannels; ++j)
            {
                const auto processesInPlace = j == i && inputs[j] == outputs[i];

                if ((j != i && overlap (outputs[j], outputs[i], numSamples))
                    || (! processesInPlace && overlap (inputs[j], outputs[i], numSamples)))
                    return false;
            }
        }

        for (size_t i = 0; i < numChannels; ++i)
        {
            if (inputs[i] != outputs[i])
                FloatVectorOperations::copy (outputs[i], inputs[i], (size_t) data.numSamples);

            channels.push_back (outputs[i]);
        }

        return true;
    }

    // patched: whether two buffers of numSamples samples each share any memory. Compared as
    // addresses, since a host's buffers need not lie in one array.
    static bool overlap (const FloatType* a, const FloatType* b, size_t numSamples)
    {
        const auto start = [] (const FloatType* p) { return reinterpret_cast<std::uintptr_t> (p); };
        const auto length = numSamples * sizeof (FloatType);
        return start (a) < start (b) + length && start (b) < start (a) + length;
    }

    bool inHostOutputs = false;
    std::vector<FloatType*> channels;
    ScratchBuffer<FloatType> scratchBuffer;
};
]=])

# Nothing to copy out when the processor wrote the host's outputs itself.
ambrel_patch_text (ambrel_patched [=[
        : buffer (mapperData.getMappedBuffer (hostData, *inputMapIn, *outputMapIn)),
          outputMap (outputMapIn),
          data (hostData)
    {}
]=] [=[
        : buffer (mapperData.getMappedBuffer (hostData, *inputMapIn, *outputMapIn)),
          outputMap (outputMapIn),
          data (hostData),
          inHostOutputs (mapperData.isInHostOutputs()) // patched
    {}
]=])

ambrel_patch_text (ambrel_patched [=[
    ~ClientRemappedBuffer()
    {
]=] [=[
    ~ClientRemappedBuffer()
    {
        if (inHostOutputs) // patched: the processor wrote them itself
            return;

]=])

ambrel_patch_text (ambrel_patched [=[
    Steinberg::Vst::ProcessData& data;

    JUCE_DECLARE_NON_COPYABLE (ClientRemappedBuffer)
]=] [=[
    Steinberg::Vst::ProcessData& data;
    const bool inHostOutputs; // patched

    JUCE_DECLARE_NON_COPYABLE (ClientRemappedBuffer)
]=])

# A speaker's bit index without BigInteger's int64 constructor, which negates the top bit.
ambrel_patch_text (ambrel_patched [=[
static AudioChannelSet::ChannelType getChannelType (Steinberg::Vst::SpeakerArrangement arr, Steinberg::Vst::Speaker type) noexcept
{]=] [=[
// patched: the index of the lowest bit set in a speaker, or -1 if none is, as BigInteger's
// findNextSetBit gives it, counted on the unsigned value
static int getLowestSpeakerBit (Steinberg::Vst::Speaker speaker) noexcept
{
    for (int bit = 0; bit < 64; ++bit)
        if (((speaker >> bit) & 1) != 0)
            return bit;

    return -1;
}

static AudioChannelSet::ChannelType getChannelType (Steinberg::Vst::SpeakerArrangement arr, Steinberg::Vst::Speaker type) noexcept
{]=])

ambrel_patch_text (ambrel_patched "auto channelType = BigInteger (static_cast<int64> (type)).findNextSetBit (0);"
                   "auto channelType = getLowestSpeakerBit (type); // patched: BigInteger (int64) negated bit 63")

ambrel_write_patched_juce_file ("${ambrel_vst3_common}" "${ambrel_patched}" ambrel_patched_file)

# The adapter includes the header as <juce_audio_processors/format_types/...>, so a folder
# searched before JUCE's modules supplies the copy. Only the VST3 target sees it.
target_include_directories (Ambrel_VST3 BEFORE PRIVATE "${ambrel_patched_root}")

# The component, juce_VST3_Wrapper.cpp, compiled through a copy of the VST3 entry file beside it.
set (ambrel_vst3_wrapper "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
ambrel_read_juce_file ("${ambrel_vst3_wrapper}" "394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9"
                       "Check whether this JUCE's setState still trusts the size of its private section, setBusArrangements still returns false, and process still takes a negative numSamples; then update or drop the patch."
                       ambrel_patched)

# setState: the private section read only in the two forms it is written in.
ambrel_patch_text (ambrel_patched [=[
    void writeJucePrivateStateInformation (MemoryOutputStream& out)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            ValueTree privateData (kJucePrivateDataIdentifier);

            // for now we only store the bypass value
            privateData.setProperty ("Bypass", var (isBypassed()), nullptr);
            privateData.writeToStream (out);
        }
    }

    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
            }
        }
    }
]=] [=[
    // patched: the private section as it is written for a value of the host's bypass
    static MemoryBlock getJucePrivateStateInformation (bool bypassed)
    {
        ValueTree privateData (kJucePrivateDataIdentifier);

        // for now we only store the bypass value
        privateData.setProperty ("Bypass", var (bypassed), nullptr);

        MemoryOutputStream out;
        privateData.writeToStream (out);
        return out.getMemoryBlock();
    }

    void writeJucePrivateStateInformation (MemoryOutputStream& out)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
            out << getJucePrivateStateInformation (isBypassed());
    }

    // patched: the host's bypass a private section holds, if the section is one of the two
    // written above. ValueTree's general reader took counts from the bytes and reserved and
    // looped by them.
    static Optional<bool> readJucePrivateStateInformation (const void* data, size_t sizeInBytes)
    {
        for (const auto bypassed : { false, true })
            if (getJucePrivateStateInformation (bypassed).matches (data, sizeInBytes))
                return bypassed;

        return {};
    }

    // patched: false, applying nothing, for a section that is read and is not one written here
    bool setJucePrivateStateInformation (const void* data, size_t sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() != nullptr || comPluginInstance->getBypassParameter() == nullptr)
            return true; // the section is not read, as before

        const auto bypassed = readJucePrivateStateInformation (data, sizeInBytes);

        if (! bypassed.hasValue())
            return false;

        setBypassed (*bypassed);
        return true;
    }
]=])

# setState: a private section whose size does not fit refuses the state.
ambrel_patch_text (ambrel_patched [=[
    void setStateInformation (const void* data, int sizeAsInt)
    {]=] [=[
    // patched: false, applying nothing, for a state whose private section is damaged
    bool setStateInformation (const void* data, int sizeAsInt)
    {]=])

ambrel_patch_text (ambrel_patched [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
    }
]=] [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // patched: the section, and the eight bytes before it, must lie within the state
                const auto trailerSize = jucePrivDataIdentifierSize + 2 * sizeof (uint64);

                if (size < trailerSize || privateDataSize > size - trailerSize)
                    return false;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0 && ! setJucePrivateStateInformation (buffer + size, (size_t) privateDataSize))
                    return false;

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));

        return true;
    }
]=])

ambrel_patch_text (ambrel_patched [=[
    void loadStateData (const void* data, int size)
    {
       #if JUCE_VST3_CAN_REPLACE_VST2
        if (loadVST2CompatibleState ((const char*) data, size))
            return;
       #endif
        setStateInformation (data, size);
    }
]=] [=[
    // patched: whether the state was taken
    bool loadStateData (const void* data, int size)
    {
       #if JUCE_VST3_CAN_REPLACE_VST2
        if (loadVST2CompatibleState ((const char*) data, size))
            return true;
       #endif
        return setStateInformation (data, size);
    }
]=])

# setState: a state read and refused is answered kResultFalse, and not read again another way.
ambrel_patch_text (ambrel_patched [=[
    bool readFromMemoryStream (IBStream* state)
    {]=] [=[
    // patched: nothing if the stream gave no state this way, else whether the state was taken
    Optional<bool> readFromMemoryStream (IBStream* state)
    {]=])

ambrel_patch_text (ambrel_patched [=[
            if (len == 0)
                return false;

            block.setSize (static_cast<size_t> (len));

            // Adobe Audition CS6 hack to avoid trying to use corrupted streams:
            if (getHostType().isAdobeAudition())
                if (block.getSize() >= 5 && memcmp (block.getData(), "VC2!E", 5) == 0)
                    return false;

            loadStateData (block.getData(), (int) block.getSize());
            return true;
        }

        return false;
    }
]=] [=[
            if (len == 0)
                return {};

            block.setSize (static_cast<size_t> (len));

            // Adobe Audition CS6 hack to avoid trying to use corrupted streams:
            if (getHostType().isAdobeAudition())
                if (block.getSize() >= 5 && memcmp (block.getData(), "VC2!E", 5) == 0)
                    return {};

            return loadStateData (block.getData(), (int) block.getSize());
        }

        return {};
    }
]=])

ambrel_patch_text (ambrel_patched [=[
        loadStateData (allData.getData(), (int) dataSize);
        return true;
]=] [=[
        return loadStateData (allData.getData(), (int) dataSize); // patched: whether it was taken
]=])

ambrel_patch_text (ambrel_patched [=[
            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;
]=] [=[
            if (! getHostType().isFruityLoops())
                if (const auto taken = readFromMemoryStream (state)) // patched
                    return *taken ? kResultTrue : kResultFalse;
]=])

# setBusArrangements: kResultFalse for every layout not taken, which leaves the one in force.
ambrel_patch_text (ambrel_patched [=[
        if (numIns > numInputBuses || numOuts > numOutputBuses)
            return false;
]=] [=[
        // patched: `false` converted to kResultOk, telling the host the layout was taken
        if (numIns < 0 || numOuts < 0 || numIns > numInputBuses || numOuts > numOutputBuses
            || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
            return kResultFalse;
]=])

ambrel_patch_text (ambrel_patched [=[
        // apply layout changes in reverse order as Steinberg says we should prioritize main buses
        const auto nextBest = [this, numInputBuses, numOutputBuses, &requestedLayout]
        {
            auto layout = pluginInstance->getBusesLayout();

            for (auto busIdx = jmax (numInputBuses, numOutputBuses) - 1; busIdx >= 0; --busIdx)
                for (const auto isInput : { true, false })
                    if (auto* bus = pluginInstance->getBus (isInput, busIdx))
                        bus->isLayoutSupported (requestedLayout.getChannelSet (isInput, busIdx), &layout);

            return layout;
        }();

        if (pluginInstance->setBusesLayoutWithoutEnabling (nextBest))
            bufferMapper.updateFromProcessor (*pluginInstance);

        return kResultFalse;
]=] [=[
        // patched: a layout not taken leaves the one in force, as the SDK allows. JUCE moved to
        // a "next best" layout here, which the host had not asked for: a host trying layouts
        // one after another found another than the last one it had been granted.
        return kResultFalse;
]=])

# A state saved while the controller holds back what the host set: saved with those values.
ambrel_patch_text (ambrel_patched [=[
#include <juce_audio_processors/format_types/juce_VST3Common.h>
]=] [=[
#include <juce_audio_processors/format_types/juce_VST3Common.h>
#include "state/PendingValues.h" // patched: the processor's save with the values held back
]=])

ambrel_patch_text (ambrel_patched [=[
                if (! owner.vst3IsPlaying)
                    setValueAndNotifyIfChanged (param, (float) v);
]=] [=[
                if (! owner.vst3IsPlaying)
                {
                    setValueAndNotifyIfChanged (param, (float) v);
                    forgetHeldBackValue(); // patched
                }
                else
                {
                    holdBack ((float) v); // patched: for a state saved before the next process call
                }
]=])

ambrel_patch_text (ambrel_patched [=[
    private:
        JuceVST3EditController& owner;
        AudioProcessorParameter& param;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Param)
]=] [=[
        // patched: the value the host set while its transport played, until the next process
        // call, which carries the host's values to the processor, and as long as nothing else
        // (the editor, a state) has changed the processor's value since
        Optional<float> getHeldBackValue() const
        {
            const auto held = heldBackValue.load();

            if (std::isnan (held) || owner.vst3IsPlaying.numberOfWrites() != processCallsWhenHeld.load()
                || param.getValue() != processorValueWhenHeld.load())
                return {};

            return held;
        }

        void forgetHeldBackValue() { heldBackValue = std::numeric_limits<float>::quiet_NaN(); }

        AudioProcessorParameter& getProcessorParameter() const { return param; }

    private:
        void holdBack (float v)
        {
            processCallsWhenHeld = owner.vst3IsPlaying.numberOfWrites();
            processorValueWhenHeld = param.getValue();
            heldBackValue = v;
        }

        JuceVST3EditController& owner;
        AudioProcessorParameter& param;

        // patched: NaN when nothing is held; atomic, since a host may save from a thread of its own
        std::atomic<float> heldBackValue { std::numeric_limits<float>::quiet_NaN() }, processorValueWhenHeld { 0.0f };
        std::atomic<uint32> processCallsWhenHeld { 0 };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Param)
]=])

ambrel_patch_text (ambrel_patched [=[
    std::atomic<bool> vst3IsPlaying     { false },
                      inSetupProcessing { false };
]=] [=[
    // patched: every process call writes here whether the host's transport plays, so the count
    // of writes tells whether a process call has come since a value was held back. The count
    // is a plain load and store, no locked instruction: only the audio thread writes it while
    // the plug-in runs, and a write lost to the message thread's (when the component goes)
    // still moves the count on.
    struct TransportOfProcessCalls
    {
        TransportOfProcessCalls& operator= (bool isPlaying) noexcept
        {
            playing = isPlaying;
            writes.store (writes.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return *this;
        }

        operator bool() const noexcept { return playing; }
        uint32 numberOfWrites() const noexcept { return writes; }

    private:
        std::atomic<bool> playing { false };
        std::atomic<uint32> writes { 0 };
    };

    TransportOfProcessCalls vst3IsPlaying;
    std::atomic<bool> inSetupProcessing { false };
]=])

ambrel_patch_text (ambrel_patched [=[
    void beginGesture (Vst::ParamID vstParamId)
]=] [=[
    // patched: calls back with each processor parameter for which a value the host set is held
    // back, and that value
    template <typename Callback>
    void forEachHeldBackValue (Callback&& callback)
    {
        for (Steinberg::int32 i = 0; i < parameters.getParameterCount(); ++i)
            if (auto* p = dynamic_cast<Param*> (parameters.getParameterByIndex (i)))
                if (const auto held = p->getHeldBackValue())
                    callback (p->getProcessorParameter(), *held);
    }

    // patched: a state installed in the processor replaces whatever was held back
    void forgetHeldBackValues()
    {
        for (Steinberg::int32 i = 0; i < parameters.getParameterCount(); ++i)
            if (auto* p = dynamic_cast<Param*> (parameters.getParameterByIndex (i)))
                p->forgetHeldBackValue();
    }

    void beginGesture (Vst::ParamID vstParamId)
]=])

ambrel_patch_text (ambrel_patched [=[
    void getStateInformation (MemoryBlock& destData)
    {
        pluginInstance->getStateInformation (destData);
]=] [=[
    // patched: the processor's state with the values the controller holds back, and the host's
    // bypass it holds back in `bypass`. The processor is left alone: each value still reaches
    // it once, with the next process call, and nothing is reported to the host.
    void saveProcessorStateWithHeldBackValues (MemoryBlock& destData, Optional<bool>& bypass)
    {
        ambrel::state::PendingValues pending;

        if (juceVST3EditController != nullptr)
        {
            juceVST3EditController->forEachHeldBackValue ([&] (AudioProcessorParameter& parameter, float value)
            {
                const auto index = parameter.getParameterIndex();

                // The adapter's own bypass switch is saved in its private section.
                if (&parameter == comPluginInstance->getBypassParameter() && pluginInstance->getBypassParameter() == nullptr)
                    bypass = value >= 0.5f;
                else if (isPositiveAndBelow (index, (int) pending.size()))
                    pending[(size_t) index] = value;
            });
        }

        if (auto* saver = dynamic_cast<ambrel::state::SavesPendingValues*> (pluginInstance))
            saver->saveStateWith (destData, pending);
        else
            pluginInstance->getStateInformation (destData);
    }

    void getStateInformation (MemoryBlock& destData)
    {
        // patched: a host may save before its next process call (its transport stopped since,
        // or the track idle), and must find what it set
        Optional<bool> heldBackBypass;
        saveProcessorStateWithHeldBackValues (destData, heldBackBypass);
]=])

ambrel_patch_text (ambrel_patched [=[
        writeJucePrivateStateInformation (extraData);
]=] [=[
        // patched: the host's bypass as it will be once the controller's value arrives
        if (pluginInstance->getBypassParameter() == nullptr)
            extraData << getJucePrivateStateInformation (heldBackBypass.hasValue() ? *heldBackBypass : isBypassed());
]=])

ambrel_patch_text (ambrel_patched [=[
            pluginInstance->setStateInformation (data, static_cast<int> (size));
]=] [=[
        {
            pluginInstance->setStateInformation (data, static_cast<int> (size));

            // patched: the state's values replace what the controller held back for the processor
            if (juceVST3EditController != nullptr)
                juceVST3EditController->forgetHeldBackValues();
        }
]=])

# process: a negative sample count is an empty block.
ambrel_patch_text (ambrel_patched [=[
        // If all of these are zero, the host is attempting to flush parameters without processing audio.
        if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
]=] [=[
        // If all of these are zero, the host is attempting to flush parameters without processing audio.
        // patched: so is a negative sample count, which no host should give: passed on, it
        // reached memcpy as a size
        if (data.numSamples > 0 || (data.numSamples == 0 && (data.numInputs != 0 || data.numOutputs != 0)))
]=])

# process: a block's parameter changes applied at their own samples, the block processed in
# pieces that start at them.
ambrel_patch_text (ambrel_patched [=[
//==============================================================================
class JuceVST3Component : public Vst::IComponent,
]=] [=[
//==============================================================================
/*  patched: a block's parameter changes taken at their own samples.

    The host gives each parameter's points in the block as a queue of (sample offset, value).
    JUCE applied the last point of each queue at the block's start, so an automation step
    landed up to a block early. A block with points inside it is now processed in pieces,
    each starting where a point falls, with the values that hold from its first sample.

    Points closer than shortestPiece after a piece's start are taken at that start, the last
    value of each parameter winning: dense automation, or a ramp with a point on every
    sample, then costs at most one piece per shortestPiece samples, each piece paying the
    processor's fixed cost per call.

    Nothing here allocates or locks on the audio thread: the cursors are reserved outside
    processing, one per parameter (a block names each parameter in one queue), and a block
    with more queues than that is taken JUCE's way. So is a block with no points after its
    first sample, which is every block of a host that sends none, so that it pays nothing.
*/
class ParameterChangePieces
{
public:
    static constexpr Steinberg::int32 shortestPiece = 32;

    // Outside processing: room for one cursor per parameter.
    void prepare (size_t numParameters)
    {
        cursors.clear();
        cursors.reserve (numParameters);
    }

    // True when some change falls after the block's first sample: the block's changes are
    // then kept for forEachPiece, none applied yet. False, keeping nothing, for a block to
    // take its changes at its start, as JUCE does.
    bool plan (Vst::IParameterChanges& changes, Steinberg::int32 numSamplesIn, JuceAudioProcessor& processor)
    {
        cursors.clear();

        // A plug-in taking or making MIDI would need its share of the block's MIDI handed to
        // each piece; this one has none, and is the only one this copy is built for.
        if (JucePlugin_WantsMidiInput || JucePlugin_ProducesMidiOutput || numSamplesIn <= 0)
            return false;

        numSamples = numSamplesIn;
        auto anyAfterStart = false;
        const auto numQueues = changes.getParameterCount();

        for (Steinberg::int32 i = 0; i < numQueues; ++i)
        {
            auto* queue = changes.getParameterData (i);
            auto* parameter = queue != nullptr ? processor.getParamForVSTParamID (queue->getParameterId()) : nullptr;

            if (parameter == nullptr)
                continue;

            if (cursors.size() == cursors.capacity())
            {
                cursors.clear();
                return false;
            }

            Cursor cursor { queue, parameter, queue->getPointCount() };
            cursor.moveOn (numSamples);

            if (! cursor.hasPoint())
                continue;

            // A queue's points come in order of offset, so its last tells whether any lies
            // past the start.
            Steinberg::int32 lastOffset = 0;
            Vst::ParamValue lastValue = 0.0;
            anyAfterStart = anyAfterStart
                         || (queue->getPoint (cursor.numPoints - 1, lastOffset, lastValue) == kResultTrue && lastOffset > 0);
            cursors.push_back (cursor);
        }

        if (! anyAfterStart)
            cursors.clear();

        return anyAfterStart;
    }

    bool isPlanned() const noexcept { return ! cursors.empty(); }

    // Calls processPiece (start, length) for each piece of the planned block, in order,
    // after giving the processor the values that hold from the piece's start.
    template <typename ProcessPiece>
    void forEachPiece (ProcessPiece&& processPiece)
    {
        for (Steinberg::int32 start = 0; start < numSamples;)
        {
            if (nextChange() <= start)
                applyBefore (start < numSamples - shortestPiece ? start + shortestPiece : numSamples);

            const auto end = jmin (nextChange(), numSamples);
            processPiece ((int) start, (int) (end - start));
            start = end;
        }

        cursors.clear();
    }

    // For a planned block that is not processed: its changes still reach the processor.
    void applyAll()
    {
        if (cursors.empty())
            return;

        applyBefore (numSamples);
        cursors.clear();
    }

private:
    struct Cursor
    {
        Vst::IParamValueQueue* queue;
        AudioProcessorParameter* parameter;
        Steinberg::int32 numPoints;
        Steinberg::int32 index = -1;
        Steinberg::int32 offset = 0; // of the point at index, within the block
        Vst::ParamValue value = 0.0;

        bool hasPoint() const noexcept { return index < numPoints; }

        // To the next point the queue gives. An offset outside the block, which no host
        // should give, is taken at the block's nearest sample.
        void moveOn (Steinberg::int32 numSamplesInBlock)
        {
            while (++index < numPoints)
            {
                if (queue->getPoint (index, offset, value) == kResultTrue)
                {
                    offset = jlimit (0, numSamplesInBlock - 1, offset);
                    return;
                }
            }
        }
    };

    Steinberg::int32 nextChange() const noexcept
    {
        auto earliest = std::numeric_limits<Steinberg::int32>::max();

        for (const auto& cursor : cursors)
            if (cursor.hasPoint())
                earliest = jmin (earliest, cursor.offset);

        return earliest;
    }

    // Gives the processor each parameter's last value among its points before `end`.
    void applyBefore (Steinberg::int32 end)
    {
        for (auto& cursor : cursors)
        {
            if (! cursor.hasPoint() || cursor.offset >= end)
                continue;

            auto value = cursor.value;

            for (cursor.moveOn (numSamples); cursor.hasPoint() && cursor.offset < end; cursor.moveOn (numSamples))
                value = cursor.value;

            setValueAndNotifyIfChanged (*cursor.parameter, (float) value);
        }
    }

    std::vector<Cursor> cursors;
    Steinberg::int32 numSamples = 0;
};

//==============================================================================
class JuceVST3Component : public Vst::IComponent,
]=])

ambrel_patch_text (ambrel_patched [=[
        midiBuffer.clear();

        if (data.inputParameterChanges != nullptr)
            processParameterChanges (*data.inputParameterChanges);
]=] [=[
        midiBuffer.clear();

        // patched: a block whose parameter changes fall inside it is processed in pieces that
        // start at them (processAudio); any other takes its changes at its start, as before. A
        // list without queues, as most blocks bring, goes JUCE's way at once.
        if (auto* changes = data.inputParameterChanges; changes != nullptr)
            if (changes->getParameterCount() == 0 || ! parameterPieces.plan (*changes, data.numSamples, *comPluginInstance))
                processParameterChanges (*changes);

        // patched: changes planned for a block that returns unprocessed still reach the plug-in
        const ScopeGuard applyUnprocessedChanges { [this] { parameterPieces.applyAll(); } };
]=])

ambrel_patch_text (ambrel_patched [=[
            if (pluginInstance->isSuspended())
            {
                buffer.clear();
            }
            else
            {
                // processBlockBypassed should only ever be called if the AudioProcessor doesn't
                // return a valid parameter from getBypassParameter
                if (pluginInstance->getBypassParameter() == nullptr && comPluginInstance->getBypassParameter()->getValue() >= 0.5f)
                    pluginInstance->processBlockBypassed (buffer, midiBuffer);
                else
                    pluginInstance->processBlock (buffer, midiBuffer);
            }
]=] [=[
            if (pluginInstance->isSuspended())
            {
                parameterPieces.applyAll(); // patched: a suspended plug-in still takes the values
                buffer.clear();
            }
            else if (parameterPieces.isPlanned())
            {
                // patched: each piece is a range of the mapped buffer, so the buffer mapping (the
                // host's outputs or JUCE's scratch buffer) is set up and copied out once. The
                // host's bypass is read for each piece, as its changes land at their samples
                // too. Only a plug-in without MIDI is split, so midiBuffer is empty.
                parameterPieces.forEachPiece ([&] (int start, int length)
                {
                    AudioBuffer<FloatType> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
                    processBlockOrBypassed (piece);
                });
            }
            else
            {
                processBlockOrBypassed (buffer); // patched: the same calls, shared with the pieces
            }
]=])

ambrel_patch_text (ambrel_patched [=[
    //==============================================================================
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override
]=] [=[
    // patched: the calls processAudio made on the whole block, for a block or one of its pieces
    template <typename FloatType>
    void processBlockOrBypassed (AudioBuffer<FloatType>& buffer)
    {
        // processBlockBypassed should only ever be called if the AudioProcessor doesn't
        // return a valid parameter from getBypassParameter
        if (pluginInstance->getBypassParameter() == nullptr && comPluginInstance->getBypassParameter()->getValue() >= 0.5f)
            pluginInstance->processBlockBypassed (buffer, midiBuffer);
        else
            pluginInstance->processBlock (buffer, midiBuffer);
    }

    //==============================================================================
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override
]=])

ambrel_patch_text (ambrel_patched [=[
        bufferMapper.updateFromProcessor (p);
        bufferMapper.prepare (bufferSize);
    }
]=] [=[
        bufferMapper.updateFromProcessor (p);
        bufferMapper.prepare (bufferSize);

        parameterPieces.prepare ((size_t) comPluginInstance->getParamIDs().size()); // patched
    }
]=])

ambrel_patch_text (ambrel_patched [=[
    MidiBuffer midiBuffer;
    ClientBufferMapper bufferMapper;
]=] [=[
    MidiBuffer midiBuffer;
    ClientBufferMapper bufferMapper;
    ParameterChangePieces parameterPieces; // patched
]=])

ambrel_write_patched_juce_file ("${ambrel_vst3_wrapper}" "${ambrel_patched}" ambrel_unused)
# The wrapper's save asks the processor for its state with the values the controller holds back.
target_include_directories (Ambrel_VST3 PRIVATE "${PROJECT_SOURCE_DIR}/Source")
ambrel_swap_juce_entry (juce_audio_plugin_client_VST3 "juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
                        "7e14545b45492a7c203f376489d08205ee14b436a64172abf0eb12074abdc216" "VST3/juce_VST3_Wrapper.cpp")
