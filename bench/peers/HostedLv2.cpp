// One LV2 plug-in hosted through lilv for the peer benchmark: the URID map, the features peers ask for, ports connected and run block by block.
#include "HostedLv2.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace ambrel::bench::peers
{
namespace
{
    // Room for whatever a plug-in reports per block on an event output.
    constexpr size_t sequenceBytes = 16384;

    // Owns one LilvNode and frees it at scope exit, so early returns don't leak. Copying is
    // deleted because two owners would free the same node twice. The node may be null, as the
    // plug-in name lookup in load allows for.
    struct Node
    {
        explicit Node (LilvNode* n)
            : node (n)
        {
        }
        ~Node() { lilv_node_free (node); }
        Node (const Node&) = delete;
        Node& operator= (const Node&) = delete;
        LilvNode* node;
    };

    // Tests one class at a time. A port carries several classes at once, such as input and audio,
    // so connectPorts asks about direction and kind separately.
    bool portIs (const LilvPlugin& plugin, const LilvPort* port, LilvWorld& world, const char* classUri)
    {
        Node cls (lilv_new_uri (&world, classUri));
        return lilv_port_is_a (&plugin, port, cls.node);
    }
} // namespace

//==============================================================================
UridMap::UridMap()
{
    // The LV2 callbacks are plain C function pointers, so the handle carries this object and the
    // captureless lambdas cast it back. The map must therefore stay at one address for as long as
    // a plug-in holds these features.
    mapData.handle = this;
    mapData.map = [] (LV2_URID_Map_Handle h, const char* uri)
    { return static_cast<UridMap*> (h)->map (uri); };
    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID urid)
    { return static_cast<UridMap*> (h)->unmap (urid); };
}

// Finds the URI by linear search and appends it when new. The first URI stored gets 1, the second
// 2, and asking for the first again still gives 1. Entries are never removed or reordered, so an
// ID keeps its meaning.
LV2_URID UridMap::map (const char* uri)
{
    const auto found = std::find (uris.begin(), uris.end(), uri);

    if (found != uris.end())
        return (LV2_URID) (found - uris.begin()) + 1;

    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

const char* UridMap::unmap (LV2_URID urid) const
{
    // ID 0 is never handed out, and testing for it first keeps urid - 1 from wrapping round.
    // Unknown IDs give null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

//==============================================================================
std::unique_ptr<HostedLv2> HostedLv2::load (LilvWorld& world,
                                            UridMap& urids,
                                            const std::string& uri,
                                            double sampleRate,
                                            int blockSize,
                                            std::string& error)
{
    Node uriNode (lilv_new_uri (&world, uri.c_str()));
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (&world), uriNode.node);

    if (plugin == nullptr)
    {
        error = "not installed";
        return nullptr;
    }

    std::unique_ptr<HostedLv2> hosted (new HostedLv2());
    // Must be set before instantiate, which copies it into maxBlock, and before connectPorts,
    // which sizes the scratch buffers from it.
    hosted->blockSize = blockSize;

    if (Node name (lilv_plugin_get_name (plugin)); name.node != nullptr)
        hosted->displayName = lilv_node_as_string (name.node);

    // The order matters: connecting ports needs a live instance and the sequence URID that
    // instantiate stores. If either step fails, the unique_ptr runs the destructor, which copes
    // with an instance that was never made.
    if (! hosted->instantiate (*plugin, urids, sampleRate, error) || ! hosted->connectPorts (world, *plugin, error))
        return nullptr;

    return hosted;
}

bool HostedLv2::instantiate (const LilvPlugin& plugin, UridMap& uridMap, double sampleRate, std::string& error)
{
    maxBlock = blockSize;
    rate = (float) sampleRate;

    const auto intType = uridMap.map (LV2_ATOM__Int);
    const auto floatType = uridMap.map (LV2_ATOM__Float);
    // Each option holds a pointer to its value, not a copy, hence members instead of locals. The
    // nominal length shares maxBlock because the host normally runs full blocks. The all-zero
    // entry ends the array.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, uridMap.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, uridMap.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, uridMap.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, uridMap.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    // Filled in one go before any element's address is taken, since growing the vector later would
    // leave the feature pointers dangling. boundedBlockLength has no data: offering it is the
    // whole message.
    featureStorage = {
        { LV2_URID__map, uridMap.mapFeature() },
        { LV2_URID__unmap, uridMap.unmapFeature() },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };

    std::set<std::string> offered;
    std::vector<const LV2_Feature*> features;

    for (auto& f : featureStorage)
    {
        offered.insert (f.URI);
        features.push_back (&f);
    }

    // LV2 feature arrays have no count, so a null pointer marks the end.
    features.push_back (nullptr);

    auto* required = lilv_plugin_get_required_features (&plugin);

    LILV_FOREACH (nodes, i, required)
    {
        const std::string feature = lilv_node_as_uri (lilv_nodes_get (required, i));

        // The loop goes on after a miss, so with several missing features the message names the
        // last one found. The check below treats any text in error as failure, so the caller must
        // pass in an empty string.
        if (offered.count (feature) == 0)
            error = "needs " + feature;
    }

    lilv_nodes_free (required);

    if (! error.empty())
        return false;

    instance = lilv_plugin_instantiate (&plugin, sampleRate, features.data());

    if (instance == nullptr)
    {
        error = "failed to instantiate";
        return false;
    }

    // Kept for setParameter and writePendingParameters, so the shared map must outlive this
    // object.
    urids = &uridMap;
    chunkType = uridMap.map (LV2_ATOM__Chunk);
    sequenceType = uridMap.map (LV2_ATOM__Sequence);
    return true;
}

// Gives every port a buffer, except the first two audio ports in each direction, which run
// connects on each block. The addresses stay good because controls is sized once here, and growing
// the outer vectors moves the inner ones without moving their heap storage.
bool HostedLv2::connectPorts (LilvWorld& world, const LilvPlugin& plugin, std::string& error)
{
    const auto numPorts = lilv_plugin_get_num_ports (&plugin);
    std::vector<float> mins (numPorts), maxs (numPorts), defaults (numPorts);
    lilv_plugin_get_port_ranges_float (&plugin, mins.data(), maxs.data(), defaults.data());
    controls.assign (numPorts, 0.0f);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (&plugin, index);
        const auto isInput = portIs (plugin, port, world, LV2_CORE__InputPort);

        if (portIs (plugin, port, world, LV2_CORE__AudioPort))
        {
            auto& main = isInput ? audioIns : audioOuts;

            // A third audio port in the same direction falls through the tests below and ends up
            // on a scratch buffer.
            if (main.size() < 2)
            {
                main.push_back (index);
                continue;
            }
        }

        if (portIs (plugin, port, world, LV2_CORE__ControlPort))
        {
            // lilv reports an unstated default or minimum as NaN. A port with no default and a
            // minimum of 0.1 starts at 0.1; with neither, it starts at 0.
            controls[index] = std::isnan (defaults[index]) ? (std::isnan (mins[index]) ? 0.0f : mins[index]) : defaults[index];
            lilv_instance_connect_port (instance, index, &controls[index]);

            if (isInput)
                inputControlIndex[lilv_node_as_string (lilv_port_get_symbol (&plugin, port))] = index;

            continue;
        }

        if (portIs (plugin, port, world, LV2_ATOM__AtomPort))
        {
            // 16384 bytes make 2048 elements of 64 bits, which gives the alignment atoms need. The
            // zero fill also clears the sequence body's unit and padding.
            auto& storage = sequences.emplace_back (sequenceBytes / sizeof (uint64_t), 0);
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (storage.data());
            sequence->atom.type = sequenceType;
            // An atom's size leaves out its own header, so an empty sequence still counts its
            // body.
            sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);

            (isInput ? inputSequences : outputSequences).push_back (sequences.size() - 1);

            lilv_instance_connect_port (instance, index, storage.data());
            continue;
        }

        // Side-chains, CV ports and surplus audio outputs: silence in, scratch out.
        auto& scratch = extraAudio.emplace_back ((size_t) blockSize, 0.0f);
        lilv_instance_connect_port (instance, index, scratch.data());
    }

    // Neither list can grow past two, so a mismatch means too few ports, as with a mono plug-in.
    if (audioIns.size() != 2 || audioOuts.size() != 2)
    {
        error = "has no stereo pair of audio ports";
        return false;
    }

    return true;
}

HostedLv2::~HostedLv2()
{
    if (instance == nullptr)
        return;

    // LV2 pairs deactivate with an earlier activate, so an instance that was loaded but never
    // activated is only freed.
    if (active)
        lilv_instance_deactivate (instance);

    lilv_instance_free (instance);
}

bool HostedLv2::setControl (const std::string& symbol, float value)
{
    const auto found = inputControlIndex.find (symbol);

    if (found == inputControlIndex.end())
        return false;

    // The port is already connected to this element, so the plug-in reads the new value on its
    // next run. The value is stored as given, without clamping to the port's range.
    controls[found->second] = value;
    return true;
}

bool HostedLv2::setParameter (const std::string& propertyUri, float value)
{
    // Only queues the change; run turns it into an event. Setting the same property twice queues
    // two events, delivered in call order.
    pendingParameters.emplace_back (urids->map (propertyUri.c_str()), value);
    return ! inputSequences.empty();
}

void HostedLv2::writePendingParameters()
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, urids->mapFeature());
    const auto patchSet = urids->map (LV2_PATCH__Set);
    const auto patchProperty = urids->map (LV2_PATCH__property);
    const auto patchValue = urids->map (LV2_PATCH__value);

    // Every event input gets the full list, as separate patch:Set objects all stamped at frame 0,
    // so they apply from the start of the block.
    for (auto index : inputSequences)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (sequences[index].data()), sequenceBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& [property, value] : pendingParameters)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, value);
            // Closes this object so that the next event is written beside it in the sequence, not
            // inside it.
            lv2_atom_forge_pop (&forge, &object);
        }

        lv2_atom_forge_pop (&forge, &sequence);
    }

    pendingParameters.clear();
}

void HostedLv2::activate()
{
    lilv_instance_activate (instance);
    active = true;
}

void HostedLv2::resetEventPorts()
{
    // Inputs are empty again after the block that carried them; every output gets its
    // full capacity back before each run.
    for (auto index : inputSequences)
    {
        auto* atom = reinterpret_cast<LV2_Atom*> (sequences[index].data());
        atom->type = sequenceType;
        atom->size = sizeof (LV2_Atom_Sequence_Body);
    }

    // The plug-in overwrites this header with its own output, so the capacity has to be restored
    // each time. A chunk of 16384 bytes less the 8-byte atom header tells it 16376 bytes are free.
    for (auto index : outputSequences)
    {
        auto* atom = reinterpret_cast<LV2_Atom*> (sequences[index].data());
        atom->type = chunkType;
        atom->size = (uint32_t) (sequenceBytes - sizeof (LV2_Atom));
    }
}

void HostedLv2::run (const float* const* in, float* const* out, int n)
{
    // Must come before the pending parameters are written, or it would empty the sequences just
    // filled.
    resetEventPorts();

    if (! pendingParameters.empty())
        writePendingParameters();

    for (int ch = 0; ch < 2; ++ch)
    {
        // Reconnected on every call because the caller may pass different buffers each time. The
        // cast is needed because lilv takes a non-const pointer for inputs and outputs alike.
        lilv_instance_connect_port (instance, audioIns[(size_t) ch], const_cast<float*> (in[ch]));
        lilv_instance_connect_port (instance, audioOuts[(size_t) ch], out[ch]);
    }

    // n must not exceed the block size given to load: the plug-in was told that maximum, and the
    // scratch buffers hold no more frames than that.
    lilv_instance_run (instance, (uint32_t) n);
}
} // namespace ambrel::bench::peers
