// The LV2 bundle's description as lilv reads it: the plug-in's class and licence, and the
// parameters' defaults and ranges with the types their atom:Float range calls for.

#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* lv2 = "http://lv2plug.in/ns/lv2core#";
constexpr const char* patchWritable = "http://lv2plug.in/ns/ext/patch#writable";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
constexpr const char* doapLicense = "http://usefulinc.com/ns/doap#license";

struct ExpectedParameter
{
    const char* id;
    float defaultValue;
    int scalePoints; // the switches list "off" and "on"
};

const ExpectedParameter expectedParameters[] {
    { "peakReduction", 0.5f, 0 },
    { "gain", 0.45833334f, 0 },
    { "mode", 0.0f, 2 },
    { "hfEmphasis", 0.0f, 0 },
    { "stereoLink", 1.0f, 2 },
    { "bypass", 0.0f, 2 },
};

class Lv2Description : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (world.plugin(), nullptr) << "no plug-in " << lv2host::pluginUri << " in " << lv2host::bundlePath();
    }

    const LilvNode* pluginNode() { return world.uri (lv2host::pluginUri); }

    /** The one value of a property of a subject, or nullptr; freed with the test. */
    const LilvNode* valueOf (const LilvNode* subject, const std::string& property)
    {
        auto* node = lilv_world_get (world.get(), subject, world.uri (property), nullptr);
        owned.emplace_back (node, lilv_node_free);
        return node;
    }

    lv2host::World world;
    std::vector<std::unique_ptr<LilvNode, void (*) (LilvNode*)>> owned;
};

TEST_F (Lv2Description, IsACompressorWithALicence)
{
    const auto* pluginClass = lilv_plugin_get_class (world.plugin());
    ASSERT_NE (pluginClass, nullptr);
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)), (std::string (lv2) + "CompressorPlugin").c_str());

    const auto* license = valueOf (pluginNode(), doapLicense);
    ASSERT_NE (license, nullptr) << "no doap:license";
    EXPECT_TRUE (lilv_node_is_uri (license));
}

TEST_F (Lv2Description, ParametersHaveFloatDefaultsAndRanges)
{
    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        const auto* parameter = world.uri (lv2host::parameterUri (expected.id));

        EXPECT_TRUE (lilv_world_ask (world.get(), pluginNode(), world.uri (patchWritable), parameter)) << "not patch:writable";

        struct Bound
        {
            const char* property;
            float value;
        };

        for (const auto& bound : { Bound { "default", expected.defaultValue }, Bound { "minimum", 0.0f }, Bound { "maximum", 1.0f } })
        {
            SCOPED_TRACE (bound.property);
            const auto* node = valueOf (parameter, std::string (lv2) + bound.property);
            ASSERT_NE (node, nullptr);
            EXPECT_TRUE (lilv_node_is_float (node)) << "written as " << lilv_node_as_string (node) << ", which is not a decimal";
            EXPECT_NEAR (lilv_node_as_float (node), bound.value, 1.0e-6f);
        }

        auto* points = lilv_world_find_nodes (world.get(), parameter, world.uri (std::string (lv2) + "scalePoint"), nullptr);
        EXPECT_EQ ((int) lilv_nodes_size (points), expected.scalePoints);

        LILV_FOREACH (nodes, i, points)
        {
            const auto* value = valueOf (lilv_nodes_get (points, i), rdfValue);
            ASSERT_NE (value, nullptr);
            EXPECT_TRUE (lilv_node_is_float (value)) << "scale point written as " << lilv_node_as_string (value);
        }

        lilv_nodes_free (points);
    }
}
} // namespace
