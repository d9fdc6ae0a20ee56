#include "support/run_fuseway.h"

#include <gtest/gtest.h>
#include <signal.h>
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

Exit RunFusewaySignalled(const std::string& args, const std::string& once, int signal) {
  const std::string cmd = std::string("exec ") + FUSEWAY_BINARY + " " + args + " 2>/dev/null";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Exit r;
  int status = 0;
  // Until the file is there, or the run has ended without making it.
  while (!std::filesystem::exists(once)) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      r.err = "the run ended before " + once + " was made";
      return r;
    }
    ::usleep(1000);
  }
  ::kill(pid, signal);
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace fw::test
