// PreferenceCounter: a designer's counter that outlives the process (launches, sessions played).
// It adds one to an int preference when its object is created, flushes at once, and logs the
// new count, so a level can react to "the third launch" and a test can see runs add up.
#include "platform/core/log.h"
#include "platform/storage/storage.h"

namespace fw {

namespace {

class PreferenceCounter final : public Component {
  FW_COMPONENT(PreferenceCounter)
 public:
  std::string key = "launches";
  int count = 0;

  static void Reflect(TypeBuilder<PreferenceCounter>& t) {
    t.Field("key", &PreferenceCounter::key).Field("count", &PreferenceCounter::count);
  }

  void OnCreate() override {
    auto* prefs = engine().GetModule<Preferences>();
    if (!prefs) {
      Log::Warning("preferences: no store in this engine; '" + gameObject().path() +
                   "' counts nothing");
      return;
    }
    count = prefs->GetInt(key) + 1;
    prefs->SetInt(key, count);
    (void)prefs->Flush();  // a failure is logged by the store
    Log::Info("preferences: " + key + " = " + std::to_string(count));
  }
};

}  // namespace

Preferences& InstallStorage(Engine& engine, std::unique_ptr<Preferences> store) {
  RegisterStorageComponents(engine.types());
  return static_cast<Preferences&>(engine.AddModule(std::move(store)));
}

void RegisterStorageComponents(TypeRegistry& types) {
  types.Add<PreferenceCounter>();
}

}  // namespace fw
