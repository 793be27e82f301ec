// Tests of the ambrel-render binary itself: exit statuses, messages and files left behind for everything a user can get wrong.
#include "RenderBinary.h"
#include "RenderTestUtils.h"
#include "StateFile.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace ambrel;

using namespace ambrel::test::rendertest;

namespace
{
//==============================================================================
/** Builds the folder of one case and returns the arguments to run it with. */
using Setup = std::function<juce::StringArray (const TempFolder&)>;

// One refusal: the arguments come from setup, message must appear somewhere in what the binary
// prints, and exitCode must match exactly. In the table 2 goes with mistakes in the words of the
// command line, such as "--block 0", and 1 with trouble over the files those words name, such as
// an absent input or an output that is also the input.
struct BadInputCase
{
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold
    // nothing but letters, digits and underscores.
    const char* name;
    // Runs inside the test body, before the folder is recorded, so the files it makes count as
    // already there and must survive the run unchanged.
    Setup setup;
    // Matched as a substring, so a row can leave out the full path. Rows that begin with the end
    // of a path, such as "fifo.wav': it is not a regular file", also check which file the message
    // blames.
    const char* message;
    int exitCode;
};

// Writes 4800 samples at 48000 Hz, a tenth of a second of a 440 Hz sine. The channel count is a
// parameter so that the ThreeChannels row can have a file whose sole flaw is its third channel.
void writeGoodInput (const TempFolder& folder, const char* name = "in.wav", int channels = 2)
{
    writeAudio (folder[name], makeBuffer (channels, 4800, sine (0.5f, 440.0, 48000.0)), 48000.0, 32);
}

/** Every C0 and C1 control character and DEL: none may reach the terminal raw. */
juce::String controlCharacters()
{
    // Ends up with 64 characters: 0x01 to 0x1f (31 of them) and 0x7f to 0x9f (33).
    juce::String characters;

    // Starts at 1 because a zero character would end the juce::String. The test inside the loop
    // skips the printable range 0x20 to 0x7e.
    for (juce::juce_wchar c = 1; c < 0xa0; ++c)
        if (c < 0x20 || c >= 0x7f)
            characters << juce::String::charToString (c);

    return characters;
}

// Writes a valid in.wav and puts both paths in front of the options, so that a refusal has to come
// from outName or extra. With outName "out.wav" and extra { "--gain", "loud" } the arguments are
// in.wav, out.wav, --gain, loud, the first two as full paths.
juce::StringArray withGoodInput (const TempFolder& folder, const juce::String& outName, juce::StringArray extra = {})
{
    writeGoodInput (folder);
    // The input has to go in first: inserting at 0 and then at 1 gives input, output, options,
    // even when extra is empty.
    extra.insert (0, folder["in.wav"].getFullPathName());
    extra.insert (1, folder[outName].getFullPathName());
    return extra;
}

// A failure here is recorded against the case whose setup is running, but does not stop it, so a
// later mismatch in the same case may be just a consequence.
void makeFifo (const juce::File& file)
{
    EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0) << file.getFullPathName();
}

void writeZeros (const juce::File& file, size_t bytes)
{
    // The second argument asks for zeroed memory; without it the block would hold whatever was
    // there before.
    juce::MemoryBlock zeros (bytes, true);
    EXPECT_TRUE (file.replaceWithData (zeros.getData(), zeros.getSize())) << file.getFullPathName();
}

// Taken from the renderer's own constant, so the two rows at the boundary move with it: one byte
// above is refused for its size, exactly this many bytes is refused for its contents.
constexpr auto stateFileLimit = (size_t) render::maximumStateFileBytes;

// GoogleTest asks for this table while it registers the tests, before any fixture and its folder
// exist. That is why each row holds a function taking the folder rather than finished arguments:
// nothing may touch the disk until the row's own test calls setup.
std::vector<BadInputCase> badInputs()
{
    return {
        { "MissingInput", [] (auto& f)
          { return juce::StringArray { f["absent.wav"].getFullPathName(), f["out.wav"].getFullPathName() }; },
          "cannot find input",
          1 },
        { "InputIsAFolder", [] (auto& f)
          {
              // The folder carries a .wav extension, so the name alone gives no ground for
              // refusal; what is on the disk does.
              f["folder.wav"].createDirectory();
              return juce::StringArray { f["folder.wav"].getFullPathName(), f["out.wav"].getFullPathName() }; },
          "it is a folder",
          1 },
        // Opening a FIFO with no writer for reading would wait for ever.
        { "InputIsAFifoWithNoWriter", [] (auto& f)
          {
              makeFifo (f["fifo.wav"]);
              return juce::StringArray { f["fifo.wav"].getFullPathName(), f["out.wav"].getFullPathName() }; },
          "fifo.wav': it is not a regular file",
          1 },
        { "InputIsADevice", [] (auto& f)
          { return juce::StringArray { "/dev/zero", f["out.wav"].getFullPathName() }; },
          "'/dev/zero': it is not a regular file",
          1 },
        { "InputNotAudio", [] (auto& f)
          {
              // A known extension on contents that are plain text, so the decoder has to reject
              // the bytes rather than the name.
              f["text.wav"].replaceWithText ("this is not a RIFF file");
              return juce::StringArray { f["text.wav"].getFullPathName(), f["out.wav"].getFullPathName() }; },
          "cannot decode input",
          1 },
        { "InputEmptyBytes", [] (auto& f)
          {
              // Creates a file of no bytes at all, which exists and is regular but has no header
              // to decode.
              f["zero.flac"].create();
              return juce::StringArray { f["zero.flac"].getFullPathName(), f["out.wav"].getFullPathName() }; },
          "cannot decode input",
          1 },
        { "ThreeChannels", [] (auto& f)
          {
              // Does not use withGoodInput, which writes a stereo file.
              writeGoodInput (f, "three.wav", 3);
              return juce::StringArray { f["three.wav"].getFullPathName(), f["out.wav"].getFullPathName() }; },
          "has 3 channels; only mono and stereo",
          1 },
        { "UnknownOutputExtension", [] (auto& f)
          { return withGoodInput (f, "out.mp3"); },
          "unknown output format",
          2 },
        { "OutputWithoutExtension", [] (auto& f)
          { return withGoodInput (f, "out"); },
          "unknown output format",
          2 },
        { "OutputFolderMissing", [] (auto& f)
          { return withGoodInput (f, "no/such/folder/out.wav"); },
          "does not exist",
          1 },
        { "OutputIsAFolder", [] (auto& f)
          {
              // The folder is part of the listing taken before the run, so the test also fails if
              // the binary removes it to make room for the output.
              f["taken.wav"].createDirectory();
              return withGoodInput (f, "taken.wav"); },
          "it is a folder",
          1 },
        { "FlacCannotHoldFloat", [] (auto& f)
          { return withGoodInput (f, "out.flac", { "--bits", "32f" }); },
          "cannot hold 32-bit float",
          2 },
        { "AiffCannotHoldFloat", [] (auto& f)
          { return withGoodInput (f, "out.aiff", { "--bits", "32f" }); },
          "cannot hold 32-bit float",
          2 },
        { "UnknownOption", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--ratio", "4" }); },
          "unknown option --ratio",
          2 },
        { "MissingOptionValue", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--gain" }); },
          "--gain needs a value",
          2 },
        { "BlockZero", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--block", "0" }); },
          "bad value for --block",
          2 },
        { "BitsTwelve", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--bits", "12" }); },
          "bad value for --bits",
          2 },
        { "ModeNotAWord", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--mode", "Maybe" }); },
          "bad value for --mode",
          2 },
        { "GainNotANumber", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--gain", "loud" }); },
          "bad value for --gain",
          2 },
        { "StereoLinkNotAWord", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--stereo-link=sometimes" }); },
          "bad value for --stereo-link",
          2 },
        { "HfEmphasisWithAnExponent", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--hf-emphasis", "1e1" }); },
          "bad value for --hf-emphasis",
          2 },
        // A mistake on the command line is found before any file is read.
        { "GainNotANumberWithAMissingInput", [] (auto& f)
          { return juce::StringArray { f["absent.wav"].getFullPathName(), f["out.wav"].getFullPathName(), "--gain", "loud" }; },
          "bad value for --gain",
          2 },
        { "StateMissing", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--state", f["none.state"].getFullPathName() }); },
          "cannot read state file",
          1 },
        { "StateNotAState", [] (auto& f)
          {
              f["bad.state"].replaceWithText ("VC2! but not really");
              return withGoodInput (f, "out.wav", { "--state", f["bad.state"].getFullPathName() }); },
          "is not a Marrow Ambrel state block",
          1 },
        // Only a regular file of a state block's size is read, and none is waited for.
        { "StateIsAFifoWithNoWriter", [] (auto& f)
          {
              makeFifo (f["fifo.state"]);
              return withGoodInput (f, "out.wav", { "--state", f["fifo.state"].getFullPathName() }); },
          "fifo.state': it is not a regular file",
          1 },
        { "StateIsADevice", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--state", "/dev/zero" }); },
          "'/dev/zero': it is not a regular file",
          1 },
        { "StateIsAFolder", [] (auto& f)
          {
              f["folder.state"].createDirectory();
              return withGoodInput (f, "out.wav", { "--state", f["folder.state"].getFullPathName() }); },
          "it is a folder",
          1 },
        { "StateLargerThanAStateFileMayBe", [] (auto& f)
          {
              // One byte over the limit is enough to be refused, before the question of what the
              // bytes mean comes up.
              writeZeros (f["big.state"], stateFileLimit + 1);
              return withGoodInput (f, "out.wav", { "--state", f["big.state"].getFullPathName() }); },
          "it holds more than",
          1 },
        { "StateAsLargeAsAStateFileMayBeIsRead", [] (auto& f)
          {
              // Exactly at the limit the size passes. The expected message is the one about the
              // contents, which tells this row from the one above.
              writeZeros (f["big.state"], stateFileLimit);
              return withGoodInput (f, "out.wav", { "--state", f["big.state"].getFullPathName() }); },
          "is not a Marrow Ambrel state block",
          1 },
        // An output is never put in the place of a FIFO, which a rename would replace.
        { "OutputIsAFifo", [] (auto& f)
          {
              makeFifo (f["out.wav"]);
              return withGoodInput (f, "out.wav"); },
          "cannot write output",
          1 },
        { "SaveStateIsAFifo", [] (auto& f)
          {
              // The input and the output are both fine here. As the folder must end up as it
              // began, this also checks that no out.wav stays behind when another file of the same
              // run cannot be written.
              makeFifo (f["s.state"]);
              return withGoodInput (f, "out.wav", { "--save-state", f["s.state"].getFullPathName() }); },
          "cannot write state file",
          1 },
        { "PlotIsAFifo", [] (auto& f)
          {
              makeFifo (f["p.png"]);
              return withGoodInput (f, "out.wav", { "--plot", f["p.png"].getFullPathName() }); },
          "cannot write plot",
          1 },
        { "SaveStateFolderMissing", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--save-state", f["gone/s.state"].getFullPathName() }); },
          "does not exist",
          1 },
        { "PlotNotPng", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--plot", f["plot.jpg"].getFullPathName() }); },
          "--plot needs a .png file",
          2 },
        // A listing stands alone: with files or options it would silently ignore them.
        { "ListPresetsWithInputAndOutput", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--list-presets" }); },
          "--list-presets takes no other arguments",
          2 },
        { "ListPresetsWithUnknownOption", [] (auto&)
          { return juce::StringArray { "--list-presets", "--ratio", "4" }; },
          "--list-presets takes no other arguments",
          2 },
        { "ListPresetsWithUnknownPreset", [] (auto&)
          { return juce::StringArray { "--preset", "Loud", "--list-presets" }; },
          "--list-presets takes no other arguments",
          2 },
        { "ListPresetsWithAValue", [] (auto&)
          { return juce::StringArray { "--list-presets=all" }; },
          "--list-presets takes no other arguments",
          2 },
        { "ListPresetsTwice", [] (auto&)
          { return juce::StringArray { "--list-presets", "--list-presets" }; },
          "--list-presets takes no other arguments",
          2 },
        // A second value would silently win over the first.
        { "PresetGivenTwice", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--preset", "Gentle Vocal", "--preset", "Spoken Word" }); },
          "option --preset is given more than once",
          2 },
        { "GainGivenTwiceInBothSpellings", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--gain=+3", "--gain", "+6" }); },
          "option --gain is given more than once",
          2 },
        { "StateGivenTwice", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--state", f["a.state"].getFullPathName(), "--state=" + f["b.state"].getFullPathName() }); },
          "option --state is given more than once",
          2 },
        // Names are echoed with control characters escaped: a message cannot clear or
        // rewrite the terminal, nor run onto a second line.
        { "UnknownPresetWithControlCharacters", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--preset", "Lo\x1b[2J\x1b[Hud\r\nok\\" }); },
          "unknown preset 'Lo\\x1b[2J\\x1b[Hud\\x0d\\x0aok\\x5c'",
          2 },
        { "UnknownOptionWithControlCharacters", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--ra\ttio\x07" }); },
          "unknown option --ra\\x09tio\\x07",
          2 },
        { "BadGainWithControlCharacters", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--gain", "+6\x1b[31m" }); },
          "bad value for --gain: '+6\\x1b[31m'",
          2 },
        { "NoArguments", [] (auto&)
          { return juce::StringArray(); },
          "needs an input and an output",
          2 },
        // An output that names a file being read would destroy it, however it is spelt.
        { "OutputIsTheInput", [] (auto& f)
          { return withGoodInput (f, "in.wav"); },
          "refusing to write output",
          1 },
        { "OutputIsTheInputThroughALinkedFolder", [] (auto& f)
          {
              // The link "here" points back at the folder that holds it, so here/in.wav and in.wav
              // are two paths to one file.
              f.get().createSymbolicLink (f["here"], true);
              return withGoodInput (f, "here/in.wav"); },
          "it is the input",
          1 },
        { "OutputIsTheInputWithDotSlash", [] (auto& f)
          {
              // The output path below is joined as plain text, so the binary receives the "/./"
              // exactly as written.
              writeGoodInput (f);
              return juce::StringArray { f["in.wav"].getFullPathName(), f.get().getFullPathName() + "/./in.wav" }; },
          "it is the input",
          1 },
        { "OutputIsASymbolicLinkToTheInput", [] (auto& f)
          {
              writeGoodInput (f);
              // The link is made at out.wav and points to in.wav: juce::File takes the place of
              // the new link as the argument and the target as the object.
              f["in.wav"].createSymbolicLink (f["out.wav"], true);
              return juce::StringArray { f["in.wav"].getFullPathName(), f["out.wav"].getFullPathName() }; },
          "it is the input",
          1 },
        { "OutputIsAHardLinkToTheInput", [] (auto& f)
          {
              // A hard link has no target to follow: both names stand equally for the same file.
              // Comparing resolved paths would find them different, so this row needs the identity
              // of the file itself to be compared.
              writeGoodInput (f);
              ::link (f["in.wav"].getFullPathName().toRawUTF8(), f["out.wav"].getFullPathName().toRawUTF8());
              return juce::StringArray { f["in.wav"].getFullPathName(), f["out.wav"].getFullPathName() }; },
          "it is the input",
          1 },
        { "SaveStateIsTheInput", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--save-state", f["in.wav"].getFullPathName() }); },
          "refusing to write state file",
          1 },
        { "PlotIsALinkToTheInput", [] (auto& f)
          {
              // The arguments name p.png, and the link made next exists on the disk alone. Nothing
              // in the command line shows that the plot would land on in.wav.
              auto arguments = withGoodInput (f, "out.wav", { "--plot", f["p.png"].getFullPathName() });
              f["in.wav"].createSymbolicLink (f["p.png"], true);
              return arguments; },
          "refusing to write plot",
          1 },
        { "SaveStateIsTheOutput", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--save-state", f["out.wav"].getFullPathName() }); },
          "it is also the output",
          1 },
        { "SaveStateIsThePlot", [] (auto& f)
          { return withGoodInput (f, "out.wav", { "--plot", f["p.png"].getFullPathName(), "--save-state", f["p.png"].getFullPathName() }); },
          "it is also the plot",
          1 },
        { "OutputIsTheLoadedState", [] (auto& f)
          {
              // The state comes from a real processor, so the file given to --state is a valid one
              // and the refusal has to come from the clash with the output. Its .wav name keeps
              // the output extension acceptable too.
              TallowAudioProcessor processor;
              juce::MemoryBlock block;
              processor.getStateInformation (block);
              f["s.wav"].replaceWithData (block.getData(), block.getSize());
              return withGoodInput (f, "s.wav", { "--state", f["s.wav"].getFullPathName() }); },
          "it is the state file given to --state",
          1 },
    };
}

// GoogleTest builds a new fixture object for each row, so each case works with its own folder
// member.
class RenderCommandLine : public ::testing::TestWithParam<BadInputCase>
{
protected:
    TempFolder folder;
};

// Runs the row's setup, records the folder, runs the binary and compares. A refusal must give the
// right status and a single clean line on the error stream, and must leave both the names and the
// contents in the folder as they were.
TEST_P (RenderCommandLine, RefusesWithOneLineAndLeavesNothing)
{
    const auto& c = GetParam();
    const auto arguments = c.setup (folder);
    // Both records must be taken after setup and before the run. Any earlier, and the files setup
    // makes would be reported as left behind; any later, and the binary's own leftovers would be
    // taken for granted.
    const auto before = folder.listing();
    // The listing alone would miss a file overwritten in place: in OutputIsTheInput the names stay
    // the same even if in.wav is destroyed.
    const auto contentsBefore = folder.contents();

    // Just the error stream is captured, so a message sent to standard output would fail the
    // checks below.
    const auto run = runBinary (arguments, Streams::errors, boundedInTime());

    EXPECT_EQ (run.exitCode, c.exitCode);
    EXPECT_TRUE (run.output.startsWith ("ambrel-render: ")) << run.output;
    EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    // The line break that ends the message is trimmed first; any other one means a second line.
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    // Trimming matters here as well, because the closing line break is itself in the set. For the
    // preset with control characters, a raw 0x1b fails here, while the row's message checks that
    // its escaped form is printed instead.
    EXPECT_FALSE (run.output.trimEnd().containsAnyOf (controlCharacters())) << run.output;
    EXPECT_EQ (folder.listing(), before) << "left behind: " << folder.listing().joinIntoString (", ");
    EXPECT_EQ (folder.contents().joinIntoString ("\n"), contentsBefore.joinIntoString ("\n")) << "a file was changed";
}

INSTANTIATE_TEST_SUITE_P (Render, RenderCommandLine, ::testing::ValuesIn (badInputs()), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

//==============================================================================
class RenderCommandLineFixture : public ::testing::Test
{
protected:
    TempFolder folder;
};

TEST_F (RenderCommandLineFixture, UnreadableInputIsRefused)
{
    // The file is valid, so once its mode is set to 0 the missing permission is the one thing
    // wrong with it.
    writeGoodInput (folder);
    ::chmod (folder["in.wav"].getFullPathName().toRawUTF8(), 0);

    // Root reads every file, so as root the renderer runs as the unprivileged user
    // "nobody", from a copy in the test's own folder that nobody may enter.
    auto command = renderCommand();

    // The effective user decides what may be read, so that is the one to ask about.
    if (geteuid() == 0)
    {
        const auto copy = folder["ambrel-render"];
        // Stops the test on failure, since there would be no program to run as the other user.
        ASSERT_TRUE (renderBinary().copyFileTo (copy));
        ::chmod (copy.getFullPathName().toRawUTF8(), 0755);
        ::chmod (folder.get().getFullPathName().toRawUTF8(), 0777);
        // The wider modes set above let the other user run the copy and enter and write to the
        // folder, so that the mode of in.wav is what stands in the way. Clearing the groups
        // matters because a process would otherwise keep root's supplementary groups after the
        // switch of user.
        command = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
        // setpriv runs the words that follow its own options, so the copy's command has to come
        // after them.
        command.addArray (renderCommand (copy));
    }

    const auto run = runBinary ({ folder["in.wav"].getFullPathName(), folder["out.wav"].getFullPathName() }, Streams::errors, command);

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("cannot read input")) << run.output;
    EXPECT_FALSE (folder["out.wav"].exists());
}

TEST_F (RenderCommandLineFixture, GoodRenderPrintsTheSummaryAndTidiesUp)
{
    writeGoodInput (folder);
    // Both streams are captured because the checks cover the summary as well as the absence of a
    // progress bar. No --bits is given, so the "FLAC, 24-bit" expected below is the default for
    // this format.
    const auto run = runBinary ({ folder["in.wav"].getFullPathName(), folder["out.flac"].getFullPathName(), "--gain", "+6", "--plot", folder["p.png"].getFullPathName() }, Streams::both);

    EXPECT_EQ (run.exitCode, 0);

    for (auto* expected : { "peak", "RMS", "dBFS", "gain reduction", "x real time", "FLAC, 24-bit", "Gain +6.0 dB" })
        EXPECT_TRUE (run.output.contains (expected)) << expected << " missing in:\n"
                                                     << run.output;

    // Standard error is a pipe here, not a terminal, so no progress bar.
    EXPECT_FALSE (run.output.contains ("rendering ["));
    // An exact match of the whole listing: a missing plot and a stray temporary file both fail it.
    // The comparison also depends on the order of the names.
    EXPECT_EQ (folder.listing(), juce::StringArray ({ "in.wav", "out.flac", "p.png" }));
}

// A number outside the range is not an error, unlike a word such as "loud": the render goes on, a
// note says so and the status is 0.
TEST_F (RenderCommandLineFixture, ClampedValueRendersWithANote)
{
    writeGoodInput (folder);
    // The value begins with a dash and must still be taken as the value of --peak-reduction, not
    // as another option.
    const auto run = runBinary ({ folder["in.wav"].getFullPathName(), folder["out.wav"].getFullPathName(), "--peak-reduction", "-70" }, Streams::errors);

    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("note: --peak-reduction -70 is outside")) << run.output;
    EXPECT_TRUE (folder["out.wav"].existsAsFile());
}

// Help that was asked for goes to standard output with status 0, whereas the NoArguments row
// expects an error message and status 2.
TEST_F (RenderCommandLineFixture, HelpPrintsUsage)
{
    const auto run = runBinary ({ "--help" }, Streams::output);

    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.startsWith ("usage: ambrel-render IN OUT")) << run.output;
}
} // namespace

// Every check of an exit code above relies on this: a program killed by a signal must not
// read as one that exited with 0, as it would through juce::ChildProcess alone.
TEST (RenderBinaryRun, AProgramKilledByASignalEndsWithTheShellsStatusForIt)
{
    // A shell reports death by a signal as 128 plus its number: SEGV is 11, giving 139, ABRT is 6,
    // giving 134, and KILL is 9, giving 137.
    for (const auto& [signal, status] : { std::pair { "SEGV", 139 }, std::pair { "ABRT", 134 }, std::pair { "KILL", 137 } })
    {
        // Adds the signal's name to a failure, as the three rounds share one check.
        SCOPED_TRACE (signal);
        // The third argument replaces the renderer's command, so /bin/sh runs in its place. "$$"
        // is the shell's own process number: the shell kills itself, so the process being run is
        // the one that dies by the signal, with no parent shell to turn it into an ordinary exit
        // status.
        const auto run = runBinary ({}, Streams::both, { "/bin/sh", "-c", "kill -" + juce::String (signal) + " $$" });
        EXPECT_EQ (run.exitCode, status);
    }
}
