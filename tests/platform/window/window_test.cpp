// The window on a real X server (Xvfb, started by the test), with and without a window manager:
// F11's fullscreen toggle must leave the drawable size the game reads equal to the window the
// server shows, and two toggles must bring the window back to its own size. Without a window
// manager SDL's own fullscreen granted nothing and still reported the display's size, and a
// second toggle kept it; with one (openbox, when installed) the manager does the work.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/window.h"
#include "support/offscreen_gl.h"
// After the engine's headers: X11's defines names (Status, None, Bool) that they use.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

extern char** environ;

namespace fw {
namespace {

std::string Which(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (std::filesystem::exists(std::string(dir) + "/" + program))
      return std::string(dir) + "/" + program;
  return "";
}

pid_t Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

/// An X server of its own on a free display (Xvfb picks it and writes its number to a pipe), and
/// optionally a window manager on it; both end with the object.
class XServer {
 public:
  XServer() {
    const std::string xvfb = Which("Xvfb");
    if (xvfb.empty()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    server_ = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp"});
    ::close(fds[1]);
    char buf[16] = {};
    const ssize_t n = server_ > 0 ? ::read(fds[0], buf, sizeof buf - 1) : -1;
    ::close(fds[0]);
    if (n <= 0) return;
    display_ = ":" + std::string(buf, static_cast<size_t>(n - (buf[n - 1] == '\n' ? 1 : 0)));
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    test::PrepareOffscreenGl();  // Mesa's libraries kept for the leak checker
  }
  ~XServer() {
    for (pid_t p : {manager_, server_})
      if (p > 0) {
        ::kill(p, SIGTERM);
        ::waitpid(p, nullptr, 0);
      }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return !display_.empty(); }

  /// Starts openbox and waits until it has claimed the display as its manager.
  bool StartWindowManager() {
    const std::string openbox = Which("openbox");
    if (openbox.empty()) return false;
    manager_ = Spawn({openbox});
    Display* d = XOpenDisplay(display_.c_str());
    if (!d) return false;
    bool running = false;
    for (int i = 0; i < 1000 && !running; ++i) {
      const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      running = check != None &&
                XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType,
                                   &type, &format, &count, &after, &data) == Success &&
                count == 1;
      if (data) XFree(data);
      if (!running) ::usleep(10'000);
    }
    XCloseDisplay(d);
    return running;
  }

 private:
  std::string display_;
  pid_t server_ = -1;
  pid_t manager_ = -1;
};

using Size = std::pair<int, int>;
Size Of(Screen s) {
  return {s.width, s.height};
}

/// The window's size as the X server has it.
Size ServerSize(const Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window.handle(), &info) || info.subsystem != SDL_SYSWM_X11) return {};
  XWindowAttributes a{};
  XSync(info.info.x11.display, False);
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return {};
  return {a.width, a.height};
}

/// Lets the server and the manager answer: events are pumped until the drawable size and the
/// server's size agree on `want` (a manager works in its own time), or a few seconds pass.
void Settle(const Window& window, Size want) {
  for (int i = 0; i < 400; ++i) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (Of(window.drawableSize()) == want && ServerSize(window) == want) return;
    SDL_Delay(10);
  }
}

void ToggleTwice(bool withManager) {
  XServer x;
  if (!x.ok()) GTEST_SKIP() << "no Xvfb here";
  if (withManager && !x.StartWindowManager()) GTEST_SKIP() << "no openbox here";
  Result<std::unique_ptr<Window>> opened = Window::Open({540, 960, "fullscreen test", 60.0});
  ASSERT_TRUE(opened.ok()) << opened.message();
  Window& window = **opened;
  const Size windowed{540, 960};
  const Size display{1280, 1024};
  Settle(window, windowed);
  ASSERT_EQ(Of(window.drawableSize()), windowed);

  window.ToggleFullscreen();
  Settle(window, display);
  EXPECT_TRUE(window.fullscreen());
  EXPECT_EQ(Of(window.drawableSize()), display);
  EXPECT_EQ(ServerSize(window), display) << "the frame the game draws is the window shown";

  window.ToggleFullscreen();
  Settle(window, windowed);
  EXPECT_FALSE(window.fullscreen());
  EXPECT_EQ(Of(window.drawableSize()), windowed);
  EXPECT_EQ(ServerSize(window), windowed);
}

TEST(WindowFullscreen, TwoTogglesWithoutAWindowManagerCoverTheDisplayAndComeBack) {
  ToggleTwice(false);
}

TEST(WindowFullscreen, TwoTogglesUnderAWindowManagerGoFullscreenAndComeBack) {
  ToggleTwice(true);
}

}  // namespace
}  // namespace fw
