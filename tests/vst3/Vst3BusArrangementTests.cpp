// The bus arrangements the built VST3 takes from a host through the SDK's interfaces: matching mono or stereo, one bus each way, and nothing else.
#include "Vst3SdkHost.h"

#include <gtest/gtest.h>

namespace
{
using namespace ambrel::test;
namespace SpeakerArr = Steinberg::Vst::SpeakerArr;
using Steinberg::Vst::SpeakerArrangement;

struct Request
{
    const char* what;
    std::vector<SpeakerArrangement> inputs;
    Steinberg::int32 numInputs;
    std::vector<SpeakerArrangement> outputs;
    Steinberg::int32 numOutputs;
};

const Request accepted[] = {
    { "mono to mono", { SpeakerArr::kMono }, 1, { SpeakerArr::kMono }, 1 },
    { "stereo to stereo", { SpeakerArr::kStereo }, 1, { SpeakerArr::kStereo }, 1 },
};

constexpr SpeakerArrangement everySpeaker = ~(SpeakerArrangement) 0;
constexpr SpeakerArrangement topSpeakerBit = (SpeakerArrangement) 1 << 63;

const Request refused[] = {
    { "two input buses", { SpeakerArr::kMono, SpeakerArr::kMono }, 2, { SpeakerArr::kMono }, 1 },
    { "three output buses", { SpeakerArr::kStereo }, 1, { SpeakerArr::kStereo, SpeakerArr::kStereo, SpeakerArr::kStereo }, 3 },
    { "a negative count of input buses", { SpeakerArr::kStereo }, -1, { SpeakerArr::kStereo }, 1 },
    { "mono to stereo", { SpeakerArr::kMono }, 1, { SpeakerArr::kStereo }, 1 },
    { "stereo to mono", { SpeakerArr::kStereo }, 1, { SpeakerArr::kMono }, 1 },
    { "5.1 to 5.1", { SpeakerArr::k51 }, 1, { SpeakerArr::k51 }, 1 },
    { "no speakers either way", { SpeakerArr::kEmpty }, 1, { SpeakerArr::kEmpty }, 1 },
    { "every speaker bit either way", { everySpeaker }, 1, { everySpeaker }, 1 },
    { "every speaker bit in, stereo out", { everySpeaker }, 1, { SpeakerArr::kStereo }, 1 },
    { "the top speaker bit alone either way", { topSpeakerBit }, 1, { topSpeakerBit }, 1 },
    { "stereo with the top speaker bit either way", { SpeakerArr::kStereo | topSpeakerBit }, 1, { SpeakerArr::kStereo | topSpeakerBit }, 1 },
};

Steinberg::tresult request (Vst3Effect& effect, const Request& r)
{
    return effect.setBusArrangements (r.inputs, r.numInputs, r.outputs, r.numOutputs);
}

void expectInForce (Vst3Effect& effect, const Request& r)
{
    EXPECT_EQ (effect.getBusArrangement (Steinberg::Vst::kInput), r.inputs.front()) << "input, " << r.what << " expected";
    EXPECT_EQ (effect.getBusArrangement (Steinberg::Vst::kOutput), r.outputs.front()) << "output, " << r.what << " expected";
}
} // namespace

// Each arrangement is asked for after each one the plug-in takes, as a host trying layouts
// does: one it takes is answered kResultTrue and is in force; one it refuses is answered
// kResultFalse and leaves the one before in force.
TEST (Vst3BusArrangement, TakesMatchingMonoOrStereoAndRefusesEveryOtherLeavingTheLayoutInForce)
{
    const Vst3Module module (moduleFile());
    ASSERT_TRUE (module.error.isEmpty()) << module.error;

    Vst3Effect effect (module);
    ASSERT_TRUE (effect.error.isEmpty()) << effect.error;

    for (const auto& before : accepted)
    {
        for (const auto& next : accepted)
        {
            SCOPED_TRACE (juce::String (next.what) + " after " + before.what);
            ASSERT_EQ (request (effect, before), Steinberg::kResultTrue);
            EXPECT_EQ (request (effect, next), Steinberg::kResultTrue);
            expectInForce (effect, next);
        }

        for (const auto& next : refused)
        {
            SCOPED_TRACE (juce::String (next.what) + " after " + before.what);
            ASSERT_EQ (request (effect, before), Steinberg::kResultTrue);
            EXPECT_EQ (request (effect, next), Steinberg::kResultFalse);
            expectInForce (effect, before);
        }
    }
}
