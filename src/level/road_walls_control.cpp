/*
 * Treats a row of walls as one barrier: it picks the wall a throw should aim at, passes commands
 * on to all of them, and decides what happens when the character enters the trigger zone.
 * GetBombPoint remembers the wall it chose, and IsNoBlock answers for that wall, so aim first and
 * ask afterwards. Empty wall references are skipped throughout.
 */
#include "level/road_walls_control.h"

#include "character/character_control.h"
#include "level/road_wall.h"
#include "platform/physics/physics.h"

namespace fuseway {

namespace {
constexpr const char* kCharacterName = "Character";
}

void RoadWallsControl::Reflect(fw::TypeBuilder<RoadWallsControl>& t) {
  t.Field("m_roadWalls", &RoadWallsControl::roadWalls)
      .Field("m_bIsActive", &RoadWallsControl::isActive)
      .Field("m_iRecordLastWallIndex", &RoadWallsControl::recordLastWallIndex)
      .Op("DestroyAllWall", &RoadWallsControl::DestroyAllWall)
      .Op("ActiveBombsExplosion", &RoadWallsControl::ActiveBombsExplosion)
      .Op("DownWallAphla", &RoadWallsControl::DownWallAlpha);
}

fw::Transform* RoadWallsControl::GetBombPoint(float xValue, float offsetArea) {
  for (size_t i = 0; i < roadWalls.size(); ++i) {
    RoadWall* wall = roadWalls[i].get();
    if (!wall || !wall->IsInAreaX(xValue, offsetArea)) continue;
    // Recorded even when the wall has nothing left to claim. If walls 0 and 1 both cover x and 0
    // is fully claimed, the search moves on and records 1; if no wall covers x, the previous index
    // stays.
    recordLastWallIndex = static_cast<int>(i);
    if (fw::Transform* point = wall->GetBombPoint()) return point;
  }
  return nullptr;
}

bool RoadWallsControl::IsNoBlock() const {
  // An index outside the list, like a wall that is gone, counts as blocked.
  if (recordLastWallIndex < 0 || static_cast<size_t>(recordLastWallIndex) >= roadWalls.size())
    return false;
  const RoadWall* wall = roadWalls[static_cast<size_t>(recordLastWallIndex)].get();
  return wall && wall->IsNoBlock();
}

void RoadWallsControl::DestroyAllWall() {
  for (const auto& wall : roadWalls)
    if (RoadWall* w = wall.get()) w->ReduceAll();
}

void RoadWallsControl::ActiveBombsExplosion() {
  for (const auto& wall : roadWalls)
    if (RoadWall* w = wall.get()) w->ActiveExplosion();
}

void RoadWallsControl::DownWallAlpha() {
  // Walls already open ignore this, as SetWallAlpha checks for standing boxes.
  for (const auto& wall : roadWalls)
    if (RoadWall* w = wall.get()) w->SetWallAlpha(0.3f);
}

void RoadWallsControl::OnTriggerEnter(fw::Collider& other) {
  fw::GameObject& g = other.gameObject();
  if (g.name != kCharacterName) return;
  const float x = g.transform().position().x;
  for (const auto& wall : roadWalls) {
    RoadWall* w = wall.get();
    if (!w || !w->IsInAreaX(x, 0)) continue;
    // Tests boxes knocked out, not claimed: a wall whose last bomb is still in flight stops the
    // character. The zero offset above keeps to the wall's own strip.
    if (w->IsNoBlock()) {
      isActive = false;
    } else if (auto* character = g.GetComponent<CharacterControl>()) {
      character->ImpactWall();
      // The zone's volume spans the boxes' depth: its near face is the boxes' front.
      if (const auto* volume = GetComponent<fw::BoxCollider>())
        character->StandClearOf(transform().TransformPoint(volume->center).z -
                                volume->size.z * 0.5f * transform().lossyScale().z);
    }
  }
}

void RoadWallsControl::OnTriggerExit(fw::Collider& other) {
  if (other.gameObject().name == kCharacterName) DownWallAlpha();
}

}  // namespace fuseway
