#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/** A small LV2 host on lilv, the library that Ardour, jalv and Carla host LV2 plug-ins with.
    It drives the built bundle the way they do: the features the plug-in requires, every port
    connected, atom sequences in and out, and the lifecycle calls in the host's own order. */
namespace lv2host
{
constexpr const char* pluginUri = "https://marrowplugins.com/plugins/ambrel";

/** The built bundle's folder: the build's own, unless AMBREL_LV2_BUNDLE names another. */
std::string bundlePath();

/** The URI of one of the plug-in's parameters (a patch property), from its parameter ID. */
std::string parameterUri (const std::string& parameterID);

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

/** The lilv world with the LV2 core specification and the plug-in's bundle loaded. */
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

/** A patch:Set the plug-in sent: the property's URI and its float value. */
struct Announcement
{
    std::string property;
    float value;
};

/** One instance with every port connected to buffers of its own. */
class Instance
{
public:
    Instance (World&, UridMap&, double sampleRate, int maxBlockSize);
    ~Instance();

    bool valid() const { return instance != nullptr; }

    void activate();
    void deactivate();

    /** Queues a patch:Set of a parameter for the next block. */
    void setParameter (const std::string& parameterID, float value);

    /** Queues a patch:Get (of every property) for the next block. */
    void requestValues();

    /** Runs the stereo signal through in blocks of at most the maximum block size; the
        queued messages go with the first block. Returns the output. */
    std::vector<std::vector<float>> process (const std::vector<std::vector<float>>& input);

    /** The patch:Set messages the plug-in sent since the last call, in order. */
    std::vector<Announcement> takeAnnouncements();

    /** The plug-in's state through its state interface, and back. */
    LilvState* saveState();
    void restoreState (const LilvState*);

private:
    void runBlock (const float* left, const float* right, float* outLeft, float* outRight, int length);
    void readOutputSequence();
    uint32_t portIndex (const char* symbol) const;

    World& world;
    UridMap& urids;
    int maxBlockSize;
    LilvInstance* instance = nullptr;

    std::vector<float> inLeft, inRight, outLeft, outRight;
    std::vector<uint64_t> sequenceIn, sequenceOut; // 64-bit words keep the atoms aligned
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;

    LV2_Atom_Forge forge;
    std::vector<uint8_t> pendingMessages;
    std::vector<Announcement> announcements;

    int32_t maxBlockOption;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedFeature;
    std::vector<const LV2_Feature*> features;
};
} // namespace lv2host
