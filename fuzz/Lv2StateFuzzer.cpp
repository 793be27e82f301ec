// Any bytes as the text an LV2 host hands back for the plug-in's saved state, through the LV2
// adapter's retrieve, then saved and restored again.
//
// Besides crashes, hangs and the sanitizers' reports, it checks what the adapter promises:
// a text it refuses changes nothing, every parameter stays a finite number in its range, and
// what it saves after any retrieve comes back as the same settings.

#include "FuzzSupport.h"

#include <lv2/Lv2Plugin.h>
#include <lv2/atom/atom.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
/** The host's side: a URID map, and one stored value under the plug-in's state key. */
struct HostState
{
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<HostState*> (handle)->ids;
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }

    static const void* retrieve (LV2_State_Handle handle, uint32_t, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& self = *static_cast<HostState*> (handle);
        *size = self.value.size();
        *type = self.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return self.value.data();
    }

    static LV2_State_Status store (LV2_State_Handle handle, uint32_t, const void* data, size_t size, uint32_t type, uint32_t)
    {
        auto& self = *static_cast<HostState*> (handle);
        const auto* bytes = static_cast<const char*> (data);
        self.value.assign (bytes, bytes + size);
        self.type = type;
        return LV2_STATE_SUCCESS;
    }

    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map mapFeature { this, map };
    std::vector<char> value;
    uint32_t type = 0;
};

std::vector<float> parameterValues (ambrel::lv2::Plugin& plugin)
{
    std::vector<float> values;

    for (auto* parameter : plugin.getProcessor().getParameters())
    {
        const auto value = parameter->getValue();
        AMBREL_FUZZ_CHECK (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
        values.push_back (value);
    }

    return values;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& host = *new HostState();
    static auto& plugin = [&]() -> ambrel::lv2::Plugin&
    {
        ambrel::fuzz::processor(); // JUCE's message manager, made once
        return *new ambrel::lv2::Plugin (std::make_unique<ambrel::TallowAudioProcessor>(), 48000.0, 512, &host.mapFeature);
    }();

    const auto before = parameterValues (plugin);

    host.value.assign (data, data + size);
    host.type = host.map (&host, LV2_ATOM__String);
    const auto status = plugin.retrieve (HostState::retrieve, &host);

    const auto after = parameterValues (plugin);

    if (status != LV2_STATE_SUCCESS)
        AMBREL_FUZZ_CHECK (after == before)

    // What is saved now must restore to these very settings.
    AMBREL_FUZZ_CHECK (plugin.store (HostState::store, &host) == LV2_STATE_SUCCESS)
    AMBREL_FUZZ_CHECK (plugin.retrieve (HostState::retrieve, &host) == LV2_STATE_SUCCESS)
    AMBREL_FUZZ_CHECK (parameterValues (plugin) == after)
    return 0;
}
