#include "play/tile_contacts.h"

#include <gtest/gtest.h>

#include "gameplay_fixture.h"
#include "play/sound_manager.h"

namespace tess::testing {
namespace {

using packs::Pack;
using play::MovebleObjectManager;

// Beginner level 2: two tiles on trays 0 and 1, two slots, four tray cells.
class TileContactsTest : public ::testing::Test {
 protected:
  GameplayWorld w{Pack::Beginner, {fixtureBoard(2, 2)}, 2};
  Entity& t0 = w.tile(2, 0);
  Entity& t1 = w.tile(2, 1);
  Vec3 home0 = w.tray(2, 0).position();
  Vec3 home1 = w.tray(2, 1).position();

  // Carries a tile to a point with the pointer held, as a drag would (so leaving its old cell
  // is ignored), then lets go and waits `frames` frames.
  void dropAt(Entity& tile, const Vec3& p, int frames = 4) {
    w.pressEmpty();
    w.step();
    tile.setPosition(p);
    w.step(2);
    w.world.pointerUp();
    w.step(frames);
  }
  Vec3 lastTray(Entity& tile) { return tile.get<MovebleObjectManager>()->lastTrayPosition(); }
};

TEST_F(TileContactsTest, TraySnapRemembersTheCellAndSlotSnapDoesNot) {
  const Vec3 cell = w.tray(2, 3).position();
  dropAt(t0, cell + Vec3(0.3f, 0.0f, -0.2f));
  EXPECT_EQ(t0.position(), cell);
  EXPECT_EQ(lastTray(t0), cell);

  const Vec3 slot = w.slot(2, 1).position();
  dropAt(t0, slot + Vec3(-0.25f, 0.0f, 0.3f));
  EXPECT_EQ(t0.position(), slot);
  EXPECT_EQ(lastTray(t0), cell);

  // Off the board it goes back to the cell it last snapped onto, not its start.
  dropAt(t0, Vec3(7.6f, 0.0f, 0.0f));
  EXPECT_EQ(t0.position(), cell);
}

TEST_F(TileContactsTest, LooseTilesThatTouchBothGoToTheirStart) {
  dropAt(t0, w.tray(2, 3).position());  // t0's last tray cell is now tray 3
  ASSERT_EQ(lastTray(t0), w.tray(2, 3).position());
  dropAt(t0, t1.position() + Vec3(0.0f, 0.0f, 0.9f));
  EXPECT_EQ(t0.position(), home0);
  EXPECT_EQ(t1.position(), home1);
}

// The contact rule itself, the same for begin, continue and end: first matching tag acts.
TEST_F(TileContactsTest, ContactRuleByTagOfTheOther) {
  dropAt(t0, w.tray(2, 2).position());
  dropAt(t1, w.slot(2, 1).position());
  ASSERT_EQ(t1.tag(), "StaticObject");
  auto* m0 = t0.get<MovebleObjectManager>();
  auto* m1 = t1.get<MovebleObjectManager>();
  const Vec3 away(2.0f, 0.0f, 0.5f);

  // Loose on placed: the loose tile goes to its last tray cell, the placed one to its start.
  t0.setPosition(away);
  m0->onContactBegin(t1);
  m1->onContactBegin(t0);
  EXPECT_EQ(t0.position(), w.tray(2, 2).position());
  EXPECT_EQ(t1.position(), home1);

  t0.setPosition(away);
  m0->onContactEnd(w.fixed(2, 0));  // a fixed tile: back to the last tray cell
  EXPECT_EQ(t0.position(), w.tray(2, 2).position());
  t0.setPosition(away);
  t1.setTag("MovebleObject");
  m0->onContactStay(t1);  // a loose tile: back to the start
  EXPECT_EQ(t0.position(), home0);
  m0->onContactEnd(w.slot(2, 0));  // a slot: onto it, last tray cell kept
  EXPECT_EQ(t0.position(), w.slot(2, 0).position());
  EXPECT_EQ(lastTray(t0), w.tray(2, 2).position());
  Entity& stranger = w.at("LevelNoText");
  m0->onContactBegin(stranger);  // any other tag does nothing
  EXPECT_EQ(t0.position(), w.slot(2, 0).position());
}

TEST_F(TileContactsTest, DropSoundOnTouchingATile) {
  const int drops = w.sounds("drop");
  auto* sound = w.slot(2, 0).get<play::DropSound>();  // slots carry the drop sound
  sound->onContactBegin(t1);                          // loose
  sound->onContactBegin(w.fixed(2, 0));               // fixed or placed
  sound->onContactBegin(w.tray(2, 3));                // not a tile
  EXPECT_EQ(w.sounds("drop"), drops + 2);
}

TEST_F(TileContactsTest, NothingSnapsReturnsPullsOrSoundsWhileThePointerIsHeld) {
  w.pressEmpty();
  w.step();
  const Vec3 nearCell = w.tray(2, 3).position() + Vec3(0.3f, 0.0f, 0.0f);
  const Vec3 nearSlot = w.slot(2, 1).position() + Vec3(0.3f, 0.0f, 0.0f);
  const Vec3 offBoard(8.0f, 0.0f, 0.0f);
  t0.setPosition(nearCell);
  t1.setPosition(nearSlot);
  w.step(3);
  w.slot(2, 1).get<play::DropSound>()->onContactBegin(t1);
  EXPECT_EQ(t0.position(), nearCell);
  EXPECT_EQ(t1.position(), nearSlot);
  EXPECT_EQ(w.sounds("drop"), 0);
  t1.setPosition(offBoard);
  w.step();
  EXPECT_EQ(t1.position(), offBoard);

  w.world.pointerUp();
  w.step(3);
  EXPECT_EQ(t0.position(), w.tray(2, 3).position());
  EXPECT_EQ(t1.position(), home1);
}

struct EdgeCase {
  float x;
  float z;
  bool returns;
};

class OffBoardTest : public TileContactsTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(OffBoardTest, ReturnsOnlyStrictlyOutsideTheArea) {
  const EdgeCase c = GetParam();
  const Vec3 p(c.x, 0.0f, c.z);
  // Returns in its first per-frame call with the pointer up: the release frame.
  dropAt(t0, p, 1);
  EXPECT_EQ(t0.position(), c.returns ? home0 : p);
}

INSTANTIATE_TEST_SUITE_P(Edges, OffBoardTest,
                         ::testing::Values(EdgeCase{7.5f, 0.0f, false}, EdgeCase{7.6f, 0.0f, true},
                                           EdgeCase{-7.5f, 0.0f, false}, EdgeCase{-7.6f, 0.0f, true},
                                           EdgeCase{0.0f, 3.5f, false}, EdgeCase{0.0f, 3.6f, true},
                                           EdgeCase{0.0f, -4.5f, false}, EdgeCase{0.0f, -4.6f, true}));

TEST(SoundManager, KeepsTheVolumeAtTheStoredSound) {
  engine::World world;
  world.registerScene("Sfx", [](Engine& e) {
    Entity& s = e.createEntity("Sfx");
    s.add<AudioSource>().volume = 1.0f;
    s.add<play::SoundManager>();
  });
  world.loadScene("Sfx");
  world.step(0.016f);
  auto* source = world.findByPath("Sfx")->get<AudioSource>();
  EXPECT_EQ(source->volume, 0.0f);  // absent reads 0
  world.prefs().setFloat("Sound", 0.35f);
  world.step(0.016f);
  EXPECT_EQ(source->volume, 0.35f);
}

}  // namespace
}  // namespace tess::testing
