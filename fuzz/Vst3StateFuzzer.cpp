// Any bytes as the state a DAW hands back to the built VST3 when it restores a project, through
// its IComponent::setState: JUCE's adapter, which reads its own section at the end of the state,
// then the plug-in's own reader, hosted through the SDK's interfaces as in tests/vst3. The stream
// tells its size for inputs of even length and not for odd ones, so that both of the adapter's
// ways of reading a stream are fuzzed and each input takes one of them every time.
//
// Besides crashes, hangs and the sanitizers' reports, it checks what the adapter promises: a
// state refused changes nothing, and whatever a state leaves is saved and loads back to the
// same bytes.

#include "FuzzSupport.h"

#include <Vst3SdkHost.h>

namespace
{
using namespace ambrel::test;

/** The module, opened once for the whole run, and one instance of its effect, as a host keeps
    a plug-in. Never destroyed: at exit, static objects go in an order that would shut the
    module's JUCE down after its own singletons are gone. */
struct LoadedPlugin
{
    Vst3Module module { moduleFile() };
    Vst3Effect effect { module };
    juce::MemoryBlock fresh = effect.getState();
};

LoadedPlugin& loadedPlugin()
{
    static auto* plugin = new LoadedPlugin();
    return *plugin;
}
} // namespace

// The module is loaded before libFuzzer starts, so that it counts the module's coverage from
// the first input on.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    auto& plugin = loadedPlugin();
    AMBREL_FUZZ_CHECK (plugin.module.error.isEmpty() && plugin.effect.error.isEmpty() && ! plugin.fresh.isEmpty())
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& plugin = loadedPlugin();
    auto& effect = plugin.effect;
    const juce::MemoryBlock state (data, size);
    const auto stream = size % 2 == 0 ? StateStream::Size::told : StateStream::Size::untold;

    // Every input starts from the same state, so that a finding reproduces on its own.
    AMBREL_FUZZ_CHECK (effect.setState (plugin.fresh) == Steinberg::kResultTrue)
    const auto result = effect.setState (state, stream);

    const auto saved = effect.getState();
    AMBREL_FUZZ_CHECK (! saved.isEmpty())

    if (result != Steinberg::kResultTrue)
        AMBREL_FUZZ_CHECK (saved == plugin.fresh)

    // Most inputs leave the fresh state, whose own round trip the reset above makes each time.
    if (saved != plugin.fresh)
    {
        AMBREL_FUZZ_CHECK (effect.setState (saved, stream) == Steinberg::kResultTrue)
        AMBREL_FUZZ_CHECK (effect.getState() == saved)
    }

    return 0;
}
