// A host for the LV2 adapter with no LV2 library between: the ports as buffers of its own, a URID map and state callbacks.
#pragma once

#include "PluginProcessor.h"
#include "lv2/Lv2Plugin.h"

#include <map>
#include <string>

namespace ambrel::test
{
/** Drives one ambrel::lv2::Plugin as an LV2 host would, every port connected. */
class Lv2AdapterHost
{
public:
    // The audio buffers start at 512 samples whatever maximumBlock says; run() resizes them to the
    // block it is given. With withUridMap false the plug-in gets a null map, although this object
    // still fills in its own.
    explicit Lv2AdapterHost (int maximumBlock = 512, double sampleRate = 48000.0, bool withUridMap = true)
    {
        // The map's handle and the connected ports point into this object, so a host must stay at
        // its address: a move would leave the plug-in with pointers to the old one.
        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle handle, const char* uri)
        {
            // IDs count up from 1 in order of first request, as size() is read before the
            // insertion: the first URI gets 1, the second 2. emplace leaves a known URI alone, so
            // asking again returns the same ID. LV2 reserves 0, which is not given out.
            auto& ids = static_cast<Lv2AdapterHost*> (handle)->urids;
            return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
        };

        plugin = std::make_unique<ambrel::lv2::Plugin> (std::make_unique<TallowAudioProcessor>(), sampleRate, maximumBlock, withUridMap ? &map : nullptr);

        // Each port at the default the plug-in's description gives, as a host starts it.
        for (size_t i = 0; i < controls.size(); ++i)
            controls[i] = (float) ambrel::lv2::parameterPorts()[i].portText (plugin->parameterOfPort ((int) i).getDefaultValue()).getDoubleValue();

        namespace Index = ambrel::lv2::PortIndex;

        // Ports below firstParameter index the audio buffers directly; those from there up to
        // eventsIn index the control values, less firstParameter. Later ports get no memory in
        // this loop.
        for (uint32_t port = 0; port < Index::count; ++port)
        {
            if (port < Index::firstParameter)
                plugin->connect (port, audio[port].data());
            else if (port < Index::eventsIn)
                plugin->connect (port, &controls[port - Index::firstParameter]);
        }

        plugin->connect (Index::latency, &latency);
        plugin->connect (Index::enabled, &enabled);
        plugin->activate();
    }

    // The reference is the port's own memory, so an assignment reaches the parameter only when the
    // plug-in next runs.
    float& control (const juce::String& symbol) { return controls[(size_t) ambrel::lv2::parameterPortFor (symbol)]; }

    TallowAudioProcessor& processor() { return static_cast<TallowAudioProcessor&> (plugin->getProcessor()); }

    /** Runs numSamples frames of the given stereo signal (the input ports are sized for it). */
    void run (int numSamples, float level = 0.5f)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            audio[(size_t) channel].resize ((size_t) numSamples);
            audio[(size_t) channel + 2].resize ((size_t) numSamples);

            // The right channel is one radian ahead of the left, so swapped channels do not
            // compare equal.
            for (int i = 0; i < numSamples; ++i)
                audio[(size_t) channel][(size_t) i] = level * std::sin ((float) i * 0.05f + (float) channel);

            // resize() may have moved the samples, so the ports are connected again before the
            // run.
            plugin->connect ((uint32_t) channel, audio[(size_t) channel].data());
            plugin->connect ((uint32_t) channel + 2, audio[(size_t) channel + 2].data());
        }

        plugin->run ((uint32_t) numSamples);
    }

    const std::vector<float>& input (int channel) const { return audio[(size_t) channel]; }
    const std::vector<float>& output (int channel) const { return audio[(size_t) channel + 2]; }

    /** The plug-in's state as a host keeps it: key URI to stored text. */
    std::map<std::string, std::string> saveState()
    {
        std::map<std::string, std::string> saved;
        current = &saved;
        plugin->store ([] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
                       {
                           // The callback is a plain function pointer and can capture nothing, so
                           // it finds its map through handle and current. Keys are kept as URIs
                           // because an ID depends on the order of requests and may differ in the
                           // host that restores the state.
                           auto& self = *static_cast<Lv2AdapterHost*> (handle);
                           (*self.current)[self.uriOf (key)] = std::string (static_cast<const char*> (value), size);
                           return LV2_STATE_SUCCESS; },
                       this);
        current = nullptr;
        return saved;
    }

    LV2_State_Status restoreState (std::map<std::string, std::string> saved)
    {
        // The map is this call's own copy and outlives retrieve(), so the data pointers handed to
        // the plug-in stay valid while it reads them.
        current = &saved;
        const auto status = plugin->retrieve ([] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
                                              {
                                                  auto& self = *static_cast<Lv2AdapterHost*> (handle);
                                                  const auto it = self.current->find (self.uriOf (key));

                                                  if (it == self.current->end())
                                                      return nullptr;

                                                  *size = it->second.size();
                                                  *type = self.map.map (self.map.handle, LV2_ATOM__String);
                                                  *flags = LV2_STATE_IS_POD;
                                                  return it->second.data(); },
                                              this);
        current = nullptr;
        return status;
    }

    std::unique_ptr<ambrel::lv2::Plugin> plugin;
    // Latency starts at -1, so a test that finds 0 knows the plug-in wrote it.
    float latency = -1.0f, enabled = 1.0f;

private:
    std::string uriOf (LV2_URID id) const
    {
        for (const auto& [uri, urid] : urids)
            if (urid == id)
                return uri;

        return {};
    }

    LV2_URID_Map map;
    std::map<std::string, LV2_URID> urids;
    std::array<std::vector<float>, 4> audio { std::vector<float> (512), std::vector<float> (512), std::vector<float> (512), std::vector<float> (512) };
    std::array<float, ambrel::lv2::numParameterPorts> controls {};
    // Set only while saveState() or restoreState() runs; it points to a map local to that call, so
    // it is cleared before the return.
    std::map<std::string, std::string>* current = nullptr;
};
} // namespace ambrel::test
