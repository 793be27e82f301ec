// The LV2 bundle's description as lilv reads it: the plug-in's class and licence, and the
// parameters as control ports in their own units, with their defaults, ranges and properties.

#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ambrel;

namespace
{
constexpr const char* lv2 = "http://lv2plug.in/ns/lv2core#";
constexpr const char* doapLicense = "http://usefulinc.com/ns/doap#license";
constexpr const char* units = "http://lv2plug.in/ns/extensions/units#";

// The lists are not checked equally strictly. Scale labels must match exactly, so an empty list
// means the port may have none, while properties are only checked for presence, so an extra one on
// the port goes unnoticed.
struct ExpectedPort
{
    const char* symbol;
    uint32_t index;
    // In the port's own unit, not normalised: gain is 10 in a range from -12 to 36.
    float defaultValue, minimum, maximum;
    const char* unit;                     // nullptr for none
    std::vector<const char*> properties;  // lv2:portProperty, in the core vocabulary
    std::vector<std::string> scaleLabels; // in value order
};

const ExpectedPort expectedPorts[] {
    { "peakReduction", 4, -30.0f, -50.0f, -10.0f, "db", {}, {} },
    { "gain", 5, 10.0f, -12.0f, 36.0f, "db", {}, {} },
    { "mode", 6, 0.0f, 0.0f, 1.0f, nullptr, { "integer", "enumeration" }, { "Comp", "Limit" } },
    { "hfEmphasis", 7, 0.0f, 0.0f, 100.0f, "pc", {}, {} },
    { "stereoLink", 8, 1.0f, 0.0f, 1.0f, nullptr, { "integer", "toggled", "enumeration" }, { "Off", "On" } },
    { "bypass", 9, 0.0f, 0.0f, 1.0f, nullptr, { "integer", "toggled", "enumeration" }, { "Off", "On" } },
};

// Each test loads its own World, so nodes and lookups are not shared between tests.
class Lv2Description : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (world.plugin(), nullptr) << "no plug-in " << test::pluginUri << " in " << test::bundlePath();
    }

    // The World keeps the node and frees it in its destructor, so callers must not free it.
    const LilvNode* pluginNode() { return world.uri (test::pluginUri); }

    /** The one value of a property of a subject, or nullptr; freed with the test. */
    const LilvNode* valueOf (const LilvNode* subject, const std::string& property)
    {
        // lilv hands over a node that the caller must free, or nullptr when the property is
        // absent. Storing nullptr is harmless, since unique_ptr does not call its deleter for it.
        auto* node = lilv_world_get (world.get(), subject, world.uri (property), nullptr);
        owned.emplace_back (node, lilv_node_free);
        return node;
    }

    test::World world;
    // Must stay declared after world. Members are destroyed in reverse order, so these nodes are
    // freed while the lilv world they came from still exists.
    std::vector<std::unique_ptr<LilvNode, void (*) (LilvNode*)>> owned;
};

TEST_F (Lv2Description, IsACompressorWithALicence)
{
    const auto* pluginClass = lilv_plugin_get_class (world.plugin());
    ASSERT_NE (pluginClass, nullptr);
    // This depends on the World having loaded the LV2 core vocabulary, from which lilv learns the
    // plug-in classes. The URIs are compared as text, not as pointers.
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)), (std::string (lv2) + "CompressorPlugin").c_str());

    const auto* license = valueOf (pluginNode(), doapLicense);
    ASSERT_NE (license, nullptr) << "no doap:license";
    // A licence written as a plain string would be found above but fails here: it has to be a URI.
    EXPECT_TRUE (lilv_node_is_uri (license));
}

TEST_F (Lv2Description, ParametersAreControlPortsInTheirOwnUnits)
{
    const auto* plugin = world.plugin();

    for (const auto& expected : expectedPorts)
    {
        SCOPED_TRACE (expected.symbol);
        auto* symbol = lilv_new_string (world.get(), expected.symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbol);
        // The symbol node is needed only for the lookup. The port belongs to the plug-in, so it
        // stays valid and is not freed here.
        lilv_node_free (symbol);
        ASSERT_NE (port, nullptr);

        EXPECT_EQ (lilv_port_get_index (plugin, port), expected.index);
        EXPECT_TRUE (lilv_port_is_a (plugin, port, world.uri (std::string (lv2) + "InputPort")));
        EXPECT_TRUE (lilv_port_is_a (plugin, port, world.uri (std::string (lv2) + "ControlPort")));

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
        // The three nodes are ours to free. They are stored before the fatal check below, so they
        // are released even when that check leaves the test early.
        owned.emplace_back (defaultValue, lilv_node_free);
        owned.emplace_back (minimum, lilv_node_free);
        owned.emplace_back (maximum, lilv_node_free);
        ASSERT_TRUE (defaultValue != nullptr && minimum != nullptr && maximum != nullptr);

        // lilv types a node by how the Turtle spells it: 10.0 is a decimal and passes, while 10 is
        // an integer and fails, although both would read as the same float.
        for (const auto* node : { defaultValue, minimum, maximum })
            EXPECT_TRUE (lilv_node_is_float (node)) << "written as " << lilv_node_as_string (node) << ", which is not a decimal";

        // Exact comparison works because the expected values are whole numbers, which a float
        // holds without rounding.
        EXPECT_EQ (lilv_node_as_float (defaultValue), expected.defaultValue);
        EXPECT_EQ (lilv_node_as_float (minimum), expected.minimum);
        EXPECT_EQ (lilv_node_as_float (maximum), expected.maximum);

        auto* unit = lilv_port_get (plugin, port, world.uri (std::string (units) + "unit"));
        owned.emplace_back (unit, lilv_node_free);
        // A missing unit becomes an empty string on both sides, so one comparison covers both
        // cases: "db" must match the full units URI, and a port expected to have no unit fails if
        // it has one.
        EXPECT_EQ (unit != nullptr ? std::string (lilv_node_as_uri (unit)) : std::string(), expected.unit != nullptr ? std::string (units) + expected.unit : std::string());

        for (const auto* property : expected.properties)
            EXPECT_TRUE (lilv_port_has_property (plugin, port, world.uri (std::string (lv2) + property))) << property;

        // A port without scale points gives no iterations, which leaves the labels empty and equal
        // to an empty expected list.
        auto* points = lilv_port_get_scale_points (plugin, port);
        std::vector<std::pair<float, std::string>> labels;

        LILV_FOREACH (scale_points, i, points)
        {
            const auto* point = lilv_scale_points_get (points, i);
            // The label is copied into a std::string, because its node goes away when the scale
            // points are freed.
            labels.emplace_back (lilv_node_as_float (lilv_scale_point_get_value (point)), lilv_node_as_string (lilv_scale_point_get_label (point)));
        }

        lilv_scale_points_free (points);
        // lilv's order is not relied on. Pairs sort by value first, so (1, "Limit") and (0,
        // "Comp") become Comp, Limit.
        std::sort (labels.begin(), labels.end());
        std::vector<std::string> inOrder;

        for (const auto& [value, label] : labels)
            inOrder.push_back (label);

        EXPECT_EQ (inOrder, expected.scaleLabels);
    }
}

TEST_F (Lv2Description, NeedsNoHostFeatureAndLetsTheEventPortsGoUnconnected)
{
    auto* required = lilv_plugin_get_required_features (world.plugin());
    // A required feature would make hosts that lack it refuse the plug-in, so the list must be
    // empty.
    EXPECT_EQ (lilv_nodes_size (required), 0u);
    lilv_nodes_free (required);

    for (const auto* symbol : { "in", "out", "latency", "freeWheeling", "enabled" })
    {
        auto* symbolNode = lilv_new_string (world.get(), symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (world.plugin(), symbolNode);
        lilv_node_free (symbolNode);
        ASSERT_NE (port, nullptr) << symbol;
        // With this property a host may leave the port connected to nothing, so the plug-in must
        // cope with a null pointer there.
        EXPECT_TRUE (lilv_port_has_property (world.plugin(), port, world.uri (std::string (lv2) + "connectionOptional"))) << symbol;
    }
}

TEST_F (Lv2Description, PublishesNoParameterTwice)
{
    // The ports are the parameters: no patch properties beside them.
    for (const auto* property : { "http://lv2plug.in/ns/ext/patch#writable", "http://lv2plug.in/ns/ext/patch#readable" })
    {
        // The null object is a wildcard, so this finds any value of the property. An empty result
        // means something only because the World constructor has already made lilv read the
        // plug-in's own data.
        auto* nodes = lilv_world_find_nodes (world.get(), pluginNode(), world.uri (property), nullptr);
        EXPECT_EQ (lilv_nodes_size (nodes), 0u) << property;
        lilv_nodes_free (nodes);
    }
}
} // namespace
