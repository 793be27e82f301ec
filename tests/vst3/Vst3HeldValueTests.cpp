// What the built VST3 saves while its controller holds back a value the host set, through the SDK's interfaces in the orders a host may call them.
#include "Vst3SdkHost.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace
{
using namespace ambrel::test;

constexpr int blockSize = 64;

/** The host's side of the controller: counts the edits the plug-in reports, which a host
    records as the user's automation. */
class ComponentHandler final : public Uncounted<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return edit(); }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return edit(); }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return edit(); }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    int edits = 0;

private:
    tresult edit()
    {
        ++edits;
        return kResultOk;
    }
};

/** One point at the block's start for each parameter, as a host's automation or a change
    from its own panel arrives with a process call. */
class ChangesAtBlockStart final : public Uncounted<Vst::IParameterChanges>
{
public:
    explicit ChangesAtBlockStart (const std::map<Vst::ParamID, double>& values)
    {
        for (const auto& [id, value] : values)
            queues.push_back (std::make_unique<Point> (id, value));
    }

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return juce::isPositiveAndBelow (index, (int32) queues.size()) ? queues[(size_t) index].get() : nullptr; }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32& index) override
    {
        index = 0;
        return nullptr;
    }

private:
    class Point final : public Uncounted<Vst::IParamValueQueue>
    {
    public:
        Point (Vst::ParamID idToUse, double valueToUse)
            : id (idToUse)
            , value (valueToUse)
        {
        }

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return 1; }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
        {
            if (index != 0)
                return kResultFalse;

            sampleOffset = 0;
            pointValue = value;
            return kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    private:
        Vst::ParamID id;
        double value;
    };

    std::vector<std::unique_ptr<Point>> queues;
};

/** The module's audio effect, stereo and processing, with or without its controller
    connected as a DAW connects it (each side's connection point given to the other). */
class PlayedEffect
{
public:
    PlayedEffect (const Vst3Module& module, bool withController)
        : effect (module)
    {
        error = effect.error;

        if (error.isEmpty() && withController)
            error = connectController (module);

        if (error.isEmpty())
            error = startProcessing();
    }

    ~PlayedEffect()
    {
        if (processing)
            effect.getProcessor().setProcessing (false);

        if (active)
            effect.getComponent().setActive (false);

        if (controller != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            componentPoint->release();
            controllerPoint->release();
            controller->terminate();
            controller->release();
        }
    }

    /** One block of silence, the host's transport playing or stopped, with these changes. */
    tresult process (bool playing, const std::map<Vst::ParamID, double>& changes = {})
    {
        ChangesAtBlockStart in (changes), out ({});
        Vst::ProcessContext context {};
        context.state = playing ? Vst::ProcessContext::kPlaying : 0;
        context.sampleRate = 48000.0;

        std::vector<float> silence (4 * blockSize, 0.0f);
        std::array<float*, 2> inputs { silence.data(), silence.data() + blockSize }, outputs { silence.data() + 2 * blockSize, silence.data() + 3 * blockSize };
        Vst::AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = outputBus.numChannels = 2;
        inputBus.channelBuffers32 = inputs.data();
        outputBus.channelBuffers32 = outputs.data();

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &in;
        data.outputParameterChanges = &out;
        data.processContext = &context;
        return effect.getProcessor().process (data);
    }

    /** The controller's ID of the parameter of this title: the host's bypass switch, or the
        plug-in's own parameter; kNoParamId if there is none. */
    Vst::ParamID parameterID (const juce::String& title, bool hostsBypass = false)
    {
        for (int32 i = 0; controller != nullptr && i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};

            if (controller->getParameterInfo (i, info) == kResultOk && ((info.flags & Vst::ParameterInfo::kIsBypass) != 0) == hostsBypass
                && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
                return info.id;
        }

        return Vst::kNoParamId;
    }

    Vst3Effect effect;
    Vst::IEditController* controller = nullptr;
    ComponentHandler handler;
    juce::String error;

private:
    juce::String connectController (const Vst3Module& module)
    {
        controller = module.createEditController (effect.getComponent());

        if (controller == nullptr)
            return "no edit controller";

        if (controller->initialize (&host) != kResultOk || controller->setComponentHandler (&handler) != kResultOk)
            return "the controller did not start";

        if (effect.getComponent().queryInterface (Vst::IConnectionPoint::iid.toTUID(), reinterpret_cast<void**> (&componentPoint)) != kResultOk
            || controller->queryInterface (Vst::IConnectionPoint::iid.toTUID(), reinterpret_cast<void**> (&controllerPoint)) != kResultOk)
            return "no connection points";

        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        return {};
    }

    juce::String startProcessing()
    {
        if (effect.setBusArrangements ({ Vst::SpeakerArr::kStereo }, 1, { Vst::SpeakerArr::kStereo }, 1) != kResultTrue)
            return "stereo in and out refused";

        auto& component = effect.getComponent();
        component.activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component.activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };

        if (effect.getProcessor().setupProcessing (setup) != kResultOk)
            return "setupProcessing failed";

        active = component.setActive (true) == kResultOk;
        processing = active;
        effect.getProcessor().setProcessing (true);
        return active ? juce::String() : juce::String ("setActive failed");
    }

    HostApplication host;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool active = false, processing = false;
};

juce::MemoryBlock freshProject()
{
    juce::MemoryBlock block;
    EXPECT_TRUE (juce::File (AMBREL_TEST_DATA_DIR).getChildFile ("vst3").getChildFile ("fresh.vst3state").loadFileAsData (block));
    return block;
}

/** The XML text of the plug-in's own block at the start of a VST3 state, for messages. */
juce::String processorXml (const juce::MemoryBlock& state)
{
    const auto* text = static_cast<const char*> (state.getData());
    return state.getSize() > 8 ? juce::String::fromUTF8 (text + 8, (int) strnlen (text + 8, state.getSize() - 8)) : juce::String();
}

/** The parameters a case sets, by the titles the host sees; the host's bypass as "byps". */
using Values = std::map<juce::String, double>;

std::map<Vst::ParamID, double> byID (PlayedEffect& played, const Values& values)
{
    std::map<Vst::ParamID, double> result;

    for (const auto& [title, value] : values)
        result[title == "byps" ? played.parameterID ("Bypass", true) : played.parameterID (title)] = value;

    return result;
}

void setFromTheHost (PlayedEffect& played, const Values& values)
{
    for (const auto& [id, value] : byID (played, values))
        played.controller->setParamNormalized (id, value);
}

const Values heldValues { { "Gain", 0.8 }, { "HF Emphasis", 0.3 }, { "Mode", 1.0 }, { "byps", 1.0 } };

/** What the host does after its first process call, and the values a project saved then
    holds: the state must be the one an effect saves whose processor was given exactly them. */
struct HeldValueCase
{
    const char* name;
    bool playing; // what the host's first process call reported
    std::function<void (PlayedEffect&)> hostDoes;
    Values saved;
};

const HeldValueCase heldValueCases[] {
    { "SetWhileStopped", false, [] (auto& played)
      { setFromTheHost (played, heldValues); },
      heldValues },
    { "SetWhilePlaying", true, [] (auto& played)
      { setFromTheHost (played, heldValues); },
      heldValues },
    { "SetWhilePlayingThenGivenWithTheNextProcessCall", true, [] (auto& played)
      {
          setFromTheHost (played, heldValues);
          played.process (true, byID (played, heldValues));
      },
      heldValues },
    // Once a process call has come, the processor holds what the host gave it: what the
    // controller held back and the host did not send is not what plays, and is not saved.
    { "SetWhilePlayingThenAProcessCallWithoutThem", true, [] (auto& played)
      {
          setFromTheHost (played, heldValues);
          played.process (true);
      },
      {} },
    { "SetWhilePlayingThenAutomatedOtherwise", true, [] (auto& played)
      {
          setFromTheHost (played, heldValues);
          played.process (true, byID (played, { { "Gain", 0.2 }, { "byps", 0.0 } }));
      },
      { { "Gain", 0.2 } } },
    { "SetWhilePlayingThenSetAgainOnceStopped", true, [] (auto& played)
      {
          setFromTheHost (played, heldValues);
          played.process (false);
          setFromTheHost (played, { { "Gain", 0.55 } });
      },
      { { "Gain", 0.55 } } },
    { "SetWhilePlayingThenSetAgainWhilePlaying", true, [] (auto& played)
      {
          setFromTheHost (played, heldValues);
          played.process (true, byID (played, heldValues));
          setFromTheHost (played, { { "Gain", 0.55 }, { "byps", 0.0 } });
      },
      { { "Gain", 0.55 }, { "HF Emphasis", 0.3 }, { "Mode", 1.0 } } },
    // A state loaded replaces what was held, whether or not the host tells the controller.
    { "SetWhilePlayingThenAProjectLoaded", true, [] (auto& played)
      {
          setFromTheHost (played, heldValues);
          played.effect.setState (freshProject());
      },
      {} },
    { "SetWhilePlayingThenAProjectLoadedAndGivenToTheController", true, [] (auto& played)
      {
          setFromTheHost (played, heldValues);
          played.effect.setState (freshProject());
          const auto project = freshProject();
          StateStream stream (project, StateStream::Size::told);
          played.controller->setComponentState (&stream);
      },
      {} },
};

void PrintTo (const HeldValueCase& c, std::ostream* os) { *os << c.name; }

class Vst3SavedWhileTheControllerHoldsValues : public ::testing::TestWithParam<HeldValueCase>
{
protected:
    static void SetUpTestSuite() { module = std::make_unique<Vst3Module> (moduleFile()); }
    static void TearDownTestSuite() { module.reset(); }

    static std::unique_ptr<Vst3Module> module;
};

std::unique_ptr<Vst3Module> Vst3SavedWhileTheControllerHoldsValues::module;

TEST_P (Vst3SavedWhileTheControllerHoldsValues, SavesWhatTheProcessorWillHoldAndTellsTheHostNothing)
{
    const auto& c = GetParam();
    ASSERT_TRUE (module->error.isEmpty()) << module->error;

    PlayedEffect played (*module, true);
    ASSERT_TRUE (played.error.isEmpty()) << played.error;
    ASSERT_EQ (played.process (c.playing), kResultTrue);

    c.hostDoes (played);
    const auto saved = played.effect.getState();
    EXPECT_EQ (played.effect.getState(), saved) << "saving changed what is saved";
    EXPECT_EQ (played.handler.edits, 0) << "the plug-in reported edits to the host";

    // The processor of another instance, given exactly these values by a process call.
    PlayedEffect reference (*module, true);
    ASSERT_TRUE (reference.error.isEmpty()) << reference.error;
    ASSERT_EQ (reference.process (false, byID (reference, c.saved)), kResultTrue);
    EXPECT_EQ (saved, reference.effect.getState()) << processorXml (saved) << "\n"
                                                   << processorXml (reference.effect.getState());
}

INSTANTIATE_TEST_SUITE_P (Vst3State, Vst3SavedWhileTheControllerHoldsValues, ::testing::ValuesIn (heldValueCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });
} // namespace
