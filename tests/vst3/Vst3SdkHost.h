// The built VST3 hosted through the VST3 SDK's own interfaces, as a DAW drives it, for the real-time test and the adapter's benchmark.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>

#include <array>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <limits>

/* No JUCE hosting class stands between: they add work of their own that no DAW does. */
namespace ambrel::test
{
using namespace Steinberg;

/** The plug-in's shared object, opened once for the whole run: a JUCE plug-in keeps
    process-wide state (its message thread, its singletons) that is not made to be unloaded
    and loaded again in one process. */
class Vst3Module
{
public:
    explicit Vst3Module (const juce::File& file)
    {
        handle = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            error = juce::String (dlerror()); // names the file and why
            return;
        }

        using ModuleEntry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*) ();
        auto* entry = reinterpret_cast<ModuleEntry> (dlsym (handle, "ModuleEntry"));
        auto* getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));

        if (entry == nullptr || getFactory == nullptr || ! entry (handle))
        {
            error = file.getFileName() + " has no working ModuleEntry or GetPluginFactory";
            return;
        }

        entered = true;
        factory = getFactory();

        if (factory == nullptr)
            error = "GetPluginFactory gave no factory";
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
            if (auto* exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();

        if (handle != nullptr)
            dlclose (handle);
    }

    /** Creates the module's audio effect, or gives nullptr. */
    Vst::IComponent* createAudioEffect() const
    {
        if (factory == nullptr)
            return nullptr;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;

            if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
                continue;

            void* component = nullptr;

            if (factory->createInstance (info.cid, Vst::IComponent::iid.toTUID(), &component) == kResultOk)
                return static_cast<Vst::IComponent*> (component);
        }

        return nullptr;
    }

    juce::String error;

private:
    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Vst3Module)
};

/** FUnknown for the host's objects. They live on the bench's stack and outlive every
    reference the plug-in takes, so counting references would only pretend. */
template <typename Interface>
class Uncounted : public Interface
{
public:
    virtual ~Uncounted() = default;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override
    {
        if (FUnknownPrivate::iidEqual (wanted, Interface::iid.toTUID()) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid.toTUID()))
        {
            *object = this;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

/** What the plug-in is given as its host context: a name, and no objects to create. */
class HostApplication final : public Uncounted<Vst::IHostApplication>
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        juce::String ("Ambrel VST3 bench").copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name), sizeof (Vst::String128));
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kResultFalse;
    }
};

/** A DAW's parameter-change lists on a block where nothing is automated: empty going in,
    and taking no points coming out. In the timed blocks no parameter moves, so the plug-in
    has nothing to report; JUCE's adapter still looks for changes, as it does whenever a host
    passes the list, and that look is part of its cost. */
class NoParameterChanges final : public Uncounted<Vst::IParameterChanges>
{
public:
    int32 PLUGIN_API getParameterCount() override { return 0; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32) override { return nullptr; }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32& index) override
    {
        index = 0;
        return nullptr;
    }
};

/** The module's audio effect taken through the calls a DAW makes before playing: the
    settings of a processor prepared for the scene (given as its saved state, as a project
    restores them), stereo in and out, 32-bit real time at the scene's rate and block, then
    active and processing. Torn down in the reverse order. */
class HostedVst3
{
public:
    HostedVst3 (const Vst3Module& module, double rate, int maximumBlock, const juce::MemoryBlock& state = {})
        : input (2, maximumBlock)
        , output (2, maximumBlock)
        , component (module.createAudioEffect())
    {
        if (component == nullptr)
        {
            error = "the module made no audio effect";
            return;
        }

        if (component->initialize (&host) != kResultOk)
        {
            error = "initialize failed";
            return;
        }

        initialised = true;

        if (component->queryInterface (Vst::IAudioProcessor::iid.toTUID(), reinterpret_cast<void**> (&processor)) != kResultOk || processor == nullptr)
        {
            error = "the component is no IAudioProcessor";
            return;
        }

        error = prepare (rate, maximumBlock, state);

        if (error.isEmpty())
            connectBuffers (rate, maximumBlock);
    }

    ~HostedVst3()
    {
        if (processing)
            processor->setProcessing (false);

        if (active)
            component->setActive (false);

        if (processor != nullptr)
            processor->release();

        if (initialised)
            component->terminate();

        if (component != nullptr)
            component->release();
    }

    /** One block from input to output, as the transport moves on: the whole buffer, or its
        first `numSamples` frames. */
    tresult process (int numSamples = -1)
    {
        data.numSamples = numSamples < 0 ? input.getNumSamples() : numSamples;
        const auto result = processor->process (data);
        context.projectTimeSamples += data.numSamples;
        return result;
    }

    /** How the host lays its buffers out: its own output buffers, the input's buffers
        themselves (processing in place), or each output channel in the other channel's input
        buffer, as a host reusing its buffers may. */
    enum class Buffers
    {
        separate,
        inPlace,
        crossed
    };

    void arrangeBuffers (Buffers arrangement)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            inputChannels[(size_t) channel] = input.getWritePointer (channel);
            outputChannels[(size_t) channel] = arrangement == Buffers::separate  ? output.getWritePointer (channel)
                                               : arrangement == Buffers::inPlace ? input.getWritePointer (channel)
                                                                                 : input.getWritePointer (1 - channel);
        }
    }

    /** Where the plug-in wrote the last block's channel, as the host arranged it. */
    const float* outputChannel (int channel) const { return outputChannels[(size_t) channel]; }

    juce::AudioBuffer<float> input, output;
    juce::String error;

private:
    juce::String prepare (double rate, int maximumBlock, const juce::MemoryBlock& state)
    {
        if (! state.isEmpty())
        {
            MemoryStream stream (const_cast<void*> (state.getData()), (TSize) state.getSize());

            if (component->setState (&stream) != kResultOk)
                return "setState refused the state";
        }

        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;

        if (processor->setBusArrangements (&stereo, 1, &stereo, 1) != kResultTrue)
            return "stereo in and out refused";

        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maximumBlock, rate };

        if (processor->setupProcessing (setup) != kResultOk)
            return "setupProcessing failed";

        active = component->setActive (true) == kResultOk;

        if (! active)
            return "setActive failed";

        // JUCE's adapter answers kNotImplemented or kResultOk here; either lets a host play.
        processing = true;
        processor->setProcessing (true);
        return {};
    }

    void connectBuffers (double rate, int maximumBlock)
    {
        arrangeBuffers (Buffers::separate);
        inputBus.numChannels = 2;
        inputBus.channelBuffers32 = inputChannels.data();
        outputBus.numChannels = 2;
        outputBus.channelBuffers32 = outputChannels.data();

        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid;
        context.sampleRate = rate;
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = maximumBlock;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &parametersIn;
        data.outputParameterChanges = &parametersOut;
        data.processContext = &context;
    }

    HostApplication host;
    NoParameterChanges parametersIn, parametersOut;
    std::array<float*, 2> inputChannels {}, outputChannels {};
    Vst::AudioBusBuffers inputBus, outputBus;
    Vst::ProcessContext context {};
    Vst::ProcessData data;

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    bool initialised = false, active = false, processing = false;

    JUCE_DECLARE_NON_COPYABLE (HostedVst3)
};

/** The largest difference between the hosted plug-in's output and `direct`'s processBlock
    over `numBlocks` whole blocks, both given what `fill (block, blockNumber)` writes into the
    host's input: a plug-in left at other settings, given silence for its input or writing
    somewhere else differs by far more than rounding. */
template <typename Fill>
float largestDifferenceFromProcessBlock (HostedVst3& hosted, juce::AudioProcessor& direct, int numBlocks, Fill&& fill)
{
    juce::AudioBuffer<float> expected;
    juce::MidiBuffer midi;
    auto largest = 0.0f;

    for (int n = 0; n < numBlocks; ++n)
    {
        fill (hosted.input, n);
        expected.makeCopyOf (hosted.input, true);
        direct.processBlock (expected, midi);

        if (hosted.process() != kResultTrue)
            return std::numeric_limits<float>::infinity();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (hosted.outputChannel (channel)[i] - expected.getSample (channel, i)));
    }

    return largest;
}

/** The module this build made (AMBREL_VST3_MODULE, compiled in), or the one inside the bundle
    that AMBREL_VST3_BUNDLE names, as for the host tests. */
inline juce::File moduleFile()
{
    const juce::File built (AMBREL_VST3_MODULE);
    const auto bundle = juce::SystemStats::getEnvironmentVariable ("AMBREL_VST3_BUNDLE", {});

    if (bundle.isEmpty())
        return built;

    // A bundle holds its module under Contents/<architecture>/, named as the bundle.
    const juce::File other (bundle);
    return other.getChildFile ("Contents").getChildFile (built.getParentDirectory().getFileName()).getChildFile (other.getFileNameWithoutExtension() + ".so");
}
} // namespace ambrel::test
