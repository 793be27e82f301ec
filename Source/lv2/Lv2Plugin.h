// One LV2 instance of the plug-in: its ports, the host's lifecycle calls, the audio run and the saved state.
#pragma once

#include "../PluginProcessor.h"
#include "Lv2Ports.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace ambrel::lv2
{
/** Translates an LV2 host's calls into the processor's own: it holds no sound of its own.

    Parameter ports. At each run, a parameter port whose value differs from the one seen last
    sets its parameter (through the parameter's normal path, so the editor follows) before
    the block is processed. A port still holding the value seen last is left alone, so the
    parameter keeps whatever the editor or a restored state gave it since.

    Saving. A port the host has written since the last run is saved as the next run will apply
    it, with the parameter left for that run: a host may save before it runs the plug-in again.

    Precedence between ports and state. Restoring a state applies its values at once and
    takes the ports' values at that moment as seen, so from then on a port applies again only
    when the host changes it. A session that carries both (the host's port values and the
    plug-in's state, saved together and so alike) comes back the same whichever the host
    restores first; a state saved before the parameters were ports (its ports at their
    defaults) keeps its values; a preset made of port values, applied after, wins.

    Activation. A host may call activate and deactivate from another thread while a run is
    under way (Ardour does, around a bounce). Activate therefore only asks for a reset, and
    the next run makes it, on the audio thread, before it processes: no run can undo it.

    Blocks. The processor is prepared once, for the host's maximum block or, when the host
    gives none, for defaultMaximumBlock; a longer run is processed in pieces of that size.
    Nothing in run allocates or waits. */
class Plugin
{
public:
    static constexpr int defaultMaximumBlock = 4096;

    /** Without the host's URID map (a host that offers no features at all) the plug-in runs,
        but can neither save nor restore its state nor write its event port. */
    Plugin (std::unique_ptr<TallowAudioProcessor> processor, double sampleRate, int maximumBlock, const LV2_URID_Map* map);
    ~Plugin();

    void connect (uint32_t port, void* data) noexcept;
    void activate() noexcept;
    void deactivate() noexcept;
    void run (uint32_t numSamples) noexcept;

    /** Saves the state for the host. The LV2 state interface lets a host call it while a run
        is under way: it only reads the ports and the parameters, and changes neither. */
    LV2_State_Status store (LV2_State_Store_Function, LV2_State_Handle);

    /** Restores the saved state the host holds. Success means the state was applied, or that
        the host holds none (a preset of port values alone); a text or block that is refused
        leaves every setting as it was and gives an error. */
    LV2_State_Status retrieve (LV2_State_Retrieve_Function, LV2_State_Handle);

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

    /** The parameter behind a parameter port (0 to 5). */
    juce::RangedAudioParameter& parameterOfPort (int portNumber) const noexcept { return *parameters[(size_t) portNumber]; }

    /** Applies a parameter port's value from the host, as run does for a port that changed;
        the editor calls it for the values the host sends it. Returns false when the value
        was the one seen last, or not a number, and so changed nothing. */
    bool applyPortValue (int portNumber, float portValue) noexcept;

    /** The value of a parameter port that the plug-in last took from the host. */
    float lastPortValue (int portNumber) const noexcept { return seenPortValues[(size_t) portNumber].load (std::memory_order_acquire); }

    /** The key under which the state block is saved: JUCE's own, so that sessions saved
        before the parameters were ports load as they were. */
    static juce::String stateKey();

private:
    /** Whether a parameter port's value is one a run applies: a number, other than the one
        taken last. The save asks the same, so that it holds what the next run will apply. */
    bool isNewPortValue (int portNumber, float portValue) const noexcept;

    /** The value a parameter port's number gives its parameter: nothing when it is not a
        number, or stands for the parameter's value already. */
    std::optional<float> parameterValueFor (int portNumber, float portValue) const noexcept;

    /** What the next run will give the parameters from ports the host has written since the last. */
    state::PendingValues portValuesNotRunYet() const noexcept;

    void applyChangedPorts() noexcept;
    void takeConnectedPortsAsSeen() noexcept;
    void processPiece (uint32_t offset, int length) noexcept;
    bool canLevelInOutputs (uint32_t offset, int length) const noexcept;
    void levelPiece (juce::AudioBuffer<float>& piece) noexcept;
    void writeEmptyEventSequence() noexcept;

    std::unique_ptr<TallowAudioProcessor> processor;
    std::array<juce::RangedAudioParameter*, numParameterPorts> parameters {};
    std::array<std::atomic<float>, numParameterPorts> seenPortValues {};
    // Atomic: a host may connect a port (an audio-class call) while it saves the state.
    std::array<std::atomic<const float*>, numParameterPorts> parameterPortData {};

    std::array<const float*, numAudioChannels> audioIn {};
    std::array<float*, numAudioChannels> audioOut {};
    LV2_Atom_Sequence* eventsOut = nullptr;
    float* latency = nullptr;
    const float* freeWheeling = nullptr;
    const float* enabled = nullptr;

    int maximumBlock;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer noMidi;
    std::atomic<bool> resetRequested { false };

    LV2_URID stateKeyUrid, stringUrid, sequenceUrid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin)
};

} // namespace ambrel::lv2
