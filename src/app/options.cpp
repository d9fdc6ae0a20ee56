/*
 * Turns the command line into an Options value, or into an exit code when the program should stop
 * at once. The parser fills the fields of `o` and a few local strings first. The rest of the try
 * block then converts the numbers held as text and refuses combinations that cannot work, throwing
 * the parser's own error type so that these failures reach the same handlers as malformed
 * arguments. A field whose option is absent keeps what the caller passed in, except the render
 * scale of a screenshot run.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
// g++ 12 with the sanitizers on says the std::function of a regex automaton state "may be used
// uninitialized" where a state is moved (-Wmaybe-uninitialized): the move copies it only from a
// state that holds one, which the compiler cannot follow. A false positive inside the standard
// library, silenced for that header alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace fw::app {

namespace {
/// A count of frames from 1 to 2^63-1, read here: the option parser lets a number beyond 64 bits
/// through as the largest one.
int64_t FrameCount(const std::string& option, const std::string& text) {
  int64_t n = 0;
  // from_chars stops at the first character that is no digit and still reports success, so the end
  // is compared too: "10k" gives n = 10 with `end` at the k, and is refused. A number above 2^63-1
  // comes back as an error in `ec`, while "0" and "-3" parse well and fail on n < 1.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 1)
    throw CLI::ValidationError(option,
                               "expected a whole number of frames from 1 to 2^63-1, got " + text);
  return n;
}
}  // namespace

// Fields are written while parsing goes on, so after a returned exit code `o` may be half filled
// and is not to be used for a run.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"Fuseway: a runner game, and the engine under it."};
  cli.set_version_flag("--version", FUSEWAY_VERSION, "Print the version and exit");
  cli.add_flag("--verbose", o.verbose,
               "Show every log line on the terminal but debug lines (--log-level info)");
  // The transformer swaps a name for its enum value before the option is converted, and ignores
  // case: "Warning" and "warning" both give LogLevel::Warning.
  const std::map<std::string, LogLevel> levels{{"debug", LogLevel::Debug},
                                               {"info", LogLevel::Info},
                                               {"notice", LogLevel::Notice},
                                               {"warning", LogLevel::Warning},
                                               {"error", LogLevel::Error}};
  cli.add_option("--log-level", o.terminalLog,
                 "Lowest level of the lines the terminal shows: debug, info, notice (the "
                 "default: results and problems), warning or error")
      ->transform(CLI::CheckedTransformer(levels, CLI::ignore_case));
  cli.add_flag("--headless", o.headless, "Run without a window, audio or GL");
  cli.add_option("--data-dir", o.dataDir, "Folder of the preference store and the log");
  cli.add_option("--assets", o.assetsDir, "Folder of scenes and resources");
  cli.add_option("--scene", o.scene, "Scene to start with");
  // Options bind to these strings by reference and are filled in cli.parse, so the strings have to
  // live until then. They stay text because FrameCount applies the exact 64-bit limits afterwards.
  std::string frames, screenshotFrame;
  cli.add_option("--frames", frames, "Run this many frames, then exit 0");
  cli.add_option("--fps", o.fps, "Fixed frame rate of headless runs")
      ->check(CLI::Range(1.0, 1000.0));
  std::string jitter;
  cli.add_option("--jitter", jitter,
                 "Headless frame times drawn from 8 to 50 ms with this seed, instead of 1/--fps");
  std::string seed;
  cli.add_option("--seed", seed, "Seed of the random numbers (0 to 2^64-1)");
  cli.add_option("--input", o.inputFile, "Input script (JSON steps) for the pointer");
  cli.add_flag("--touch", o.touch, "The scripted pointer is a finger, not the mouse");
  cli.add_flag("--watch-assets", o.watchAssets,
               "In a window, reload the level when a file under assets/ changes (F5: now)");
  cli.add_flag("--dev", o.dev, "Developer mode: the play screen's test controls");
  cli.add_flag("--autoplay", o.autoplay,
               "The built-in autoplayer plays (the default headless without --input)");
  cli.add_option("--level", o.level,
                 "Start at level N, or play one level file, without storing it unless won");
  // Zero is refused here, so a limit that is set is at least one result; with no limit given the
  // optional stays empty.
  cli.add_option("--levels", o.levels,
                 "The autoplayer quits after this many level results (headless default 3)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--record", o.recordFile,
                 "Write the run's input, seed, clock and starting store as a file --input replays");
  cli.add_option("--trace", o.traceFile, "Write a trace of the run (JSON lines)");
  cli.add_option("--watch", o.watch, "Comma list of Type.field or Object.position/euler to trace");
  std::string size;
  cli.add_option("--size", size,
                 "Screen size in pixels, WxH (window: 540x960, headless: 1080x1920)");
  cli.add_option("--screenshot", o.screenshot,
                 "Write frame --screenshot-frame as a PNG file, then exit");
  cli.add_option("--screenshot-frame", screenshotFrame, "Frame of the screenshot (from 1)");
  cli.add_flag("--fixed-step", o.fixedStep,
               "In a window, advance 1/--fps per frame: a slow machine plays the same run slower");
  std::string renderScale;
  cli.add_option("--render-scale", renderScale,
                 "In a window, the scene's resolution: 'auto' (chosen to hold the frame rate; "
                 "the default but for screenshots, which draw at 1) or 0.1 to 1 of the screen's");
  try {
    cli.parse(argc, argv);
    // Checked here as well as by the validators: a range check lets NaN through.
    if (!std::isfinite(o.fps) || o.fps < 1.0 || o.fps > 1000.0)
      throw CLI::ValidationError("--fps", "expected a frame rate from 1 to 1000");
    // count() tells an option given with an empty value from one left out: an empty --frames
    // reaches FrameCount and is an error, where a test for an empty string would silently run
    // without a limit.
    if (cli.count("--frames")) o.frames = FrameCount("--frames", frames);
    if (cli.count("--screenshot-frame"))
      o.screenshotFrame = FrameCount("--screenshot-frame", screenshotFrame);
    if (cli.count("--seed")) {
      // Reading into an unsigned type makes from_chars refuse a minus sign, so "-1" is an error
      // and does not wrap to 2^64-1. The whole range of the type is valid, hence no range test as
      // in FrameCount.
      const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), o.seed);
      if (seed.empty() || ec != std::errc() || end != seed.data() + seed.size())
        throw CLI::ValidationError("--seed", "expected a whole number from 0 to 2^64-1");
    }
    if (cli.count("--jitter")) {
      // Parsed into a plain integer first because o.jitter is an optional: it is set only once the
      // text and the companion options have passed, and a set value is what marks the run as
      // jittered.
      uint64_t value = 0;
      const auto [end, ec] = std::from_chars(jitter.data(), jitter.data() + jitter.size(), value);
      if (jitter.empty() || ec != std::errc() || end != jitter.data() + jitter.size())
        throw CLI::ValidationError("--jitter", "expected a seed, a whole number from 0 to 2^64-1");
      if (cli.count("--fps"))
        throw CLI::ValidationError("--jitter", "draws its own frame times: drop --fps");
      if (!o.headless)
        throw CLI::ValidationError("--jitter",
                                   "gives headless runs their frame times: add --headless");
      o.jitter = value;
    }
    // An empty dataDir in Options stands for the default folder, so an empty name given on purpose
    // is refused here, or it would quietly select that default.
    if (cli.count("--data-dir") && o.dataDir.empty())
      throw CLI::ValidationError("--data-dir", "needs a folder name");
    if (cli.count("--level") && o.level.empty())
      throw CLI::ValidationError("--level", "expected a level number or a level file, got nothing");
    if (!size.empty()) {
      std::smatch m;
      // The pattern has to match the whole text, and five digits at most keep std::stoi clear of
      // overflow. "99999x100" therefore gets through the pattern and is refused by the range test
      // below.
      if (!std::regex_match(size, m, std::regex(R"((\d{1,5})x(\d{1,5}))")))
        throw CLI::ValidationError("--size", "expected WxH, for example 1080x1920");
      o.width = std::stoi(m[1]);
      o.height = std::stoi(m[2]);
      if (o.width < 16 || o.height < 16 || o.width > 16384 || o.height > 16384)
        throw CLI::ValidationError("--size", "each side must be 16 to 16384 pixels");
    }
    // Three outcomes: "auto" leaves renderScale empty even with a screenshot, a number sets it,
    // and no option at all sets it to 1 when a screenshot is asked for.
    if (cli.count("--render-scale") && renderScale != "auto") {
      // strtof: the browser's libc++ has no from_chars for floats.
      char* end = nullptr;
      const float scale = std::strtof(renderScale.c_str(), &end);
      // The range is tested as "not inside" rather than "outside" because each comparison with NaN
      // is false: "nan" is text strtof accepts, and this form refuses it. `end` catches trailing
      // text, as in "0.5x".
      if (renderScale.empty() || end != renderScale.c_str() + renderScale.size() ||
          !(scale >= 0.1f && scale <= 1.0f))
        throw CLI::ValidationError("--render-scale", "expected auto or a number from 0.1 to 1");
      o.renderScale = scale;
    } else if (!cli.count("--render-scale") && !o.screenshot.empty()) {
      o.renderScale = 1.0f;  // a screenshot is the same image on every run
    }
    // The checks from here on compare options with each other, so they need the parse to be
    // complete; the order of the options on the command line makes no difference.
    if (!o.screenshot.empty() && o.headless)
      throw CLI::ValidationError(
          "--screenshot", "needs a window (drop --headless; SDL_VIDEODRIVER=offscreen works)");
    if (!o.watch.empty() && o.traceFile.empty())
      throw CLI::ValidationError("--watch", "needs --trace FILE");
  } catch (const CLI::CallForHelp&) {
    // The help and version exceptions derive from ParseError, so their handlers must stand before
    // the general one; after it, --help would print an error and return 2. Requested text goes to
    // standard output, errors to standard error.
    std::fputs(cli.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("fuseway %s\n", FUSEWAY_VERSION);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "fuseway: %s\n\n%s", e.what(), cli.help().c_str());
    return 2;
  }
  // No exit code: the arguments are good and the run goes on.
  return std::nullopt;
}

}  // namespace fw::app
