# JUCE 7.0.5's VST3 adapter does avoidable work on the audio thread in every process() call,
# in the buffer mapping of juce_VST3Common.h:
#   - it copies each input bus's channel mapping, a std::vector, by value
#     (ClientBufferMapperData::setUpInputChannels): a heap allocation and a free per block;
#   - it copies the host's input into a scratch buffer, has the processor level there, and
#     copies the result out to the host's output: two copies where the host's own output
#     buffer would do with one, and none when the host processes in place.
# The adapter is compiled with a copy of that one header in which the mapping is a reference
# and, with one bus each way in the processor's own channel order (mono or stereo), the
# processor runs in the host's output buffers. Any other arrangement, including buffers the
# host shares between different channels, keeps JUCE's path.
#
# The copy is made here from Debian's file, which must be the one this patch was written for
# (its SHA-256), so that another JUCE stops the configure step instead of shipping an
# unchecked adapter. tests/vst3 proves the audio thread allocates nothing and that the output
# is processBlock's whatever buffers the host gives; bench/Vst3Bench.cpp measures the cost.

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
    // host processes in place. Buffers shared between different channels take JUCE's path,
    // which reads every input before anything is written.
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

        for (size_t i = 0; i < numChannels; ++i)
        {
            if (inputs[i] == nullptr || outputs[i] == nullptr
                || in.getJuceChannelForVst3Channel ((int) i) != (int) i
                || out.getJuceChannelForVst3Channel ((int) i) != (int) i)
                return false;

            for (size_t j = 0; j < numChannels; ++j)
                if (j != i && (outputs[j] == outputs[i] || inputs[j] == outputs[i]))
                    return false;
        }

        for (size_t i = 0; i < numChannels; ++i)
        {
            if (inputs[i] != outputs[i])
                FloatVectorOperations::copy (outputs[i], inputs[i], (size_t) data.numSamples);

            channels.push_back (outputs[i]);
        }

        return true;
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

ambrel_write_patched_juce_file ("${ambrel_vst3_common}" "${ambrel_patched}" ambrel_patched_file)

# The adapter includes the header as <juce_audio_processors/format_types/...>, so a folder
# searched before JUCE's modules supplies the copy. Only the VST3 target sees it.
target_include_directories (Ambrel_VST3 BEFORE PRIVATE "${ambrel_patched_root}")
