// One LV2 plug-in hosted through lilv for the peer benchmark, with a stereo pair of audio ports and its controls set by symbol or as LV2 parameters.
#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ambrel::bench::peers
{
/** The URID map every hosted plug-in shares. Plug-ins map at instantiation, not while
    running, so a plain table serves. */
class UridMap
{
public:
    UridMap();

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map* mapFeature() { return &mapData; }
    LV2_URID_Unmap* unmapFeature() { return &unmapData; }

private:
    std::vector<std::string> uris; // URID n is uris[n - 1]
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
};

/** One LV2 plug-in instance with a stereo pair of audio inputs and outputs, run block by
    block on buffers the caller supplies. Control inputs start at their defaults and can be
    set by symbol; any other input (a side-chain, an event port) gets silence or an empty
    sequence, every other output scratch storage. */
class HostedLv2
{
public:
    /** Returns null and says why in error when the plug-in is missing, needs a feature this
        host does not offer, or has no stereo pair of audio ports. */
    static std::unique_ptr<HostedLv2> load (LilvWorld& world,
                                            UridMap& urids,
                                            const std::string& uri,
                                            double sampleRate,
                                            int blockSize,
                                            std::string& error);

    ~HostedLv2();

    HostedLv2 (const HostedLv2&) = delete;
    HostedLv2& operator= (const HostedLv2&) = delete;

    /** Sets an input control port; false when the plug-in has no input of that symbol. */
    bool setControl (const std::string& symbol, float value);

    /** Sends a patch:Set of a parameter (a property URI) with the next block, for plug-ins
        whose parameters are not control ports; false when it has no event input. */
    bool setParameter (const std::string& propertyUri, float value);

    void activate();

    /** Processes n (1 to the block size) frames of in[0..1] into out[0..1]. */
    void run (const float* const* in, float* const* out, int n);

    const std::string& name() const { return displayName; }

private:
    HostedLv2() = default;

    bool instantiate (const LilvPlugin& plugin, UridMap& uridMap, double sampleRate, std::string& error);
    bool connectPorts (LilvWorld& world, const LilvPlugin& plugin, std::string& error);
    void resetEventPorts();
    void writePendingParameters();

    LilvInstance* instance = nullptr;
    std::string displayName;
    int blockSize = 0;

    // What the features point at must outlive the instance.
    int32_t minBlock = 1, maxBlock = 0;
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStorage;

    std::vector<uint32_t> audioIns, audioOuts;
    std::map<std::string, uint32_t> inputControlIndex;
    std::vector<float> controls;                         // one value per port, used by control ports
    std::vector<std::vector<float>> extraAudio;          // side-chains and surplus outputs
    std::vector<std::vector<uint64_t>> sequences;        // event ports, 64-bit aligned
    std::vector<size_t> inputSequences, outputSequences; // indices into sequences
    std::vector<std::pair<LV2_URID, float>> pendingParameters;
    UridMap* urids = nullptr;
    LV2_URID chunkType = 0, sequenceType = 0;
    bool active = false;
};
} // namespace ambrel::bench::peers
