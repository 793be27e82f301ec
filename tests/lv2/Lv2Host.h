// A small LV2 host on lilv that drives the built bundle the way Linux LV2 hosts do.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/** A small LV2 host on lilv, the library that Ardour, jalv and Carla host LV2 plug-ins with.
    It drives the built bundle the way they do: the features the plug-in requires, every port
    connected, atom sequences in and out, and the lifecycle calls in the host's own order. */
namespace ambrel::test
{
constexpr const char* pluginUri = "https://marrowplugins.com/plugins/ambrel";

/** The built bundle's folder: the build's own, unless AMBREL_LV2_BUNDLE names another. */
std::string bundlePath();

/** The plug-in's parameter ports, by symbol (the parameter IDs), in host order. */
inline const char* const parameterSymbols[] { "peakReduction", "gain", "mode", "hfEmphasis", "stereoLink", "bypass" };

/** Maps URIs to numbers and back, as a host's urid:map and urid:unmap features do. */
class UridMap
{
public:
    UridMap();

    LV2_URID map (const std::string& uri);
    const char* unmap (LV2_URID) const;

    LV2_URID_Map* mapFeatureData() { return &mapData; }
    LV2_URID_Unmap* unmapFeatureData() { return &unmapData; }

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::unique_ptr<std::string>> uris;
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
};

/** The lilv world with the LV2 core vocabulary and the plug-in's bundle loaded. */
class World
{
public:
    World();
    ~World();

    LilvWorld* get() const { return world; }
    const LilvPlugin* plugin() const { return ambrel; }

    /** A URI node that the world frees with itself. */
    const LilvNode* uri (const std::string&);

private:
    LilvWorld* world = nullptr;
    const LilvPlugin* ambrel = nullptr;
    std::vector<LilvNode*> nodes;
};

/** One instance with every port connected to buffers of its own, the parameter ports
    starting at the defaults the plug-in's description gives, as a host starts them. */
class Instance
{
public:
    Instance (World&, UridMap&, double sampleRate, int maxBlockSize);
    ~Instance();

    bool valid() const { return instance != nullptr; }

    /** The plug-in's own handle, which a host gives its editor through instance-access. */
    LV2_Handle handle() const { return lilv_instance_get_handle (instance); }

    void activate();
    void deactivate();

    /** The value a parameter port holds; the plug-in reads it at its next run. */
    float& port (const std::string& symbol);

    /** Runs the stereo signal through in blocks of at most the maximum block size. */
    std::vector<std::vector<float>> process (const std::vector<std::vector<float>>& input);

    /** The plug-in's state and the parameter ports' values, as a host saves a session. */
    LilvState* saveState();

    /** Restores a saved state: the plug-in's own part and the port values, in either order. */
    enum class Order
    {
        portsFirst,
        stateFirst
    };
    void restoreState (const LilvState*, Order = Order::stateFirst);

    /** Applies a factory preset as hosts do: its port values (and state, where it has one). */
    void applyPreset (const std::string& presetUri);

private:
    void runBlock (const float* left, const float* right, float* outLeft, float* outRight, int length);
    uint32_t portIndex (const char* symbol) const;
    static void setPortValue (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type);
    static const void* getPortValue (const char* symbol, void* user, uint32_t* size, uint32_t* type);

    World& world;
    UridMap& urids;
    int maxBlockSize;
    LilvInstance* instance = nullptr;

    std::vector<float> inLeft, inRight, outLeft, outRight;
    std::vector<uint64_t> sequenceIn, sequenceOut; // 64-bit words keep the atoms aligned
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;

    std::map<std::string, float> controls;

    int32_t maxBlockOption;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedFeature;
    std::vector<const LV2_Feature*> features;
};
} // namespace ambrel::test
