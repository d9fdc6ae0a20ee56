#include "support/run_fuseway.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_world.h"

namespace fw::test {

Exit RunFuseway(const std::string& args, const std::string& env) {
  // A pair of files per call: a test may run the binary again before reading what the first run
  // printed.
  static int calls = 0;
  const std::string base =
      testing::TempDir() + "fw-run-" + std::to_string(::getpid()) + "-" + std::to_string(calls++);
  const std::string out = base + ".out", err = base + ".err";
  const std::string cmd =
      (env.empty() ? "" : env + " ") + FUSEWAY_BINARY + " " + args + " 2>" + err + " >" + out;
  const int status = std::system(cmd.c_str());
  Exit r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  std::error_code ec;
  std::filesystem::remove(out, ec);
  std::filesystem::remove(err, ec);
  return r;
}

}  // namespace fw::test
