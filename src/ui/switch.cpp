/*
 * Flips IsOn before choosing the sprite, so the picture shows the new state.
 */
#include "ui/switch.h"

#include "ui/audio_manager.h"

namespace fuseway {

void Switch::Toggle() {
  PlayTapSound();
  IsOn = !IsOn;
  if (img) img->sprite = IsOn ? spOn : spOff;
}

}  // namespace fuseway
