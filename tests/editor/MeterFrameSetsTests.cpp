// MeterFrameSets: where the two frame sets are read from, which one is active, and the meter's place and size at each editor size.
#include "EditorTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using ambrel::ui::MeterFrameSets;
using ambrel::ui::PanelScale;

namespace
{
class MeterFrameSetsTest : public ::testing::Test
{
protected:
    edtest::ScopedHome home;
};
} // namespace

TEST_F (MeterFrameSetsTest, ReadsTheLitAndUnlitSetsFromTheResourceFolder)
{
    MeterFrameSets sets;
    EXPECT_EQ (MeterFrameSets::resourceRoot(), home.home.folder.getChildFile (".config/Preferences/Marrow Plugins/Resources/Ambrel"));
    EXPECT_EQ (sets.vuOnFrames.getFolder(), home.meterFolder ("VUOn"));
    EXPECT_EQ (sets.vuOffFrames.getFolder(), home.meterFolder ("VUOff"));
    EXPECT_EQ (sets.vuOnFrames.getNumFrames(), 201);
    EXPECT_EQ (sets.vuOffFrames.getNumFrames(), 201);

    EXPECT_EQ (&sets.active (false), &sets.vuOnFrames);
    EXPECT_EQ (&sets.active (true), &sets.vuOffFrames);
}

// The folder comes from ~/.config/user-dirs.dirs as the install-frames script reads it, and
// finding it never blocks: a FIFO there once hung the editor in JUCE's blocking open.
TEST_F (MeterFrameSetsTest, FindsTheResourceFolderWithoutBlockingOnUserDirs)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& userDirs)> make;
        const char* configFolder;
    };

    const Case cases[] {
        { "absent", [] (auto&) {}, ".config" },
        { "a file naming $HOME/cfg", [] (auto& f)
          { f.getSiblingFile ("../cfg").createDirectory();
            f.replaceWithText ("XDG_CONFIG_HOME=\"$HOME/cfg\"\n"); },
          "cfg" },
        { "a FIFO", [] (auto& f)
          { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); },
          ".config" },
        { "a folder", [] (auto& f)
          { f.createDirectory(); },
          ".config" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        edtest::ScopedHome scopedHome;
        const auto config = scopedHome.home.folder.getChildFile (".config");
        config.createDirectory();
        const auto userDirs = config.getChildFile ("user-dirs.dirs");
        c.make (userDirs);

        std::promise<juce::File> found;
        auto result = found.get_future();
        std::thread finder ([&found]
                            { found.set_value (MeterFrameSets::resourceRoot()); });

        const auto finished = result.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
        EXPECT_TRUE (finished) << "resourceRoot() blocked on user-dirs.dirs";

        // A reader blocked on the FIFO is released by a writer opening and closing it.
        if (! finished)
        {
            if (const auto fd = ::open (userDirs.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
        }

        finder.join();

        if (finished)
        {
            EXPECT_EQ (result.get(), scopedHome.home.folder.getChildFile (c.configFolder).getChildFile ("Preferences/Marrow Plugins/Resources/Ambrel"));
        }
    }
}

TEST_F (MeterFrameSetsTest, TheMeterCoversItsRectangleAtEverySize)
{
    struct Case
    {
        juce::Point<int> editor;
        juce::Rectangle<int> meter;
    };

    const Case cases[] {
        { { 942, 948 }, { 92, 302, 758, 540 } },
        { { 706, 711 }, { 69, 227, 568, 405 } },
        { { 1884, 1896 }, { 184, 604, 1516, 1080 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MeterFrameSets::meterArea (PanelScale (c.editor.x, c.editor.y)), c.meter) << c.editor.toString();
}

TEST_F (MeterFrameSetsTest, UpdatesOnlyTheActiveSetAndDrawsItsFrameUnscaled)
{
    for (auto index : { 0, 100 })
    {
        edtest::writeSolidFrame (home.meterFolder ("VUOn"), index, 758, 540, edtest::frameColour (index));
        edtest::writeSolidFrame (home.meterFolder ("VUOff"), index, 758, 540, edtest::frameColour (index, false));
    }

    MeterFrameSets sets;
    const PanelScale scale (706, 711);

    sets.update (false, 100, scale);
    EXPECT_EQ (sets.vuOnFrames.getCachedFrameIndices(), juce::Array<int> (100));
    EXPECT_EQ (sets.vuOnFrames.getCachedWidth(), 568);
    EXPECT_EQ (sets.vuOnFrames.getCachedHeight(), 405);
    EXPECT_TRUE (sets.vuOffFrames.getCachedFrameIndices().isEmpty());

    for (const auto bypassed : { false, true })
    {
        juce::Image picture (juce::Image::ARGB, 706, 711, true);
        {
            juce::Graphics g (picture);
            sets.draw (g, bypassed, 100, scale);
        }

        const auto colour = edtest::frameColour (100, ! bypassed);
        EXPECT_EQ (picture.getPixelAt (69 + 1, 227 + 1), colour) << "bypassed " << bypassed;
        EXPECT_EQ (picture.getPixelAt (69 + 566, 227 + 403), colour) << "bypassed " << bypassed;
        EXPECT_EQ (picture.getPixelAt (68, 300).getAlpha(), 0) << "bypassed " << bypassed;
        EXPECT_EQ (picture.getPixelAt (69 + 568, 300).getAlpha(), 0) << "bypassed " << bypassed;
    }
}

TEST_F (MeterFrameSetsTest, WithoutFramesNothingIsDrawn)
{
    MeterFrameSets sets;
    const PanelScale scale (942, 948);
    sets.update (false, 0, scale);

    juce::Image picture (juce::Image::ARGB, 942, 948, true);
    {
        juce::Graphics g (picture);
        sets.draw (g, false, 0, scale);
    }

    EXPECT_TRUE (edtest::sameRegion (picture, juce::Image (juce::Image::ARGB, 942, 948, true), picture.getBounds()));
    EXPECT_TRUE (sets.vuOnFrames.getCachedFrameIndices().isEmpty());
}
