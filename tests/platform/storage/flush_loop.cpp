// Flushes the preference store in a loop until killed: the victim of the kill test. Each round
// writes a counter and a string derived from it in one flush, then prints the counter, so the
// test knows which values were committed before the kill.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/storage/storage.h"

namespace {

std::string TextFor(int n) {
  // Long enough to span several database pages, so a kill can land between page writes.
  return "round " + std::to_string(n) + " " + std::string(6000, static_cast<char>('a' + n % 26));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: flush_loop STORE\n");
    return 2;
  }
  auto prefs = fw::Preferences::Open(argv[1]);
  if (!prefs->persistent()) return 3;
  for (int n = prefs->GetInt("counter");;) {
    ++n;
    prefs->SetInt("counter", n);
    prefs->SetString("text", TextFor(n));
    if (n % 7 == 0) {
      prefs->DeleteKey("odd");
    } else {
      prefs->SetInt("odd", n);
    }
    if (!prefs->Flush().ok()) return 4;
    const std::string line = std::to_string(n) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) return 5;
  }
}
