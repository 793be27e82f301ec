// A small LV2 host on lilv: the world, the URID map, and one instance with every port connected.
#include "Lv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ambrel::test
{
namespace
{
    // The event ports' capacity; the plug-in writes an empty sequence.
    constexpr size_t sequenceCapacityBytes = 4096;

    // Where Debian's lv2-dev puts the LV2 core vocabulary, which lilv needs to know the
    // plug-in classes.
    constexpr const char* coreSpecificationBundles[] { "/usr/lib/lv2/core.lv2/", "/usr/local/lib/lv2/core.lv2/" };

    // Bundles are directories, and the slash lets a file name or relative URI be appended
    // directly: "x.lv2" becomes "x.lv2/", and a path that already ends in a slash is unchanged.
    std::string withTrailingSlash (std::string path)
    {
        if (path.empty() || path.back() != '/')
            path += '/';

        return path;
    }

    // The bundle path must end in a slash, because the file name is joined straight onto it.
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
    // A variable that is set but empty counts as unset, so the directory compiled in is used.
    if (const char* fromEnvironment = std::getenv ("AMBREL_LV2_BUNDLE"); fromEnvironment != nullptr && *fromEnvironment != 0)
        return withTrailingSlash (fromEnvironment);

    return withTrailingSlash (AMBREL_LV2_BUNDLE_DIR);
}

//==============================================================================
UridMap::UridMap()
{
    // Both C structs carry this object's address, so a UridMap must stay where it was built for as
    // long as a plug-in can call back. The lambdas capture nothing, which is what lets them
    // convert to plain function pointers.
    mapData.handle = this;
    mapData.map = [] (LV2_URID_Map_Handle handle, const char* uri)
    { return static_cast<UridMap*> (handle)->map (uri); };

    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    { return static_cast<UridMap*> (handle)->unmap (urid); };
}

// The same URI gives the same number for the life of the map. New ones are numbered from 1 in
// order of first use.
LV2_URID UridMap::map (const std::string& uri)
{
    if (const auto it = ids.find (uri); it != ids.end())
        return it->second;

    // Each string has its own allocation, so the pointers handed out by unmap stay valid when the
    // vector grows.
    uris.push_back (std::make_unique<std::string> (uri));
    const auto id = (LV2_URID) uris.size(); // 0 is reserved for "no URID"
    ids.emplace (uri, id);
    return id;
}

const char* UridMap::unmap (LV2_URID id) const
{
    // Numbers start at 1 and the vector at 0, so URID 3 is found at uris[2]. The check turns 0 and
    // numbers not yet given out into nullptr instead of reading outside the vector.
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
            // One copy of the vocabulary is enough, so the search stops at the first directory
            // that has a manifest.
            break;
        }
    }

    // The order matters: the core bundle must be loaded before its specification data can be read,
    // and the plug-in classes are taken from that data.
    lilv_world_load_specifications (world);
    lilv_world_load_plugin_classes (world);

    auto* bundle = lilv_new_file_uri (world, nullptr, bundlePath().c_str());
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);

    // The plug-in belongs to the lilv world and is not freed here. It is nullptr when the bundle
    // does not hold it, which users of World check for.
    ambrel = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (pluginUri));

    // lilv reads a plug-in's own Turtle only when the plug-in is first asked about; the
    // tests also query the world directly.
    if (ambrel != nullptr)
        lilv_plugin_verify (ambrel);
}

World::~World()
{
    // The nodes were made from this world, so they go before it does.
    for (auto* node : nodes)
        lilv_node_free (node);

    lilv_world_free (world);
}

const LilvNode* World::uri (const std::string& text)
{
    // The node is kept until the World ends, so the result can be passed straight into a lilv
    // call. Repeated calls with the same text each add another node.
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
    // The buffers get their full size here, before any port is connected. Resizing one later could
    // move it and leave the plug-in with an old address.
    inLeft.resize ((size_t) maxBlockSize);
    inRight.resize ((size_t) maxBlockSize);
    outLeft.resize ((size_t) maxBlockSize);
    outRight.resize ((size_t) maxBlockSize);
    // Atoms must be aligned to 8 bytes, which 64-bit elements ensure: 4096 bytes make 512
    // elements.
    sequenceIn.resize (sequenceCapacityBytes / sizeof (uint64_t));
    sequenceOut.resize (sequenceCapacityBytes / sizeof (uint64_t));

    // The option points at a member, so the value outlives this constructor. The zeroed entry
    // marks the end of the array, which has no separate length.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlockOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    mapFeature = { LV2_URID__map, urids.mapFeatureData() };
    unmapFeature = { LV2_URID__unmap, urids.unmapFeatureData() };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The features are members, not locals, because saving and restoring state pass the same
    // null-terminated list again.
    features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    // Leaving early keeps instance null, which the destructor allows for.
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

    for (const auto* symbol : parameterSymbols)
    {
        auto* symbolNode = lilv_new_string (world.get(), symbol);
        const auto* lilvPort = lilv_plugin_get_port_by_symbol (world.plugin(), symbolNode);
        lilv_node_free (symbolNode);

        // A parameter whose port is missing gets no entry in controls, so asking for it through
        // port() throws.
        if (lilvPort == nullptr)
            continue;

        LilvNode* defaultValue = nullptr;
        lilv_port_get_range (world.plugin(), lilvPort, &defaultValue, nullptr, nullptr);
        // Controls start at the default from the description, as in a host that has just inserted
        // the plug-in, or at 0 when none is given.
        controls[symbol] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
        lilv_node_free (defaultValue);
        // The plug-in keeps this address and reads it while running, so a value written later
        // through port() takes effect without connecting again.
        lilv_instance_connect_port (instance, lilv_port_get_index (world.plugin(), lilvPort), &controls[symbol]);
    }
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

// The instance must exist, as lilv does not check for null here. LV2 wants activation before the
// first run.
void Instance::activate() { lilv_instance_activate (instance); }
void Instance::deactivate() { lilv_instance_deactivate (instance); }

// Returns the very float the plug-in is connected to. An unknown symbol throws std::out_of_range.
float& Instance::port (const std::string& symbol)
{
    return controls.at (symbol);
}

// Runs input of any length through the fixed buffers in blocks of at most maxBlockSize: with 512,
// 1200 samples go as 512, 512 and 176. The input needs two channels, the second at least as long
// as the first.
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

// The ports stay connected to the member buffers, so audio is copied in and out around each run.
// The length must not exceed maxBlockSize, the size of those buffers.
void Instance::runBlock (const float* left, const float* right, float* resultLeft, float* resultRight, int length)
{
    std::copy (left, left + length, inLeft.begin());
    std::copy (right, right + length, inRight.begin());

    // An empty input sequence: the plug-in needs no events.
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (sequenceIn.data());
    in->atom.type = urids.map (LV2_ATOM__Sequence);
    // An atom's size leaves out its own header, so a sequence without events still counts its
    // body.
    in->atom.size = sizeof (LV2_Atom_Sequence_Body);
    in->body.unit = 0;
    in->body.pad = 0;

    // The output sequence: its capacity, as a chunk the plug-in writes its sequence into.
    auto* out = reinterpret_cast<LV2_Atom*> (sequenceOut.data());
    // The plug-in replaces this header with that of its own sequence, so type and capacity have to
    // be set again before each run. The capacity is 4096 less the 8-byte header, 4088.
    out->type = urids.map (LV2_ATOM__Chunk);
    out->size = (uint32_t) (sequenceCapacityBytes - sizeof (LV2_Atom));

    lilv_instance_run (instance, (uint32_t) length);

    std::copy (outLeft.begin(), outLeft.begin() + length, resultLeft);
    std::copy (outRight.begin(), outRight.begin() + length, resultRight);
}

// lilv calls this for each port value in a state. Unknown symbols and values that are not a single
// float are ignored, leaving the control as it was.
void Instance::setPortValue (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
{
    auto& self = *static_cast<Instance*> (user);

    if (const auto it = self.controls.find (symbol); it != self.controls.end() && size == sizeof (float) && type == self.urids.map (LV2_ATOM__Float))
        it->second = *static_cast<const float*> (value);
}

// The counterpart for saving: lilv asks for a port by symbol and gets a pointer to the live
// control. For an unknown symbol it gets nullptr, and size and type are left untouched.
const void* Instance::getPortValue (const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    auto& self = *static_cast<Instance*> (user);
    const auto it = self.controls.find (symbol);

    if (it == self.controls.end())
        return nullptr;

    *size = sizeof (float);
    *type = self.urids.map (LV2_ATOM__Float);
    return &it->second;
}

// The state combines what the plug-in saves itself with the port values read through getPortValue.
// The directories are null, so no place for files is offered. The caller owns the result and frees
// it with lilv_state_free.
LilvState* Instance::saveState()
{
    return lilv_state_new_from_instance (world.plugin(), instance, urids.mapFeatureData(), nullptr, nullptr, nullptr, nullptr, getPortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}

void Instance::restoreState (const LilvState* state, Order order)
{
    // The ports are set here and the callback below is then null, so lilv does not set them a
    // second time after the plug-in's own state.
    if (order == Order::portsFirst)
        lilv_state_emit_port_values (state, setPortValue, this);

    // lilv restores the plug-in's own state and then sets the ports.
    lilv_state_restore (state, instance, order == Order::stateFirst ? setPortValue : nullptr, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}

void Instance::applyPreset (const std::string& presetUri)
{
    auto* node = lilv_new_uri (world.get(), presetUri.c_str());
    // The preset's own data has to be loaded into the world first, because the state is built from
    // what the world already holds.
    lilv_world_load_resource (world.get(), node);
    auto* state = lilv_state_new_from_world (world.get(), urids.mapFeatureData(), node);
    lilv_node_free (node);

    // Without a state for this URI the instance simply keeps its present settings, and the caller
    // is not told.
    if (state == nullptr)
        return;

    restoreState (state);
    lilv_state_free (state);
}
} // namespace ambrel::test
