// The renderer's outputs: written in full or not at all, and inputs that promise more than they hold.
#include "RenderBinary.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace ambrel::test::rendertest;

// A render that cannot be written in full leaves nothing behind and says why; outputs
// appear together or not at all; a header that promises more than its file holds is
// rendered only as far as the file goes.

namespace
{
// A default-constructed File stands for an output that is not asked for; arguments() then leaves
// its option out.
struct Outputs
{
    juce::File audio, plot, state;

    // The input and the audio output are told apart by position, so they come first; each side
    // file follows as an option and its path. With a state but no plot, the list is the input,
    // out.wav, --save-state and s.state.
    juce::StringArray arguments (const juce::File& input) const
    {
        juce::StringArray result { input.getFullPathName(), audio.getFullPathName() };

        if (plot != juce::File())
            result.addArray ({ "--plot", plot.getFullPathName() });

        if (state != juce::File())
            result.addArray ({ "--save-state", state.getFullPathName() });

        return result;
    }
};

// The braces fill the members in the order they are declared: audio, plot, state. All three are
// Files, so a change of order in the struct would still compile and silently swap the paths.
Outputs outputsIn (const juce::File& folder, bool withPlot, bool withState)
{
    return { folder.getChildFile ("out.wav"),
             withPlot ? folder.getChildFile ("p.png") : juce::File(),
             withState ? folder.getChildFile ("s.state") : juce::File() };
}

// Hidden entries and folders are listed too, so a temporary file left under another name also
// shows up. Directory order is not fixed; sorting lets two listings of one folder be compared.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

//==============================================================================
struct FileSizeLimitCase
{
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, so the "state file" of the message could not serve here.
    const char* name;
    int samples;
    bool plot, state;
    const char* failing; // what the message names
};

class RenderFileSizeLimit : public ::testing::TestWithParam<FileSizeLimitCase>
{
protected:
    TempFolder folder;
};

// A file-size limit (RLIMIT_FSIZE, as `ulimit -f` sets) fails the write that crosses it,
// the way a full disk does; a limit one byte under a file's size fails only its very last
// bytes, which reach the disk at the final flush.
TEST_P (RenderFileSizeLimit, AnyFailedWriteFailsTheRender)
{
    const auto& c = GetParam();
    const auto input = folder["in.wav"];
    writeAudio (input, makeBuffer (2, c.samples, steppedNoise (48000.0)), 48000.0, 32);

    folder["free"].createDirectory();
    // An unlimited render first, to learn how large each output gets. It has a folder of its own,
    // so its files cannot appear in the listings of the limited runs.
    const auto free = outputsIn (folder["free"], c.plot, c.state);
    ASSERT_EQ (runBinary (free.arguments (input), Streams::errors).exitCode, 0);

    const auto failingFile = juce::String (c.failing) == "output" ? free.audio : (juce::String (c.failing) == "plot" ? free.plot : free.state);
    const auto size = failingFile.getSize();

    // The higher limit must stop one file only, or the message could name another. If the failing
    // file has 1000 bytes, that limit is 999 and the others may have at most 998.
    for (const auto& file : { free.audio, free.plot, free.state })
    {
        if (file != juce::File() && file != failingFile)
        {
            ASSERT_LT (file.getSize(), size - 1) << "the case needs the " << c.failing << " to be the largest file";
        }
    }

    // For 1000 bytes the limits are 500, which stops the file half-way, and 999, which stops it at
    // the last byte.
    for (const auto limit : { size / 2, size - 1 })
    {
        SCOPED_TRACE ("limit " + juce::String (limit) + " of " + juce::String (size) + " bytes");
        const auto limited = folder["limit" + juce::String (limit)];
        limited.createDirectory();

        // prlimit sets the limit on itself and then becomes the command that follows, so the
        // test's own process stays unlimited. The limit counts for files and not for pipes, so the
        // error message still gets through.
        juce::StringArray command { "prlimit", "--fsize=" + juce::String (limit) };
        command.addArray (renderCommand());
        const auto run = runBinary (outputsIn (limited, c.plot, c.state).arguments (input), Streams::errors, command);

        // Crossing the limit also raises SIGXFSZ, whose default action ends the process. An exit
        // with 1 and the system's text for EFBIG shows that the write came back as an error
        // instead.
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains ("cannot write " + juce::String (c.failing))) << run.output;
        EXPECT_TRUE (run.output.contains ("File too large")) << run.output;
        EXPECT_EQ (namesIn (limited).joinIntoString (", "), "") << "nothing is left behind";
    }
}

// The length decides which file is the largest: 24000 samples make the audio outgrow the state,
// while 480 and 1 keep it small enough for the plot or the state to lead.
INSTANTIATE_TEST_SUITE_P (Render,
                          RenderFileSizeLimit,
                          ::testing::Values (FileSizeLimitCase { "Output", 24000, false, true, "output" },
                                             FileSizeLimitCase { "Plot", 480, true, true, "plot" },
                                             FileSizeLimitCase { "StateFile", 1, false, true, "state file" }),
                          [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

//==============================================================================
/** A small tmpfs mounted for one test (only root may mount; others skip). */
class SmallDisk
{
public:
    // The mount point must exist before mount() is called. A failed mount is only noted and leaves
    // an ordinary folder without a size limit, so ask isMounted() before relying on the size.
    SmallDisk (const juce::File& mountPoint, const char* size)
        : folder (mountPoint)
    {
        folder.createDirectory();
        mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, (juce::String ("size=") + size).toRawUTF8()) == 0;
    }

    ~SmallDisk()
    {
        // A folder cannot be removed while something is mounted on it, so this must run before the
        // TempFolder around it is deleted. It does in the test below: the disk is a local, the
        // folder a fixture member that outlives it.
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool isMounted() const noexcept { return mounted; }

    /** Fills what is left with one file. */
    void fill() const
    {
        const auto fd = ::open (folder.getChildFile ("filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0644);
        char block[4096] {};

        // Short writes count as progress; the loop ends when write() returns 0 or -1, as it does
        // once the disk is full. A 64k disk takes at most 65536 / 4096 = 16 blocks. The filler
        // stays, to keep the space taken.
        while (::write (fd, block, sizeof (block)) > 0)
        {
        }

        ::close (fd);
    }

private:
    juce::File folder;
    bool mounted = false;
};

struct FullDiskCase
{
    const char* name;
    const char* onDisk; // which output goes to the small disk
    // Set for the small side files, which might fit on an empty disk; the audio is meant to
    // outgrow the 64k by itself.
    bool fillFirst;
    const char* failing;
};

class RenderFullDisk : public ::testing::TestWithParam<FullDiskCase>
{
protected:
    TempFolder folder;
};

TEST_P (RenderFullDisk, FailsAndLeavesNothingAnywhere)
{
    const auto& c = GetParam();
    SmallDisk disk (folder["disk"], "64k");

    if (! disk.isMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";

    if (c.fillFirst)
        disk.fill();

    const auto input = folder["in.wav"];
    writeAudio (input, makeBuffer (2, 24000, steppedNoise (48000.0)), 48000.0, 32);

    folder["out"].createDirectory();
    auto outputs = outputsIn (folder["out"], true, true);
    // A reference into outputs, so the assignment below changes the path that arguments() passes
    // on. The other two outputs stay in the roomy folder, where they must not appear either.
    auto& moved = juce::String (c.onDisk) == "output" ? outputs.audio : (juce::String (c.onDisk) == "plot" ? outputs.plot : outputs.state);
    moved = folder["disk"].getChildFile (moved.getFileName());
    // Taken after fill(), so the filler is expected to be there at the end as well.
    const auto onDiskBefore = namesIn (folder["disk"]);

    const auto run = runBinary (outputs.arguments (input), Streams::errors);

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("cannot write " + juce::String (c.failing))) << run.output;
    EXPECT_TRUE (run.output.contains ("No space left on device")) << run.output;
    EXPECT_EQ (namesIn (folder["out"]).joinIntoString (", "), "") << "no output appears";
    EXPECT_EQ (namesIn (folder["disk"]).joinIntoString (", "), onDiskBefore.joinIntoString (", ")) << "nothing is left on the full disk";
}

INSTANTIATE_TEST_SUITE_P (Render,
                          RenderFullDisk,
                          ::testing::Values (FullDiskCase { "OutputTooLarge", "output", false, "output" },
                                             FullDiskCase { "PlotOnAFullDisk", "plot", true, "plot" },
                                             FullDiskCase { "StateOnAFullDisk", "state", true, "state file" }),
                          [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

//==============================================================================
class RenderSideFiles : public ::testing::Test
{
protected:
    TempFolder folder;
};

// Root may write anywhere, so as root the renderer runs as the unprivileged user
// "nobody", from a copy in the test's own folder.
TEST_F (RenderSideFiles, AFolderThatCannotBeWrittenToStopsEveryOutput)
{
    writeAudio (folder["in.wav"], makeBuffer (2, 4800, steppedNoise (48000.0)), 48000.0, 32);
    // Mode 0555 lets anyone enter and list this folder but not create in it. The folder around it
    // is opened to 0777 so that another user could create out.wav there, leaving the side file as
    // the only thing refused.
    folder["locked"].createDirectory();
    ::chmod (folder["locked"].getFullPathName().toRawUTF8(), 0555);
    ::chmod (folder.get().getFullPathName().toRawUTF8(), 0777);

    auto command = renderCommand();

    if (geteuid() == 0)
    {
        // The unprivileged user may have no access to the build folder, so the copy goes where
        // that user can reach it and is made executable for everyone.
        const auto copy = folder["ambrel-render"];
        ASSERT_TRUE (renderBinary().copyFileTo (copy));
        ::chmod (copy.getFullPathName().toRawUTF8(), 0755);
        // setpriv changes the user and then becomes the renderer. Root's supplementary groups are
        // dropped too, as they could still grant access.
        command = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
        command.addArray (renderCommand (copy));
    }

    for (const auto& [option, what] : { std::pair { "--plot", "plot" }, std::pair { "--save-state", "state file" } })
    {
        SCOPED_TRACE (option);
        // The option is a plain char pointer; wrapping it in a String compares the text and not
        // the addresses.
        const auto side = folder["locked"].getChildFile (juce::String (option) == "--plot" ? "p.png" : "s.state");
        const auto run = runBinary ({ folder["in.wav"].getFullPathName(), folder["out.wav"].getFullPathName(), option, side.getFullPathName() }, Streams::errors, command);

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains ("cannot write " + juce::String (what))) << run.output;
        EXPECT_TRUE (run.output.contains ("Permission denied")) << run.output;
        EXPECT_FALSE (folder["out.wav"].exists()) << "the output appears only with its side files";
        EXPECT_EQ (namesIn (folder["locked"]).joinIntoString (", "), "");
    }
}

//==============================================================================
/** Offset of the 32-bit size field of the first chunk with this id. */
juce::int64 chunkSizeOffset (const juce::MemoryBlock& file, const char* id)
{
    // Built with an explicit length, because the file holds zero bytes that would otherwise end
    // the string.
    const auto text = std::string (static_cast<const char*> (file.getData()), file.getSize());
    // The search starts after the 12 bytes of RIFF, size and WAVE. It matches bytes and does not
    // walk the chunks, so the id must not occur earlier in another chunk's content. The size
    // follows the four letters of the id, hence the 4 added below.
    const auto at = text.find (id, 12);
    return at == std::string::npos ? -1 : (juce::int64) at + 4;
}

struct ShortFileCase
{
    const char* name;
    const char* fileName;
    int bits;
    int framesKept;     // whole frames left in the file; -1 keeps them all
    int extraBytes;     // and part of the next frame
    juce::uint32 claim; // a new size for the WAV data chunk, 0 to keep it
    // Whole frames only: the extra bytes of a broken frame do not count.
    int framesRendered;
};

class RenderShortInput : public ::testing::TestWithParam<ShortFileCase>
{
protected:
    TempFolder folder;
};

TEST_P (RenderShortInput, RendersOnlyTheSamplesThatAreThereAndSaysSo)
{
    const auto& c = GetParam();
    const auto input = folder[c.fileName];
    constexpr int written = 4800, channels = 2;
    writeAudio (input, makeBuffer (channels, written, steppedNoise (48000.0)), 48000.0, c.bits);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (input.loadFileAsData (bytes));
    const auto bytesPerFrame = channels * c.bits / 8;

    // The header keeps its claim of 4800 frames while the end is cut off. For WavCutInsideAFrame a
    // frame has 2 * 16 / 8 = 4 bytes, so 3800 * 4 - 2 = 15198 bytes go, leaving 1000 frames and
    // half of another.
    if (c.framesKept >= 0)
    {
        // The samples are the last chunk in the files JUCE writes.
        bytes.setSize (bytes.getSize() - (size_t) ((written - c.framesKept) * bytesPerFrame - c.extraBytes));
    }

    // The opposite way to the same mismatch: all samples stay and the header grows. 0xfffffff0
    // bytes at 8 per frame claim 536870910 frames, where 4800 are there.
    if (c.claim != 0)
    {
        const auto at = chunkSizeOffset (bytes, "data");
        ASSERT_GT (at, 0);
        // WAV sizes are little-endian, whatever the machine that runs the test.
        const auto claim = juce::ByteOrder::swapIfBigEndian (c.claim);
        bytes.copyFrom (&claim, (int) at, 4);
    }

    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto output = folder["out.wav"];
    const auto run = runBinary ({ input.getFullPathName(), output.getFullPathName() }, Streams::both);

    // A short input is reported but is not a failure: the render still succeeds with what it could
    // read.
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("is cut short")) << run.output;
    EXPECT_TRUE (run.output.contains ("only " + juce::String (c.framesRendered) + " are there")) << run.output;
    EXPECT_EQ (readAudio (output).samples.getNumSamples(), c.framesRendered);
}

INSTANTIATE_TEST_SUITE_P (Render,
                          RenderShortInput,
                          ::testing::Values (ShortFileCase { "WavCutShort", "in.wav", 32, 1000, 0, 0, 1000 },
                                             ShortFileCase { "WavCutInsideAFrame", "in.wav", 16, 1000, 2, 0, 1000 },
                                             ShortFileCase { "WavClaimingFourGigabytes", "in.wav", 32, -1, 0, 0xfffffff0u, 4800 },
                                             ShortFileCase { "AiffCutShort", "in.aiff", 24, 1000, 3, 0, 1000 }),
                          [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

TEST (RenderShortFlac, RendersOnlyTheFramesThatDecodeAndSaysSo)
{
    TempFolder folder;
    const auto input = folder["in.flac"];
    constexpr int written = 48000;
    writeAudio (input, makeBuffer (2, written, steppedNoise (48000.0)), 48000.0, 16);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (input.loadFileAsData (bytes));
    // Compressed frames differ in size, so half the bytes do not give an exact frame count. The
    // test therefore takes the count from the output and checks that the message agrees with it.
    bytes.setSize (bytes.getSize() / 2);
    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto output = folder["out.wav"];
    const auto run = runBinary ({ input.getFullPathName(), output.getFullPathName() }, Streams::both);
    const auto rendered = readAudio (output).samples.getNumSamples();

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("is cut short")) << run.output;
    EXPECT_TRUE (run.output.contains ("only " + juce::String (rendered) + " are there")) << run.output;
    EXPECT_GT (rendered, 0);
    // Loud and quiet stretches alternate every 2400 samples, so half the bytes hold roughly half
    // the frames. The bound of 36000 leaves room for that and still catches an output padded to
    // the full 48000.
    EXPECT_LT (rendered, written * 3 / 4);
}
} // namespace
