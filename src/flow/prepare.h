// The boot scene's one component: records the login stamps, then opens the play scene.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/core.h"

namespace fuseway {

/// A login stamp: the instant as 100 ns ticks since 0001-01-01 UTC in bits 0-61, with bit 63 set
/// and bit 62 clear to mark a local-time value; written as a signed decimal (hence negative).
int64_t LoginStamp(std::time_t utcSeconds, int64_t subSecondTicks = 0);

class Prepare final : public fw::Component {
  FW_COMPONENT(Prepare)
 public:
  static void Reflect(fw::TypeBuilder<Prepare>&) {}
  void OnFirstFrame() override;

 private:
  void FirstLoginMark();
  void LoginMark();
};

}  // namespace fuseway
