/*
 * Flips a two-state button and swaps its picture to match.
 */
#include "ui/switch.h"

#include "ui/audio_manager.h"

void Switch::Toggle() {
  PlayTapSound();
  IsOn = !IsOn;
  if (img) img->sprite = IsOn ? spOn : spOff;
}
