// The built VST3 hosted through the VST3 SDK's own interfaces, as a DAW drives it, for the VST3's tests, its fuzz target and the adapter's benchmark.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <vector>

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

    /** Creates the edit controller the component names, or gives nullptr. */
    Vst::IEditController* createEditController (Vst::IComponent& component) const
    {
        TUID controllerClass {};
        void* controller = nullptr;

        if (factory == nullptr || component.getControllerClassId (controllerClass) != kResultOk
            || factory->createInstance (controllerClass, Vst::IEditController::iid.toTUID(), &controller) != kResultOk)
            return nullptr;

        return static_cast<Vst::IEditController*> (controller);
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

/** A DAW's list for the changes the plug-in reports coming out, taking no points. In the
    timed blocks no parameter moves, so the plug-in has nothing to report; JUCE's adapter still
    looks for changes, as it does whenever a host passes the list, and that look is part of
    its cost. */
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

/** One parameter's points in a block as a DAW queues them: (sample offset, normalised value),
    in order of offset. The storage is reserved when the queue is made, so that a host filling
    it between blocks allocates nothing. */
class ParameterQueue final : public Uncounted<Vst::IParamValueQueue>
{
public:
    static constexpr int32 capacity = 4096;

    ParameterQueue() { points.reserve ((size_t) capacity); }

    void reset (Vst::ParamID newId)
    {
        id = newId;
        points.clear();
    }

    bool add (int32 offset, Vst::ParamValue value)
    {
        if (points.size() == (size_t) capacity)
            return false;

        points.push_back ({ offset, value });
        return true;
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;

        offset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return kResultTrue;
    }

    // The host's list going in: the plug-in reads it, and adds nothing.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32& index) override
    {
        index = -1;
        return kResultFalse;
    }

private:
    struct Point
    {
        int32 offset;
        Vst::ParamValue value;
    };

    Vst::ParamID id = 0;
    std::vector<Point> points;
};

/** The parameter changes a DAW passes with a block: one queue per parameter that moves in it,
    empty where nothing is automated. */
class ParameterChanges final : public Uncounted<Vst::IParameterChanges>
{
public:
    static constexpr int32 capacity = 8;

    void clear() { numQueues = 0; }

    /** A point `offset` samples into the block, in the queue of `id`. A parameter's points are
        added in order of offset, as the SDK has hosts give them. False if there is no room. */
    bool add (Vst::ParamID id, int32 offset, Vst::ParamValue value)
    {
        for (int32 i = 0; i < numQueues; ++i)
            if (queues[(size_t) i].getParameterId() == id)
                return queues[(size_t) i].add (offset, value);

        if (numQueues == capacity)
            return false;

        auto& queue = queues[(size_t) numQueues++];
        queue.reset (id);
        return queue.add (offset, value);
    }

    int32 PLUGIN_API getParameterCount() override { return numQueues; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < numQueues ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32& index) override
    {
        index = -1;
        return nullptr;
    }

private:
    std::array<ParameterQueue, (size_t) capacity> queues;
    int32 numQueues = 0;
};

/** A saved state as a host hands it back to the plug-in: the bytes in a stream that reads
    them in pieces and, when asked, tells its size, as most DAWs' streams do; or one that
    does not, which JUCE's adapter reads another way. */
class StateStream final : public IBStream, public ISizeableStream
{
public:
    enum class Size
    {
        told,
        untold
    };

    StateStream (const juce::MemoryBlock& stateToRead, Size sizeIsTold)
        : state (stateToRead)
        , tellsSize (sizeIsTold == Size::told)
    {
    }

    virtual ~StateStream() = default;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override
    {
        *object = nullptr;

        if (FUnknownPrivate::iidEqual (wanted, IBStream::iid.toTUID()) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid.toTUID()))
            *object = static_cast<IBStream*> (this);
        else if (tellsSize && FUnknownPrivate::iidEqual (wanted, ISizeableStream::iid.toTUID()))
            *object = static_cast<ISizeableStream*> (this);

        return *object != nullptr ? kResultOk : kNoInterface;
    }

    // On the host's stack, outliving every reference the plug-in takes.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = (size_t) juce::jlimit ((int64) 0, (int64) (state.getSize() - position), (int64) numBytes);

        if (count > 0)
            std::memcpy (buffer, static_cast<const char*> (state.getData()) + position, count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void*, int32, int32*) override { return kNotImplemented; }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position
                                                                      : (int64) state.getSize();

        if (offset < -base || offset > (int64) state.getSize() - base)
            return kInvalidArgument;

        position = (size_t) (base + offset);
        return tell (result);
    }

    tresult PLUGIN_API tell (int64* result) override
    {
        if (result != nullptr)
            *result = (int64) position;

        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) state.getSize();
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kNotImplemented; }

private:
    const juce::MemoryBlock& state;
    const bool tellsSize;
    size_t position = 0;
};

/** The module's audio effect, initialised in the host's context as a DAW holds it before
    choosing its buses and playing: its component and audio processor, with the calls that
    need neither activation nor buffers. Terminated and released when it goes. */
class Vst3Effect
{
public:
    explicit Vst3Effect (const Vst3Module& module)
        : component (module.createAudioEffect())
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

        if (component->queryInterface (Vst::IAudioProcessor::iid.toTUID(), reinterpret_cast<void**> (&audioProcessor)) != kResultOk || audioProcessor == nullptr)
            error = "the component is no IAudioProcessor";
    }

    ~Vst3Effect()
    {
        if (audioProcessor != nullptr)
            audioProcessor->release();

        if (initialised)
            component->terminate();

        if (component != nullptr)
            component->release();
    }

    Vst::IComponent& getComponent() { return *component; }
    Vst::IAudioProcessor& getProcessor() { return *audioProcessor; }

    /** Hands the plug-in a saved state, as a host restoring a project does. */
    tresult setState (const juce::MemoryBlock& state, StateStream::Size size = StateStream::Size::told)
    {
        StateStream stream (state, size);
        return component->setState (&stream);
    }

    /** What the plug-in saves now, as a host saving a project asks; empty if it saved nothing. */
    juce::MemoryBlock getState()
    {
        MemoryStream stream;

        if (component->getState (&stream) != kResultOk)
            return {};

        return { stream.getData(), (size_t) stream.getSize() };
    }

    /** Asks for these arrangements of the buses, `numInputs` and `numOutputs` of them. */
    tresult setBusArrangements (std::vector<Vst::SpeakerArrangement> inputs, int32 numInputs, std::vector<Vst::SpeakerArrangement> outputs, int32 numOutputs)
    {
        return audioProcessor->setBusArrangements (inputs.data(), numInputs, outputs.data(), numOutputs);
    }

    /** The arrangement in force on the first bus of that direction, or ~0 if the plug-in names none. */
    Vst::SpeakerArrangement getBusArrangement (Vst::BusDirection direction)
    {
        Vst::SpeakerArrangement arrangement = 0;
        return audioProcessor->getBusArrangement (direction, 0, arrangement) == kResultTrue ? arrangement : ~(Vst::SpeakerArrangement) 0;
    }

    juce::String error;

private:
    HostApplication host;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* audioProcessor = nullptr;
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE (Vst3Effect)
};

/** Where the host's audio buffers lie in memory of its own, as each channel's offset in
    samples: buffers of their own, or buffers the host reuses, which may be the same memory
    as others or overlap them. */
struct BufferLayout
{
    std::array<int, 2> inputs, outputs;

    /** Separate buffers, one after the other: each channel's input, then each output. */
    static BufferLayout separate (int blockSize) { return { { 0, blockSize }, { 2 * blockSize, 3 * blockSize } }; }
};

/** The module's audio effect taken through the calls a DAW makes before playing: the
    settings of a processor prepared for the scene (given as its saved state, as a project
    restores them), stereo in and out, 32-bit real time at the scene's rate and block, then
    active and processing. Torn down in the reverse order. */
class HostedVst3
{
public:
    HostedVst3 (const Vst3Module& module, double rate, int maximumBlock, const juce::MemoryBlock& state = {})
        : effect (module)
        , blockSize (maximumBlock)
        , memory ((size_t) (memoryInBlocks * maximumBlock), 0.0f)
    {
        error = effect.error;

        if (error.isEmpty())
            error = prepare (rate, maximumBlock, state);

        if (error.isEmpty())
            connectBuffers (rate, maximumBlock);
    }

    ~HostedVst3()
    {
        if (processing)
            effect.getProcessor().setProcessing (false);

        if (active)
            effect.getComponent().setActive (false);
    }

    /** One block of the whole buffer from input to output, as the transport moves on. */
    tresult process() { return process (blockSize); }

    /** One block of `numSamples` frames, whatever the count, as a host may give it, with the
        points in parameterChanges (which stay there until cleared). */
    tresult process (int numSamples)
    {
        data.numSamples = numSamples;
        const auto result = effect.getProcessor().process (data);
        context.projectTimeSamples += juce::jmax (0, numSamples);
        return result;
    }

    /** As a DAW restarts the audio engine: processing stopped, deactivated, set up again with
        the same rate and block, activated and processing. Empty, or what failed. */
    juce::String setUpAgain()
    {
        auto& processor = effect.getProcessor();
        auto& component = effect.getComponent();
        processor.setProcessing (false);
        component.setActive (false);
        processing = active = false;

        if (processor.setupProcessing (setup) != kResultOk)
            return "setupProcessing failed";

        active = component.setActive (true) == kResultOk;

        if (! active)
            return "setActive failed";

        processing = true;
        processor.setProcessing (true);
        return {};
    }

    /** Lays the host's buffers out in its memory as `layout` says; false, changing nothing,
        if a buffer would not fit there. */
    bool arrangeBuffers (const BufferLayout& layout)
    {
        const auto fits = [this] (int offset)
        { return offset >= 0 && (size_t) (offset + blockSize) <= memory.size(); };

        if (! std::all_of (layout.inputs.begin(), layout.inputs.end(), fits) || ! std::all_of (layout.outputs.begin(), layout.outputs.end(), fits))
            return false;

        for (size_t channel = 0; channel < 2; ++channel)
        {
            inputChannels[channel] = memory.data() + layout.inputs[channel];
            outputChannels[channel] = memory.data() + layout.outputs[channel];
        }

        input.setDataToReferTo (inputChannels.data(), 2, blockSize);
        output.setDataToReferTo (outputChannels.data(), 2, blockSize);
        return true;
    }

    /** Where the plug-in wrote the last block's channel, as the host arranged it. */
    const float* outputChannel (int channel) const { return outputChannels[(size_t) channel]; }

    /** All the memory the host's buffers lie in. */
    std::vector<float>& hostMemory() { return memory; }

    /** The host's memory holds this many blocks, enough for four buffers and their offsets. */
    static constexpr int memoryInBlocks = 5;

    /** The host's buffers as it lays them out (arrangeBuffers): the plug-in's input is read
        from `input`, its output written into `output`. */
    juce::AudioBuffer<float> input, output;

    /** What the host passes with each block as the parameters' changes: none, until a test
        or benchmark adds points. */
    ParameterChanges parameterChanges;

    juce::String error;

private:
    juce::String prepare (double rate, int maximumBlock, const juce::MemoryBlock& state)
    {
        if (! state.isEmpty() && effect.setState (state) != kResultOk)
            return "setState refused the state";

        if (effect.setBusArrangements ({ Vst::SpeakerArr::kStereo }, 1, { Vst::SpeakerArr::kStereo }, 1) != kResultTrue)
            return "stereo in and out refused";

        auto& component = effect.getComponent();
        component.activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component.activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        setup = { Vst::kRealtime, Vst::kSample32, maximumBlock, rate };

        if (effect.getProcessor().setupProcessing (setup) != kResultOk)
            return "setupProcessing failed";

        active = component.setActive (true) == kResultOk;

        if (! active)
            return "setActive failed";

        // JUCE's adapter answers kNotImplemented or kResultOk here; either lets a host play.
        processing = true;
        effect.getProcessor().setProcessing (true);
        return {};
    }

    void connectBuffers (double rate, int maximumBlock)
    {
        arrangeBuffers (BufferLayout::separate (maximumBlock));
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
        data.inputParameterChanges = &parameterChanges;
        data.outputParameterChanges = &parametersOut;
        data.processContext = &context;
    }

    Vst3Effect effect;
    const int blockSize;
    std::vector<float> memory;
    NoParameterChanges parametersOut;
    std::array<float*, 2> inputChannels {}, outputChannels {};
    Vst::AudioBusBuffers inputBus, outputBus;
    Vst::ProcessSetup setup {};
    Vst::ProcessContext context {};
    Vst::ProcessData data;
    bool active = false, processing = false;

    JUCE_DECLARE_NON_COPYABLE (HostedVst3)
};

/** The plug-in's parameters as a DAW learns them from its edit controller: each one's ID by
    its title, and the one flagged as the host's bypass. Read from an instance of their own,
    whose controller is made, connected to its component, read and let go again. */
class Vst3ParameterIds
{
public:
    explicit Vst3ParameterIds (const Vst3Module& module)
    {
        Vst3Effect effect (module);
        error = effect.error;

        if (error.isEmpty())
            error = read (module, effect.getComponent());
    }

    /** The ID of the parameter titled `title` that is not the host's bypass, or kNoParamId. */
    Vst::ParamID idOf (const juce::String& title) const
    {
        for (const auto& p : parameters)
            if (! p.isHostBypass && p.title == title)
                return p.id;

        return Vst::kNoParamId;
    }

    /** The ID of the host's bypass, or kNoParamId. */
    Vst::ParamID hostBypass() const
    {
        for (const auto& p : parameters)
            if (p.isHostBypass)
                return p.id;

        return Vst::kNoParamId;
    }

    juce::String error;

private:
    struct Parameter
    {
        juce::String title;
        Vst::ParamID id;
        bool isHostBypass;
    };

    juce::String read (const Vst3Module& module, Vst::IComponent& component)
    {
        auto* controller = module.createEditController (component);

        if (controller == nullptr)
            return "the module made no edit controller";

        HostApplication host;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        juce::String problem;

        if (controller->initialize (&host) != kResultOk)
            problem = "the edit controller's initialize failed";
        else if (component.queryInterface (Vst::IConnectionPoint::iid.toTUID(), reinterpret_cast<void**> (&componentPoint)) != kResultOk
                 || controller->queryInterface (Vst::IConnectionPoint::iid.toTUID(), reinterpret_cast<void**> (&controllerPoint)) != kResultOk)
            problem = "the component and its controller cannot be connected";
        else
            problem = readConnected (*controller, *componentPoint, *controllerPoint);

        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();

        controller->terminate();
        controller->release();
        return problem;
    }

    juce::String readConnected (Vst::IEditController& controller, Vst::IConnectionPoint& componentPoint, Vst::IConnectionPoint& controllerPoint)
    {
        componentPoint.connect (&controllerPoint);
        controllerPoint.connect (&componentPoint);

        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};

            if (controller.getParameterInfo (i, info) == kResultOk)
                parameters.push_back ({ juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))),
                                        info.id,
                                        (info.flags & Vst::ParameterInfo::kIsBypass) != 0 });
        }

        controllerPoint.disconnect (&componentPoint);
        componentPoint.disconnect (&controllerPoint);
        return parameters.empty() ? "the edit controller names no parameters" : "";
    }

    std::vector<Parameter> parameters;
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
