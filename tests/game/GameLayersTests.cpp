/*
 * Checks one collision table from three sides: names to layer numbers and back, which pairs of
 * layers collide, and the copy of those pairs inside a physics object. The pair checks run over
 * all 32 layer numbers, so layers without a name are held to the same rules as named ones.
 */
#include "game/GameLayers.h"

#include "runtime/physics/Physics.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

TEST(GameLayersTest, EveryNamedLayerHasOneNumberAndBack) {
    const char* names[] = {"Default", "Water", "PlayerVehicle", "PlayerVehicleParts", "PlayerWheels",
                           "EnemyVehicle", "EnemyVehicleParts", "EnemyWheels", "PlayerProjectile",
                           "EnemyProjectile", "Clickable", "SkipEncounter", "Destroyed", "Ragdoll"};
    // Collects the bits met so far, so a second name with an already used number fails the `&`
    // check.
    std::uint32_t seen = 0;
    for (const char* name : names) {
        const auto layer = NameToLayer(name);
        ASSERT_TRUE(layer.has_value()) << name;
        EXPECT_EQ(LayerToName(*layer), name);
        EXPECT_EQ(seen & LayerBit(*layer), 0u) << name;
        seen |= LayerBit(*layer);
    }
    // Lookup is case-sensitive, a number without a name gives empty text, and numbers outside 0 to
    // 31 give an empty mask.
    EXPECT_FALSE(NameToLayer("clickable").has_value());
    EXPECT_EQ(LayerToName(31), "");
    EXPECT_EQ(LayerBit(32), 0u);
    EXPECT_EQ(LayerBit(-1), 0u);
}

TEST(GameLayersTest, TheMatrixIsSymmetricAndKeepsTheSidesApart) {
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            EXPECT_EQ(LayersCollide(a, b), LayersCollide(b, a)) << a << " " << b;
    using namespace Layers;
    // Each pair stands here in one order only; the symmetry loop above covers the other.
    struct Case {
        int a, b;
        bool collide;
    };
    const Case cases[] = {
        {PlayerVehicle, Default, true},           {PlayerVehicle, EnemyVehicle, true},
        {PlayerVehicle, PlayerVehicle, false},    {PlayerVehicle, SkipEncounter, true},
        {EnemyVehicle, SkipEncounter, false},     {PlayerProjectile, PlayerVehicle, false},
        {PlayerProjectile, EnemyVehicleParts, true}, {EnemyProjectile, PlayerVehicleParts, true},
        {EnemyProjectile, EnemyVehicle, false},   {PlayerWheels, Default, true},
        {PlayerWheels, EnemyVehicle, false},      {Destroyed, Default, true},
        {Destroyed, PlayerVehicle, false},        {Ragdoll, Destroyed, true},
        {Clickable, Default, false},              {Clickable, PlayerProjectile, false},
        {Water, EnemyProjectile, true},
    };
    for (const auto& [a, b, collide] : cases)
        EXPECT_EQ(LayersCollide(a, b), collide) << LayerToName(a) << " / " << LayerToName(b);
}

TEST(GameLayersTest, TheMatrixIsWrittenIntoThePhysicsWhole) {
    Runtime::Physics physics;
    ApplyLayerCollisions(physics);
    // The physics stores the opposite sense: a pair that collides must read back as not ignored.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            EXPECT_EQ(physics.GetIgnoreLayerCollision(a, b), !LayersCollide(a, b)) << a << " " << b;
}

} // namespace
} // namespace Game
