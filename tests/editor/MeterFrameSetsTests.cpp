// MeterFrameSets and MeterFrameFolders: where the two frame sets are read from (the user's folder, then the installed one), which one is active, and the meter's place and size at each editor size.
#include "EditorTestSupport.h"
#include "ui/meter/MeterFrameFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace ambrel;

using ambrel::ui::MeterFrameSets;
namespace MeterFrameFolders = ambrel::ui::MeterFrameFolders;
using ambrel::ui::PanelScale;

namespace
{
// GoogleTest builds a new fixture for each test, so each test starts with a home of its own. The
// default MeterFrameSets in the tests is expected to read beneath that home, in the folders
// meterFolder() names.
class MeterFrameSetsTest : public ::testing::Test
{
protected:
    // Lives for the whole test, so it is in place before a test body builds its MeterFrameSets.
    test::ScopedHome home;
};
} // namespace

TEST_F (MeterFrameSetsTest, ReadsTheLitAndUnlitSetsFromTheResourceFolder)
{
    // One colour will do for both sets: this test compares folders, counts and addresses, never
    // pixels.
    test::writeSolidFrame (home.meterFolder ("VUOn"), 0, 8, 8, juce::Colours::red);
    test::writeSolidFrame (home.meterFolder ("VUOff"), 0, 8, 8, juce::Colours::red);

    MeterFrameSets sets;
    EXPECT_EQ (MeterFrameFolders::userRoot(), home.home.folder.getChildFile (".config/Preferences/Marrow Plugins/Resources/Ambrel"));
    EXPECT_EQ (test::MeterTestAccess::folder (test::MeterTestAccess::litFrames (sets)), home.meterFolder ("VUOn"));
    EXPECT_EQ (test::MeterTestAccess::folder (test::MeterTestAccess::unlitFrames (sets)), home.meterFolder ("VUOff"));
    // 201 is expected although one frame was written to each folder: the count does not depend on
    // how many files are there.
    EXPECT_EQ (test::MeterTestAccess::numFrames (test::MeterTestAccess::litFrames (sets)), 201);
    EXPECT_EQ (test::MeterTestAccess::numFrames (test::MeterTestAccess::unlitFrames (sets)), 201);

    // Addresses are compared, not contents, so activeFrames must hand out the set itself. The two
    // sets hold equal files here and a copy would look the same.
    EXPECT_EQ (&test::MeterTestAccess::activeFrames (sets, false), &test::MeterTestAccess::litFrames (sets));
    EXPECT_EQ (&test::MeterTestAccess::activeFrames (sets, true), &test::MeterTestAccess::unlitFrames (sets));
}

// The folder comes from ~/.config/user-dirs.dirs as the install-frames script reads it, and
// finding it never blocks: a FIFO there once hung the editor in JUCE's blocking open.
TEST_F (MeterFrameSetsTest, FindsTheResourceFolderWithoutBlockingOnUserDirs)
{
    // One state of user-dirs.dirs and the configuration folder userRoot() must then arrive at.
    // Whatever cannot be read as a regular file has to fall back to .config.
    struct Case
    {
        const char* name;
        // Gets the path of user-dirs.dirs and puts something there, or nothing. An ASSERT inside
        // it leaves just the lambda; the test then goes on with the failure recorded.
        std::function<void (const juce::File& userDirs)> make;
        // Relative to the home folder.
        const char* configFolder;
    };

    const Case cases[] {
        { "absent", [] (auto&) {}, ".config" },
        { "a file naming $HOME/cfg", [] (auto& f)
          { f.getSiblingFile ("../cfg").createDirectory();
            // $HOME is written out literally, so expanding it is left to the reader of the file.
            // The folder made above is the same one: from <home>/.config/user-dirs.dirs the
            // sibling ../cfg is <home>/cfg.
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
        // A second home for each case, apart from the fixture's, so that a FIFO or folder left at
        // user-dirs.dirs by one case is not met by the next.
        test::ScopedHome scopedHome;
        const auto config = scopedHome.home.folder.getChildFile (".config");
        config.createDirectory();
        const auto userDirs = config.getChildFile ("user-dirs.dirs");
        c.make (userDirs);

        // The answer comes back through a promise so that this thread can wait with a limit.
        // Calling userRoot() here directly would hang the test program along with it.
        std::promise<juce::File> found;
        auto result = found.get_future();
        // The thread holds found by reference, so it must be joined before this pass of the loop
        // ends. Destroying a thread that is still joinable would also terminate the program.
        std::thread finder ([&found]
                            { found.set_value (MeterFrameFolders::userRoot()); });

        // Five seconds is the limit, not the usual duration: wait_for returns as soon as the value
        // is set.
        const auto finished = result.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
        // EXPECT, not ASSERT: a failure must still reach the release of the FIFO and the join
        // below.
        EXPECT_TRUE (finished) << "userRoot() blocked on user-dirs.dirs";

        // A reader blocked on the FIFO is released by a writer opening and closing it.
        if (! finished)
        {
            // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading,
            // where a plain open would block this thread too. When a reader is waiting, the open
            // succeeds and lets it go on, and the close then gives it end of file.
            if (const auto fd = ::open (userDirs.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
        }

        finder.join();

        if (finished)
        {
            // Read only after a timely answer; a late one has already failed above. For the cfg
            // case this expects <home>/cfg/Preferences/..., for the other three
            // <home>/.config/Preferences/...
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

    // The first row is the size at which the meter has its full 758 x 540. At 706 x 711 the width
    // is 758 * 706 / 942 = 568.1 -> 568 and the height 540 * 0.75 = 405. At 1884 x 1896 all four
    // numbers double.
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
    // Just these two frames exist on disk. The update below asks for 100, so frame 0 is there to
    // show that a frame nobody asked for stays out of the cache.
    for (auto index : { 0, 100 })
    {
        test::writeSolidFrame (home.meterFolder ("VUOn"), index, 758, 540, test::frameColour (index));
        // The unlit frames get their own colours, so a single pixel tells which set was drawn.
        test::writeSolidFrame (home.meterFolder ("VUOff"), index, 758, 540, test::frameColour (index, false));
    }

    MeterFrameSets sets;
    const PanelScale scale (706, 711);

    // Not bypassed, so the lit set is the one to be filled, and at the meter's size for this
    // scale.
    sets.update (false, 100, scale);
    EXPECT_EQ (test::MeterTestAccess::cachedFrameIndices (test::MeterTestAccess::litFrames (sets)), juce::Array<int> (100));
    // The cached frame is already at the size it covers on screen, 568 x 405 instead of the file's
    // 758 x 540, which is why drawing needs no further scaling.
    EXPECT_EQ (test::MeterTestAccess::cachedWidth (test::MeterTestAccess::litFrames (sets)), 568);
    EXPECT_EQ (test::MeterTestAccess::cachedHeight (test::MeterTestAccess::litFrames (sets)), 405);
    // The unlit set must be untouched by an update of the lit one, though its files are there to
    // be read.
    EXPECT_TRUE (test::MeterTestAccess::cachedFrameIndices (test::MeterTestAccess::unlitFrames (sets)).isEmpty());

    // The second pass draws the unlit set, which no update has prepared. Its frame must appear all
    // the same, so a caller may draw right after bypass changes.
    for (const auto bypassed : { false, true })
    {
        // Cleared to transparent, so an alpha of 0 later means that nothing was drawn at that
        // pixel.
        juce::Image picture (juce::Image::ARGB, 706, 711, true);
        {
            // The inner scope ends the Graphics before the pixels are read, so no drawing context
            // is still open on the picture.
            juce::Graphics g (picture);
            sets.draw (g, bypassed, 100, scale);
        }

        const auto colour = test::frameColour (100, ! bypassed);
        // One pixel inside the top left corner of the meter, which starts at (69, 227).
        EXPECT_EQ (picture.getPixelAt (69 + 1, 227 + 1), colour) << "bypassed " << bypassed;
        // One pixel inside the bottom right corner: the last column is 69 + 567 = 636 and the last
        // row 227 + 404 = 631, so (635, 630) is read.
        EXPECT_EQ (picture.getPixelAt (69 + 566, 227 + 403), colour) << "bypassed " << bypassed;
        // Column 68 is the last one left of the meter and 637 the first one right of it. Row 300
        // lies within the meter's rows, so a frame drawn too wide or shifted sideways would show
        // here.
        EXPECT_EQ (picture.getPixelAt (68, 300).getAlpha(), 0) << "bypassed " << bypassed;
        EXPECT_EQ (picture.getPixelAt (69 + 568, 300).getAlpha(), 0) << "bypassed " << bypassed;
    }
}

TEST_F (MeterFrameSetsTest, WithoutFramesNothingIsDrawn)
{
    // No frame was written in this home, so both sets start without a file to read.
    MeterFrameSets sets;
    const PanelScale scale (942, 948);
    // An update that finds no file must return normally and leave the set usable for the draw that
    // follows.
    sets.update (false, 0, scale);

    juce::Image picture (juce::Image::ARGB, 942, 948, true);
    {
        juce::Graphics g (picture);
        sets.draw (g, false, 0, scale);
    }

    // The reference is an untouched transparent picture, so even a placeholder drawn for the
    // missing frame would fail.
    EXPECT_TRUE (test::sameRegion (picture, juce::Image (juce::Image::ARGB, 942, 948, true), picture.getBounds()));
    // A frame that could not be read must not leave an entry behind in the cache.
    EXPECT_TRUE (test::MeterTestAccess::cachedFrameIndices (test::MeterTestAccess::litFrames (sets)).isEmpty());
}

// The installed frames lie under the prefix that the running binary was installed under,
// as cmake/Install.cmake lays it out; a binary anywhere else finds none.
TEST_F (MeterFrameSetsTest, FindsTheInstalledFolderFromWhereTheBinaryLies)
{
    // A binary's path and the installed root to be worked out from it. The test creates none of
    // these files, so the answer has to follow from the path alone.
    struct Case
    {
        const char* binary;
        const char* installedRoot; // empty: none
    };

    // The prefix is what remains once the known layout is taken off the end: bin/<program>,
    // lib/lv2/<bundle>/<library>, or lib/vst3/<bundle>/Contents/<architecture>/<library>. For
    // /opt/studio/lib/vst3/... that leaves /opt/studio, to which share/marrow-ambrel/meter is
    // added. A bundle under ~/.lv2 or ~/.vst3, a VST3 library without its Contents folder and a
    // build folder match no layout and give none.
    const Case cases[] {
        { "/usr/bin/marrow-ambrel", "/usr/share/marrow-ambrel/meter" },
        { "/usr/lib/lv2/Marrow Ambrel.lv2/Marrow Ambrel.so", "/usr/share/marrow-ambrel/meter" },
        { "/usr/lib/vst3/Marrow Ambrel.vst3/Contents/x86_64-linux/Marrow Ambrel.so", "/usr/share/marrow-ambrel/meter" },
        { "/opt/studio/lib/vst3/Marrow Ambrel.vst3/Contents/aarch64-linux/Marrow Ambrel.so", "/opt/studio/share/marrow-ambrel/meter" },
        { "/home/u/.local/bin/marrow-ambrel", "/home/u/.local/share/marrow-ambrel/meter" },
        { "/home/u/.lv2/Marrow Ambrel.lv2/Marrow Ambrel.so", "" },
        { "/home/u/.vst3/Marrow Ambrel.vst3/Contents/x86_64-linux/Marrow Ambrel.so", "" },
        { "/usr/lib/vst3/Marrow Ambrel.vst3/Marrow Ambrel.so", "" },
        { "/work/build/Ambrel_artefacts/Release/LV2/Marrow Ambrel.lv2/Marrow Ambrel.so", "" },
        { "/work/build/Ambrel_artefacts/Release/VST3/Marrow Ambrel.vst3/Contents/x86_64-linux/Marrow Ambrel.so", "" },
        { "/work/build/Ambrel_artefacts/Release/Standalone/Marrow Ambrel", "" },
        { "/marrow-ambrel", "" },
    };

    for (const auto& c : cases)
    {
        // An empty string in the table stands for the null juce::File, which is how
        // installedRoot() says that there is none.
        const auto expected = juce::String (c.installedRoot).isEmpty() ? juce::File() : juce::File (c.installedRoot);
        EXPECT_EQ (MeterFrameFolders::installedRoot (juce::File (c.binary)), expected) << c.binary;
    }

    // An unknown binary is passed as a null File and must give no root either.
    EXPECT_EQ (MeterFrameFolders::installedRoot (juce::File()), juce::File());
}

// This code is linked into the test program, which the kernel knows by its full path
// (the plug-ins' own libraries are found through their link map instead); it lies in a
// build folder, so only the user's folder is searched.
TEST_F (MeterFrameSetsTest, TheRunningBinaryIsThisProgramAndOnlyTheUsersFolderIsSearched)
{
    const auto binary = MeterFrameFolders::runningBinary();
    EXPECT_EQ (binary, juce::File::getSpecialLocation (juce::File::hostApplicationPath));
    // Checked as well as the equality above, which two null Files would also satisfy.
    EXPECT_TRUE (binary.existsAsFile()) << binary.getFullPathName();
    // The list has exactly one entry: an absent installed root is left out and not listed as a
    // null File.
    EXPECT_EQ (MeterFrameFolders::searchedRoots(), juce::Array<juce::File> { MeterFrameFolders::userRoot() });
}

// Each set comes from the first folder that holds it (its 0001.png), the user's before the
// installed one; a missing or damaged installed folder costs the meter, never a hang.
TEST_F (MeterFrameSetsTest, EachSetComesFromTheFirstFolderThatHoldsIt)
{
    // Names a folder in the expectations below; the real paths exist only once a case runs.
    enum class From
    {
        user,
        installed,
        nowhere
    };

    // The folder and the picture are expected separately because holding a set and being able to
    // show it differ. A damaged 0001.png still makes its folder the chosen one, yet nothing is
    // drawn: { installed, nowhere }.
    struct Expected
    {
        From folder; // where the set is read from (nowhere: the user's, which lacks it)
        From drawn;  // whose frame the meter shows (nowhere: none)
    };

    using Make = std::function<void (const juce::File& user, const juce::File& installed)>;

    // Writes frame 0 of one set and marks its origin by colour: the user's gets the colour of
    // index 0, the installed one that of index 100. Together with the lit flag, one pixel then
    // tells both the folder and the set.
    const auto writeSet = [] (const juce::File& root, const char* set, bool fromUser)
    {
        // Made a juce::String so that the text is compared; == on two const char* would compare
        // addresses.
        const auto lit = juce::String (set) == "VUOn";
        test::writeSolidFrame (root.getChildFile (set), 0, 758, 540, test::frameColour (fromUser ? 0 : 100, lit));
    };

    const auto writeAll = [writeSet] (const juce::File& root, bool fromUser)
    {
        writeSet (root, "VUOn", fromUser);
        writeSet (root, "VUOff", fromUser);
    };

    // The lit and unlit expectations stand apart because each set is looked up for itself and the
    // two may come from different folders.
    struct Case
    {
        const char* name;
        Make make;
        Expected lit, unlit;
    };

    // What counts as holding a set: an empty set folder, a plain file or a FIFO in place of the
    // set folder does not, so the search goes on. A 0001.png that is damaged, too large or itself
    // a FIFO does count, so its folder is taken and the other is not tried for a better frame.
    const Case cases[] {
        { "both folders hold both sets", [=] (auto& u, auto& i)
          { writeAll (u, true); writeAll (i, false); },
          { From::user, From::user },
          { From::user, From::user } },
        { "only the installed folder holds them", [=] (auto&, auto& i)
          { writeAll (i, false); },
          { From::installed, From::installed },
          { From::installed, From::installed } },
        { "the user holds only the lit set", [=] (auto& u, auto& i)
          { writeSet (u, "VUOn", true); writeAll (i, false); },
          { From::user, From::user },
          { From::installed, From::installed } },
        { "the user holds only the lit set, the installed folder only the unlit", [=] (auto& u, auto& i)
          { writeSet (u, "VUOn", true); writeSet (i, "VUOff", false); },
          { From::user, From::user },
          { From::installed, From::installed } },
        { "the user's set folders are empty", [=] (auto& u, auto& i)
          { u.getChildFile ("VUOn").createDirectory(); u.getChildFile ("VUOff").createDirectory(); writeAll (i, false); },
          { From::installed, From::installed },
          { From::installed, From::installed } },
        { "the user's set folders are files", [=] (auto& u, auto& i)
          { u.createDirectory(); u.getChildFile ("VUOn").replaceWithText ("x"); u.getChildFile ("VUOff").replaceWithText ("x"); writeAll (i, false); },
          { From::installed, From::installed },
          { From::installed, From::installed } },
        { "no folder holds them", [] (auto&, auto&) {}, { From::nowhere, From::nowhere }, { From::nowhere, From::nowhere } },
        { "the installed folder is missing", [] (auto&, auto& i)
          { i.deleteRecursively(); },
          { From::nowhere, From::nowhere },
          { From::nowhere, From::nowhere } },
        { "the installed folder is a file", [] (auto&, auto& i)
          { i.deleteRecursively(); i.replaceWithText ("not a folder"); },
          { From::nowhere, From::nowhere },
          { From::nowhere, From::nowhere } },
        { "the installed lit set is a FIFO", [=] (auto&, auto& i)
          { writeSet (i, "VUOff", false); ASSERT_EQ (::mkfifo (i.getChildFile ("VUOn").getFullPathName().toRawUTF8(), 0600), 0); },
          { From::nowhere, From::nowhere },
          { From::installed, From::installed } },
        { "the installed lit frame is damaged", [=] (auto&, auto& i)
          { writeAll (i, false); i.getChildFile ("VUOn/0001.png").replaceWithText ("\x89PNG\r\n\x1a\n damaged"); },
          { From::installed, From::nowhere },
          { From::installed, From::installed } },
        { "the installed lit frame is a FIFO", [=] (auto&, auto& i)
          { writeSet (i, "VUOff", false); i.getChildFile ("VUOn").createDirectory(); ASSERT_EQ (::mkfifo (i.getChildFile ("VUOn/0001.png").getFullPathName().toRawUTF8(), 0600), 0); },
          { From::installed, From::nowhere },
          { From::installed, From::installed } },
        { "the installed lit frame is larger than the largest meter", [=] (auto&, auto& i)
          { writeAll (i, false); test::writeSolidFrame (i.getChildFile ("VUOn"), 0, 2000, 2000, juce::Colours::red); },
          { From::installed, From::nowhere },
          { From::installed, From::installed } },
        { "the user's lit frame is damaged: the user's folder still comes first", [=] (auto& u, auto& i)
          { writeSet (u, "VUOn", true); u.getChildFile ("VUOn/0001.png").replaceWithText ("damaged"); writeAll (i, false); },
          { From::user, From::nowhere },
          { From::installed, From::installed } },
    };

    // At this size the meter is 758 x 540, the size writeSet gives its frames, so the colours are
    // compared without any scaling in between.
    const PanelScale scale (942, 948);
    const auto meter = MeterFrameSets::meterArea (scale);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new pair of folders for each case, so that no case finds the files of the one before.
        test::TemporaryFolder user, installed;
        // The folders are filled before the sets are built, so the files are in place whenever the
        // sets look for them.
        c.make (user.folder, installed.folder);

        // The order of the list is the order of the search: the user's folder first.
        MeterFrameSets sets ({ user.folder, installed.folder });

        // Both sets are tried on the same object, so a set that cannot be shown must not spoil the
        // other.
        for (const auto bypassed : { false, true })
        {
            const auto set = juce::String (bypassed ? "VUOff" : "VUOn");
            const auto& expected = bypassed ? c.unlit : c.lit;
            // nowhere falls to the user's folder here, as the first in the list is kept when no
            // folder holds the set.
            const auto folderRoot = expected.folder == From::installed ? installed.folder : user.folder;
            EXPECT_EQ (test::MeterTestAccess::folder (test::MeterTestAccess::activeFrames (sets, bypassed)), folderRoot.getChildFile (set)) << set;

            sets.update (bypassed, 0, scale);
            juce::Image picture (juce::Image::ARGB, 942, 948, true);
            {
                juce::Graphics g (picture);
                sets.draw (g, bypassed, 0, scale);
            }

            // One pixel is enough, as each frame has a single colour. The meter (92, 302, 758,
            // 540) has its centre at (471, 572), well away from the edges.
            const auto shown = picture.getPixelAt (meter.getCentreX(), meter.getCentreY());

            if (expected.drawn == From::nowhere)
            {
                EXPECT_EQ (shown.getAlpha(), 0) << set << " shows " << shown.toString();
            }
            else
            {
                // The same 0 and 100 that writeSet used to mark the origin; change them together.
                EXPECT_EQ (shown, test::frameColour (expected.drawn == From::user ? 0 : 100, ! bypassed)) << set;
            }
        }
    }
}
