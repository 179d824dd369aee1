/*
 * Builds the two texts the host prints for --help and --version. The help is one fixed text with a
 * single piece filled in at run time, the list of writable output extensions. The version line
 * joins the host's version, VELLUMBRA_VERSION, with the version string of the libsndfile library
 * loaded when the program runs. Both functions only build and return strings; printing them is
 * left to the caller.
 */
#include "host/commands/HostUsage.h"

#include <sndfile.h>

#include "host/audiofiles/OutputFormat.h"

// The numbers in this text are plain words: nothing here reads them from the parser or the hosting
// code. Changing a default or a limit in CommandLine.h, such as blockSize 512, kMaxBlockSize 8192,
// seconds 8, sampleRate 48000 or channels 2, means editing the matching words here too. The same
// holds for the exit statuses 130, 143 and 129 under --save-state. They are 128 plus SIGINT (2),
// SIGTERM (15) and SIGHUP (1), the sum RunEditCommand returns when a signal ends the session.
std::string HostUsage()
{
    // A raw string with the delimiter usage, so the quotes and parentheses inside it, such as
    // "(default 512)", end nothing early. Every line break and leading space inside it is printed
    // exactly as written. The text starts directly with "usage:" and ends with a newline, because
    // the closing delimiter sits on a line of its own. It is split into two raw literals around
    // WritableExtensions(), and + joins the three pieces. The sentence naming the output
    // extensions therefore shows whatever that call returns, rebuilt on every call.
    return R"usage(usage: vellumbra-host <command> [options]

commands:
  info                     show the plug-in's identity and its parameters as a host shows them
  render <input> <output>  render a mono or stereo audio file through the plug-in
  save-state <file>        write the plug-in's state, after --load-state and --set
  generate <output>        write the demo signal (plucked chords, a bass line and a noise hat);
                           needs no plug-in
  edit                     open the plug-in's editor in a window while the input (default: the
                           demo signal) plays through it in a loop, silently, at real-time pace
  bridge                   the editor with its page shown elsewhere: writes the page to --page,
                           then prints every script the plug-in runs in the page as one line and
                           takes one line at a time on standard input: a JSON message from the
                           page, loaded, close, values, state, or set <index> <normalized>;
                           answers start with "//"; the input's end closes the editor; a page
                           that cannot be written fails the command
  validate                 check the plug-in as plug-in validators do (odd rates and blocks,
                           parameter and state fuzz, threads, heap calls while processing, the
                           idle timer's ticks against the wake-ups the host's loop gave it),
                           one line per check

options, and the commands that take them:
  --module <path>          info, render, save-state, edit, bridge, validate: the plug-in module
                           (default: Vellumbra.so next to this program)
  --set <name>=<value>     info, render, save-state, edit, bridge: set a parameter (see "values");
                           repeatable: the settings apply in the order given, one after another
  --load-state <file>      info, render, save-state, edit, bridge: load a state file before the
                           --set settings
  --save-state <file>      edit: write the plug-in's state when the window closes, or when Ctrl-C,
                           kill or a closed terminal ends the session (then the exit status is
                           the signal's, 130, 143 or 129); checked before the window opens;
                           should that write fail, the state is kept in a new file in the
                           temporary folder, else the working folder, which the message names
  --input <file>           edit: the audio file to play (default: the demo signal)
  --page <file>            bridge: where to write the editor's page
  --block <frames>         render, edit, bridge: block size, 1 to 8192 (default 512)
  --tail <seconds>         render: go on this long after the input ends, for the plug-in's
                           decay (default 0: the output is exactly as long as the input)
  --format <16|24|32|float>
                           render, generate: sample format of the output (default: the input's
                           where the output's format holds it, 8-bit, u-law, A-law and 64-bit
                           float included, else float; 24 for FLAC and for generate)
  --progress, --no-progress
                           render: progress bar on stderr (default: on a terminal, for 10 s or more)
  --seconds <s>            generate: duration (default 8)
  --rate <hz>              generate: sample rate, 8000 to 768000 as the plug-in runs (default 48000)
  --channels <n>           generate: 1 or 2 (default 2)
  --version                the host's version
  -h, --help               this text

output files:
  The output's extension picks its format: )usage" +
           WritableExtensions() + R"usage(.
  Ogg and MP3 are lossy and take no --format; MP3 holds 8000, 11025, 12000, 16000, 22050, 24000,
  32000, 44100 and 48000 Hz, Ogg at most 200000 Hz, and another rate is refused before any work.
  A WAV beyond 4 GiB is written as RF64; AIFF and AU hold at most 4 GiB, and a larger output is
  refused before any work, as is an output name longer than the file system takes. Integer formats (16, 24, 32) clip samples at or beyond full scale: the
  render counts them and warns; float output keeps them. NaN or infinite output samples fail the
  render.
  An output appears only when it is complete: when a command fails or is interrupted (Ctrl-C,
  kill, disk full, standard output that cannot be written) an earlier file of that name stays as
  it was and nothing else is left behind.

input files:
  render and edit --input take any mono or stereo file libsndfile reads; MPEG audio goes through
  libmpg123 to its last frame, past tags and junk between frames as the decoder goes, and the
  frame count of its Xing, Info or VBRI frame is held against the frames there. An input holding
  less audio than its header announces is refused as cut short (edit --input reads as the audio
  arrives, whatever the header claims); an Ogg file whose pages break off, fail their checksum or
  give a stream's length that goes back or is missing is refused as damaged, and a chained or
  grouped (multiplexed) one as holding more than one stream. A pipe is refused as one: an input
  is read twice, checked whole and then rendered, so save it to a file first.

state files:
  save-state writes a file ending in .json as the plain state document, readable and editable:
  {"bypass": false, "params": [{"name": "Mixer Enabled", "value": 1.0}, ...], "version": "1.0.1"}
  with every parameter's value by name and the bypass switch. Any other name gets the state as a
  VST3 host stores it: the document's length (32-bit little-endian), the document in one line,
  and the bypass switch (32-bit, 0 or 1; on loading any word but 0 is on); a VST2 or AAX module's
  file holds what its host stores, without the bypass switch. --load-state reads both, and any
  file holding just the document, in every form alike: a document nested more than 64 levels
  deep, or a framing that does not add up, is refused saying where. The host bypasses the VST2
  and AAX forms itself, as their hosts do, so "Bypass" means the same in every form: the input,
  delayed by the latency the plug-in reports, in place of its output.

values:
  --set takes a parameter's name (case and spaces around it ignored) and a number in its unit,
  optionally followed by the unit ("Input Gain=-3.5", "Peak Frequency=2000 Hz"). A switch or
  list parameter also takes one of its value texts ("Tape Type=Type II (Chrome)", "Bypass=on");
  a number picks its entry by position, counting from 0 ("Tape Type=1" is "Type II (Chrome)",
  "Mixer Hiss=0" is "off").
  Settings apply one after another, as a user moves the controls: with "Gain Compensation" on,
  each "Input Gain" sets "Output Gain" to its mirror, so --set "Input Gain=6" --set "Gain
  Compensation=off" leaves "Output Gain" at -6 and the reverse order leaves it where it was.

columns of info:
  id       the parameter's id, as a host automates it (65536 is the host's bypass switch)
  name     its name, as --set takes it
  value    its current value as the plug-in writes it, after --load-state and --set
  default  the value a new instance starts with
  range    the lowest and the highest value
  unit     the unit of its numbers
  dec      the decimals the plug-in shows (the precision a host displays)
  steps    0 for a continuous parameter; for a switch or list, the number of steps from the first
           entry to the last (one less than the number of entries)
  flags    automate: a host may automate it; list: its values are the texts listed under "value
           texts"; bypass: the host's bypass switch; read-only, hidden: as a host treats them

exit status: 0 done, 1 failed (one line on stderr says why), 2 wrong usage (an unknown command,
  option, parameter name or value, --version with anything else, a folder given as an output);
  a render that clipped exits 0 with a warning.

examples:
  vellumbra-host info
  vellumbra-host render in.wav out.wav --set "Tape Type=Type II (Chrome)" --set "Input Gain=3"
  vellumbra-host render in.wav out.flac --format 16 --tail 2
  vellumbra-host save-state warm.json --set "Tape Speed=HighSpeed" --set "Low Shelf Gain=2"
  vellumbra-host render in.aiff out.wav --load-state warm.json --format float
  vellumbra-host generate phrase.wav --seconds 8 --rate 44100
  vellumbra-host edit --load-state warm.json --save-state warmer.json
  vellumbra-host bridge --page page.html
)usage";
}

// Gives one line without a trailing newline: "vellumbra-host", the version, and the libsndfile
// version in parentheses.
std::string HostVersion()
{
    // Starting from a std::string makes every + an append to it, not an operation on raw character
    // pointers. sf_version_string() asks the loaded libsndfile for its version, so it reports the
    // library actually in use at run time.
    return std::string("vellumbra-host ") + VELLUMBRA_VERSION + " (" + sf_version_string() + ")";
}
