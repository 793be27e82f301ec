#include "Lv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace lv2host
{
namespace
{
    // Room for every parameter's patch:Set several times over; JUCE asks for 8.7 kB.
    constexpr size_t sequenceCapacityBytes = 16384;

    // Where Debian's lv2-dev puts the LV2 core specification, which lilv needs to know the
    // plug-in classes.
    constexpr const char* coreSpecificationBundles[] { "/usr/lib/lv2/core.lv2/", "/usr/local/lib/lv2/core.lv2/" };

    std::string withTrailingSlash (std::string path)
    {
        if (path.empty() || path.back() != '/')
            path += '/';

        return path;
    }

    bool hasManifest (const std::string& bundle)
    {
        if (auto* file = std::fopen ((bundle + "manifest.ttl").c_str(), "rb"))
        {
            std::fclose (file);
            return true;
        }

        return false;
    }
} // namespace

std::string bundlePath()
{
    if (const char* fromEnvironment = std::getenv ("AMBREL_LV2_BUNDLE"); fromEnvironment != nullptr && *fromEnvironment != 0)
        return withTrailingSlash (fromEnvironment);

    return withTrailingSlash (AMBREL_LV2_BUNDLE_DIR);
}

std::string parameterUri (const std::string& parameterID)
{
    return std::string (pluginUri) + ":" + parameterID;
}

//==============================================================================
UridMap::UridMap()
{
    mapData.handle = this;
    mapData.map = [] (LV2_URID_Map_Handle handle, const char* uri)
    { return static_cast<UridMap*> (handle)->map (uri); };

    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    { return static_cast<UridMap*> (handle)->unmap (urid); };
}

LV2_URID UridMap::map (const std::string& uri)
{
    if (const auto it = ids.find (uri); it != ids.end())
        return it->second;

    uris.push_back (std::make_unique<std::string> (uri));
    const auto id = (LV2_URID) uris.size(); // 0 is reserved for "no URID"
    ids.emplace (uri, id);
    return id;
}

const char* UridMap::unmap (LV2_URID id) const
{
    return id >= 1 && id <= uris.size() ? uris[id - 1]->c_str() : nullptr;
}

//==============================================================================
World::World()
{
    world = lilv_world_new();

    for (const auto* core : coreSpecificationBundles)
    {
        if (hasManifest (core))
        {
            lilv_world_load_bundle (world, uri (std::string ("file://") + core));
            break;
        }
    }

    lilv_world_load_specifications (world);
    lilv_world_load_plugin_classes (world);

    auto* bundle = lilv_new_file_uri (world, nullptr, bundlePath().c_str());
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);

    ambrel = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (pluginUri));

    // lilv reads a plug-in's own Turtle only when the plug-in is first asked about; the
    // tests also query the world directly.
    if (ambrel != nullptr)
        lilv_plugin_verify (ambrel);
}

World::~World()
{
    for (auto* node : nodes)
        lilv_node_free (node);

    lilv_world_free (world);
}

const LilvNode* World::uri (const std::string& text)
{
    nodes.push_back (lilv_new_uri (world, text.c_str()));
    return nodes.back();
}

//==============================================================================
Instance::Instance (World& w, UridMap& u, double sampleRate, int maxBlock)
    : world (w)
    , urids (u)
    , maxBlockSize (maxBlock)
    , maxBlockOption (maxBlock)
{
    inLeft.resize ((size_t) maxBlockSize);
    inRight.resize ((size_t) maxBlockSize);
    outLeft.resize ((size_t) maxBlockSize);
    outRight.resize ((size_t) maxBlockSize);
    sequenceIn.resize (sequenceCapacityBytes / sizeof (uint64_t));
    sequenceOut.resize (sequenceCapacityBytes / sizeof (uint64_t));

    lv2_atom_forge_init (&forge, urids.mapFeatureData());

    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlockOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    mapFeature = { LV2_URID__map, urids.mapFeatureData() };
    unmapFeature = { LV2_URID__unmap, urids.unmapFeatureData() };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    if (world.plugin() == nullptr)
        return;

    instance = lilv_plugin_instantiate (world.plugin(), sampleRate, features.data());

    if (instance == nullptr)
        return;

    lilv_instance_connect_port (instance, portIndex ("audio_in_1"), inLeft.data());
    lilv_instance_connect_port (instance, portIndex ("audio_in_2"), inRight.data());
    lilv_instance_connect_port (instance, portIndex ("audio_out_1"), outLeft.data());
    lilv_instance_connect_port (instance, portIndex ("audio_out_2"), outRight.data());
    lilv_instance_connect_port (instance, portIndex ("in"), sequenceIn.data());
    lilv_instance_connect_port (instance, portIndex ("out"), sequenceOut.data());
    lilv_instance_connect_port (instance, portIndex ("latency"), &latency);
    lilv_instance_connect_port (instance, portIndex ("freeWheeling"), &freeWheeling);
    lilv_instance_connect_port (instance, portIndex ("enabled"), &enabled);
}

Instance::~Instance()
{
    if (instance != nullptr)
        lilv_instance_free (instance);
}

uint32_t Instance::portIndex (const char* symbol) const
{
    auto* symbolNode = lilv_new_string (world.get(), symbol);
    const auto* port = lilv_plugin_get_port_by_symbol (world.plugin(), symbolNode);
    lilv_node_free (symbolNode);

    // An unknown symbol is connected nowhere: the plug-in is told of no such port.
    return port != nullptr ? lilv_port_get_index (world.plugin(), port) : UINT32_MAX;
}

void Instance::activate() { lilv_instance_activate (instance); }
void Instance::deactivate() { lilv_instance_deactivate (instance); }

void Instance::setParameter (const std::string& parameterID, float value)
{
    uint8_t buffer[256];
    lv2_atom_forge_set_buffer (&forge, buffer, sizeof (buffer));

    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object (&forge, &frame, 0, urids.map (LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, urids.map (parameterUri (parameterID)));
    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
    lv2_atom_forge_float (&forge, value);
    lv2_atom_forge_pop (&forge, &frame);

    const auto* atom = reinterpret_cast<const LV2_Atom*> (buffer);
    pendingMessages.insert (pendingMessages.end(), buffer, buffer + lv2_atom_total_size (atom));
}

void Instance::requestValues()
{
    uint8_t buffer[64];
    lv2_atom_forge_set_buffer (&forge, buffer, sizeof (buffer));

    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object (&forge, &frame, 0, urids.map (LV2_PATCH__Get));
    lv2_atom_forge_pop (&forge, &frame);

    const auto* atom = reinterpret_cast<const LV2_Atom*> (buffer);
    pendingMessages.insert (pendingMessages.end(), buffer, buffer + lv2_atom_total_size (atom));
}

std::vector<std::vector<float>> Instance::process (const std::vector<std::vector<float>>& input)
{
    const auto length = input.at (0).size();
    std::vector<std::vector<float>> output (2, std::vector<float> (length));

    for (size_t start = 0; start < length; start += (size_t) maxBlockSize)
    {
        const auto block = (int) std::min ((size_t) maxBlockSize, length - start);
        runBlock (input[0].data() + start, input[1].data() + start, output[0].data() + start, output[1].data() + start, block);
    }

    return output;
}

void Instance::runBlock (const float* left, const float* right, float* resultLeft, float* resultRight, int length)
{
    std::copy (left, left + length, inLeft.begin());
    std::copy (right, right + length, inRight.begin());

    // The input sequence: every queued message at the block's first frame.
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (sequenceIn.data());
    in->atom.type = urids.map (LV2_ATOM__Sequence);
    in->atom.size = sizeof (LV2_Atom_Sequence_Body);
    in->body.unit = 0;
    in->body.pad = 0;

    for (size_t offset = 0; offset < pendingMessages.size();)
    {
        const auto* message = reinterpret_cast<const LV2_Atom*> (pendingMessages.data() + offset);
        alignas (8) uint8_t event[512];
        auto* ev = reinterpret_cast<LV2_Atom_Event*> (event);
        ev->time.frames = 0;
        std::memcpy (&ev->body, message, lv2_atom_total_size (message));
        lv2_atom_sequence_append_event (in, sequenceCapacityBytes - sizeof (LV2_Atom), ev);
        offset += lv2_atom_total_size (message);
    }

    pendingMessages.clear();

    // The output sequence: its capacity, as a chunk the plug-in writes its sequence into.
    auto* out = reinterpret_cast<LV2_Atom*> (sequenceOut.data());
    out->type = urids.map (LV2_ATOM__Chunk);
    out->size = (uint32_t) (sequenceCapacityBytes - sizeof (LV2_Atom));

    lilv_instance_run (instance, (uint32_t) length);

    std::copy (outLeft.begin(), outLeft.begin() + length, resultLeft);
    std::copy (outRight.begin(), outRight.begin() + length, resultRight);
    readOutputSequence();
}

void Instance::readOutputSequence()
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (sequenceOut.data());

    if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
        return;

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != urids.map (LV2_ATOM__Object) && event->body.type != urids.map (LV2_ATOM__Blank))
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != urids.map (LV2_PATCH__Set))
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);

        if (property == nullptr || value == nullptr || property->type != urids.map (LV2_ATOM__URID) || value->type != urids.map (LV2_ATOM__Float))
        {
            announcements.push_back ({ "(malformed patch:Set)", 0.0f });
            continue;
        }

        const auto* name = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
        announcements.push_back ({ name != nullptr ? name : "(unmapped)", reinterpret_cast<const LV2_Atom_Float*> (value)->body });
    }
}

std::vector<Announcement> Instance::takeAnnouncements()
{
    return std::exchange (announcements, {});
}

LilvState* Instance::saveState()
{
    return lilv_state_new_from_instance (world.plugin(), instance, urids.mapFeatureData(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}

void Instance::restoreState (const LilvState* state)
{
    lilv_state_restore (state, instance, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}
} // namespace lv2host
