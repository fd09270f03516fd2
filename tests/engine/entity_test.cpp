// Entity transforms and component lookups: the shortcuts the engine takes every frame (offsets
// summed under translate-only parents, remembered component lookups) give the same answers as
// the plain definitions whatever is attached or changed later.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/world.h"

namespace tess {
namespace {

class Base : public ComponentOf<Base> {};
class Derived : public ComponentOf<Derived, Base> {};
class Other : public ComponentOf<Other> {};

TEST(EntityLookup, FindsTheFirstOfATypeOrDerivedAndSeesLaterAttachments) {
  engine::World world;
  Entity& e = world.createEntity("E");
  EXPECT_EQ(e.get<Base>(), nullptr);  // remembered as absent...
  auto& other = e.add<Other>();
  EXPECT_EQ(e.get<Base>(), nullptr);
  auto& derived = e.add<Derived>();
  EXPECT_EQ(e.get<Base>(), &derived);  // ...and found once attached
  auto& base = e.add<Base>();
  EXPECT_EQ(e.get<Base>(), &derived);
  EXPECT_EQ(e.get<Derived>(), &derived);
  EXPECT_EQ(e.get<Other>(), &other);

  std::vector<const Base*> all;
  e.forEach<Base>([&](const Base& b) { all.push_back(&b); });
  EXPECT_EQ(all, (std::vector<const Base*>{&derived, &base}));

  // More types asked for than are remembered: every answer stays right.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(e.get<Camera>(), nullptr);
    EXPECT_EQ(e.get<BoxCollider>(), nullptr);
    EXPECT_EQ(e.get<FallingBody>(), nullptr);
    EXPECT_EQ(e.get<Other>(), &other);
    EXPECT_EQ(e.get<Derived>(), &derived);
    EXPECT_EQ(e.get<Base>(), &derived);
  }
}

TEST(EntityLookup, ACopyFindsItsOwnComponents) {
  engine::World world;
  Entity& templ = world.createTemplate("T");
  templ.add<Derived>();
  ASSERT_NE(templ.get<Base>(), nullptr);
  Entity& copy = world.spawn(templ, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
  ASSERT_NE(copy.get<Base>(), nullptr);
  EXPECT_NE(copy.get<Base>(), templ.get<Base>());
  EXPECT_EQ(&copy.get<Base>()->entity(), &copy);
}

TEST(EntityTransform, PositionFollowsEveryAncestorChange) {
  engine::World world;
  Entity& root = world.createEntity("Root");
  Entity& mid = world.createEntity("Mid", &root);
  Entity& leaf = world.createEntity("Leaf", &mid);
  root.setLocalPosition({1.0f, 0.0f, 0.0f});
  mid.setLocalPosition({0.0f, 2.0f, 0.0f});
  leaf.setLocalPosition({0.0f, 0.0f, 3.0f});
  EXPECT_EQ(leaf.position(), Vec3(1.0f, 2.0f, 3.0f));

  const auto viaMatrix = [&] { return Vec3(leaf.worldMatrix() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)); };
  const auto near = [](const Vec3& a, const Vec3& b) { return glm::distance(a, b) < 1e-5f; };

  mid.setLocalScale({2.0f, 2.0f, 2.0f});
  EXPECT_TRUE(near(leaf.position(), viaMatrix()));
  EXPECT_TRUE(near(leaf.position(), {1.0f, 2.0f, 6.0f}));
  mid.setLocalScale(Vec3(1.0f));
  root.setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0.0f, 1.0f, 0.0f)));
  EXPECT_TRUE(near(leaf.position(), viaMatrix()));
  EXPECT_TRUE(near(leaf.position(), {4.0f, 2.0f, 0.0f}));
  root.setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(leaf.position(), Vec3(1.0f, 2.0f, 3.0f));  // translate-only again: exact sums

  leaf.setPosition({5.0f, 5.0f, 5.0f});
  EXPECT_EQ(leaf.localPosition(), Vec3(4.0f, 3.0f, 5.0f));
}

}  // namespace
}  // namespace tess
