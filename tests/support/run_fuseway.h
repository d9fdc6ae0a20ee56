// The built fuseway executable as a child process, for the tests of its command line and of whole
// runs: what it exits with and what it prints. Link fw_test_run_fuseway.
//
//   const fw::test::Exit r = fw::test::RunFuseway("--headless --frames 3 --data-dir " + dir);
//   EXPECT_EQ(r.code, 0) << r.err;
#pragma once

#include <string>

namespace fw::test {

struct Exit {
  int code = -1;  // the exit status; -1 when the process did not exit by itself (a signal)
  std::string out, err;
};

/// Runs fuseway with `args` (words for the shell: quote what holds spaces or commas) and `env`
/// (assignments such as "SDL_VIDEODRIVER=offscreen" put before the command); standard output and
/// error are read back once it has ended.
Exit RunFuseway(const std::string& args, const std::string& env = "");

/// Runs fuseway with `args` and sends it `signal` as soon as the file `once` exists (a file the run
/// makes while it starts, its log say); what it printed is not kept.
Exit RunFusewaySignalled(const std::string& args, const std::string& once, int signal);

}  // namespace fw::test
