// A module that code asks for and nobody installed is the same fatal error in every build: it
// names the module and the call that installs it.
#include <gtest/gtest.h>

#include <functional>

#include "platform/physics/physics.h"
#include "platform/storage/storage.h"
#include "platform/tween/tween.h"

namespace fw {
namespace {

TEST(MissingModuleDeathTest, NamesTheModuleAndItsInstallCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* module;
    std::function<void(Engine&)> ask;
    const char* message;
  };
  const Case cases[] = {
      {"physics", [](Engine& e) { Physics::Of(e); },
       "no physics module in this engine: call InstallPhysics\\(engine\\)"},
      {"tween", [](Engine& e) { Tweens::Of(e); },
       "no tween module in this engine: call InstallTweens\\(engine\\)"},
      {"preferences", [](Engine& e) { Preferences::Of(e); },
       "no preferences module in this engine: call InstallStorage\\(engine, store\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    EXPECT_DEATH(
        {
          Engine engine(EngineSettings{});
          c.ask(engine);
        },
        c.message);
  }
}

}  // namespace
}  // namespace fw
