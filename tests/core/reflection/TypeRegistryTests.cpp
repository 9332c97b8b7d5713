/*
 * Checks a registry that gives C++ types stored names, finds them again by current or former name,
 * and creates and inspects objects through what was registered. The fixture records a small class
 * tree, a generic type and a class with containers, with errors set to throw; tests query that
 * registry or add to it. Stored names carry a module after a comma and generic names nest their
 * arguments in brackets, so one lookup may have to resolve several names. Registration order
 * matters: it decides which type owns an unqualified name and how derived types are listed.
 */
#include "core/reflection/TypeRegistry.h"

#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Velmora::TypeInfo;
using Velmora::TypeKind;
using Velmora::TypeRegistry;

struct IPet {
    virtual ~IPet() = default;
};
// Speak is pure virtual, so an Animal can't be created on its own; the queries and factories below
// rely on that.
struct Animal {
    virtual ~Animal() = default;
    virtual void Speak() = 0;
    std::string name;
    int legs = 4;
};
struct Dog : Animal, IPet {
    void Speak() override {}
    bool barks = true;
};
struct Puppy : Dog {
    int age = 0;
};
struct Cat : Animal {
    void Speak() override {}
};
struct Named {
    Named() = default;
    Named(std::string n, int c) : name(std::move(n)), count(c) {}
    std::string name;
    int count = 0;
};
template <typename T> struct Cell { T value{}; };
struct Shelter {
    std::vector<std::shared_ptr<Animal>> animals;
    std::map<std::string, int> counts;
};

class TypeRegistryTest : public ::testing::Test {
protected:
    ~TypeRegistryTest() override { Velmora::Exceptions::Deinitialize(); }
    TypeRegistryTest() {
        Velmora::Exceptions::Initialize(nullptr); // errors are thrown
        types.Record<IPet>("Game.IPet", "Game").Interface();
        types.Record<Animal>("Game.Animal", "Game").Field("name", &Animal::name).Field("legs", &Animal::legs);
        types.Record<Dog>("Game.Dog", "Game").Base<Animal>().Implements<IPet>().Field("barks", &Dog::barks);
        // Game.Pup is given without a module, while Game.Kitty below has one; the lookups of
        // former names depend on that difference.
        types.Record<Puppy>("Game.Puppy", "Game")
            .Base<Dog>()
            .Field("age", &Puppy::age)
            .FormerlyKnownAs("Game.Pup");
        types.Record<Cat>("Game.Cat", "Game").Base<Animal>().FormerlyKnownAs("Game.Kitty, Legacy");
        types.Record<Named>("Game.Named", "Game").ConstructibleFrom<std::string, int>();
        // The definition comes first, because each instance is recorded against it together with
        // its argument types.
        cell = &types.GenericDefinition("Game.Cell`1", "Game");
        types.GenericRecord<Cell<int>>(*cell, {&types.Of<int>()});
        types.GenericRecord<Cell<Puppy>>(*cell, {&types.Of<Puppy>()});
        types.Record<Shelter>("Game.Shelter", "Game")
            .Field("animals", &Shelter::animals)
            .Field("counts", &Shelter::counts);
    }
    TypeRegistry types;
    const TypeInfo* cell = nullptr;
};

TEST_F(TypeRegistryTest, StoredNamesOfScalarsRecordsGenericsAndContainers) {
    // A scalar takes a System name whatever its C++ name is, a container takes a generic name with
    // one bracket per argument, and a shared_ptr is stored under the name of the type it points
    // to.
    const struct {
        const TypeInfo* type;
        const char* stored;
    } cases[] = {
        {&types.Of<int>(), "System.Int32, mscorlib"},
        {&types.Of<std::string>(), "System.String, mscorlib"},
        {&types.Of<Dog>(), "Game.Dog, Game"},
        {&types.Of<Cell<int>>(), "Game.Cell`1[[System.Int32, mscorlib]], Game"},
        {&types.Of<std::vector<int>>(),
         "System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib"},
        {&types.Of<std::map<std::string, bool>>(), "System.Collections.Generic.Dictionary`2[[System.String, "
                                                   "mscorlib],[System.Boolean, mscorlib]], mscorlib"},
        {&types.Of<std::shared_ptr<Animal>>(), "Game.Animal, Game"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type->StoredName(), c.stored);
}

TEST_F(TypeRegistryTest, ContainersNamedBeforeTheirElementIsRegisteredTakeItsName) {
    struct Later {};
    // The list is described while Later still has no name. Its stored name can't be fixed at this
    // point; it has to follow from the element's name once Record has run, and GetType must find
    // the list under it as well.
    const TypeInfo& list = types.Of<std::vector<std::shared_ptr<Later>>>();
    types.Record<Later>("Game.Later", "Game");
    EXPECT_EQ(list.StoredName(), "System.Collections.Generic.List`1[[Game.Later, Game]], mscorlib");
    EXPECT_EQ(types.GetType(list.StoredName()), &list);
}

TEST(TypeNameStripTest, RemovesVersionCultureAndKeyParts) {
    // In the nested case the parts go from the argument and from the outer name alike, while the
    // closing brackets right after the key token have to stay. The outer name there has a version
    // but no culture or key, so the parts are removed even when some are absent.
    const struct {
        const char* input;
        const char* stripped;
    } cases[] = {
        {"Velmora.PropertyTree, Core, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null",
         "Velmora.PropertyTree, Core"},
        {"Velmora.PropertyTree, Core", "Velmora.PropertyTree, Core"},
        {"A`1[[B, M, Version=0.0.0.0, Culture=neutral, PublicKeyToken=abc123]], M, Version=10.0.0.1",
         "A`1[[B, M]], M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeRegistry::StripAssemblyFullyQualifiedTypeName(c.input), c.stripped) << c.input;
}

TEST_F(TypeRegistryTest, ResolvesCurrentStrippedFormerAndGenericNames) {
    // Version parts are stripped before the search, but a former name has to match the text it was
    // registered with. Pup was given without a module, so [[Game.Pup]] resolves as an argument and
    // [[Game.Pup, Game]] does not. Names that lead nowhere give null even though errors are set to
    // throw.
    const struct {
        const char* name;
        const TypeInfo* expected;
    } cases[] = {
        {"Game.Dog", &types.Of<Dog>()},
        {"Game.Dog, Game", &types.Of<Dog>()},
        {"Game.Dog, Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", &types.Of<Dog>()},
        {"Game.Pup", &types.Of<Puppy>()},
        {"Game.Kitty, Legacy", &types.Of<Cat>()},
        {"Game.Kitty", nullptr}, // registered with its module only
        {"Game.Cell`1[[Game.Pup, Game]], Game", nullptr},
        {"Game.Cell`1[[Game.Pup]], Game", &types.Of<Cell<Puppy>>()},
        {"Game.Cell`1[[System.Int32, mscorlib]], Game", &types.Of<Cell<int>>()},
        {"Game.Missing, Game", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(types.GetTypeIncludingFormerNames(c.name), c.expected) << c.name;
}

TEST_F(TypeRegistryTest, GenericNameWithoutModuleIsAnError) {
    // Unlike an unknown name, which gives null, a generic name that ends at its brackets is
    // rejected with an exception.
    EXPECT_THROW((void)types.GetTypeIncludingFormerNames("Game.Cell`1[[Game.Pup, Game]]"),
                 Velmora::CoreException);
}

TEST_F(TypeRegistryTest, FormerNameOfAGenericDefinitionMapsItsInstances) {
    // The former name is given for the definition, without the arity mark and arguments. A stored
    // instance is then resolved in parts: Game.OldCell, Legacy leads to the definition, Game.Pup
    // to Puppy, and the two together to the Cell of Puppy.
    types.AddFormerTypeName(*cell, "Game.OldCell, Legacy");
    EXPECT_EQ(types.GetTypeIncludingFormerNames("Game.OldCell`1[[System.Int32, mscorlib]], Legacy"),
              &types.Of<Cell<int>>());
    EXPECT_EQ(types.GetTypeIncludingFormerNames("Game.OldCell`1[[Game.Pup]], Legacy"),
              &types.Of<Cell<Puppy>>());
}

TEST_F(TypeRegistryTest, ReaddingAFormerNameIsANoOpAndOnlyAConflictIsAnError) {
    types.AddFormerTypeName(types.Of<Dog>(), "Game.Hound");
    EXPECT_NO_THROW(types.AddFormerTypeName("Game.Dog, Game", "Game.Hound"));
    EXPECT_EQ(types.FormerTypeNamesMap().at("Game.Hound"), "Game.Dog, Game");
    EXPECT_THROW(types.AddFormerTypeName(types.Of<Cat>(), "Game.Hound"), Velmora::CoreException);
    // A rejected conflict must leave the first mapping in place, or data stored as Game.Hound
    // would start to read as another type.
    EXPECT_EQ(types.FormerTypeNamesMap().at("Game.Hound"), "Game.Dog, Game");
}

TEST_F(TypeRegistryTest, FirstRegisteredTypeOfANameWins) {
    struct OtherDog {};
    // Both types have the full name Game.Dog. The bare name stays with the one recorded first, and
    // the module tells them apart.
    types.Record<OtherDog>("Game.Dog", "Other");
    EXPECT_EQ(types.GetType("Game.Dog"), &types.Of<Dog>());
    EXPECT_EQ(types.GetType("Game.Dog, Other"), &types.Of<OtherDog>());
}

TEST_F(TypeRegistryTest, FieldsComeInDeclarationOrderMostDerivedFirst) {
    std::vector<std::string> names;
    for (const auto& field : TypeRegistry::GetAllFieldsForType(&types.Of<Puppy>()))
        names.push_back(field.field->name);
    EXPECT_EQ(names, (std::vector<std::string>{"age", "barks", "name", "legs"}));

    auto puppy = types.CreateInstance<Puppy>();
    ASSERT_TRUE(puppy);
    const TypeInfo& type = types.Of<Puppy>();
    // FieldAddress needs the type of the object the pointer leads to as well as the field, because
    // name belongs to Animal, two bases above Puppy. The address comes back untyped, so the cast
    // must match the field's real type.
    for (const auto& field : TypeRegistry::GetAllFieldsForType(&type))
        if (field.field->name == "name")
            *static_cast<std::string*>(TypeRegistry::FieldAddress(puppy.get(), type, field)) = "Rex";
    EXPECT_EQ(puppy->name, "Rex");
}

TEST_F(TypeRegistryTest, InheritingTypesInRegistrationOrder) {
    const auto names = [](const std::vector<const TypeInfo*>& found) {
        std::vector<std::string> result;
        for (const auto* type : found)
            result.push_back(type->FullName());
        return result;
    };
    const TypeInfo& animal = types.Of<Animal>();
    EXPECT_EQ(names(types.GetInheritingTypes(animal)),
              (std::vector<std::string>{"Game.Dog", "Game.Puppy", "Game.Cat"}));
    // Animal is both the base type and abstract, so both flags are set to have it listed.
    TypeRegistry::InheritingTypesQuery withBase;
    withBase.includeAbstract = true;
    withBase.includeBaseType = true;
    EXPECT_EQ(names(types.GetInheritingTypes(animal, withBase)),
              (std::vector<std::string>{"Game.Animal", "Game.Dog", "Game.Puppy", "Game.Cat"}));
    TypeRegistry::InheritingTypesQuery withoutDogs;
    // Excluding Dog removes Dog itself as well as Puppy below it.
    withoutDogs.excludingDerivingFrom = {&types.Of<Dog>()};
    EXPECT_EQ(names(types.GetInheritingTypes(animal, withoutDogs)), (std::vector<std::string>{"Game.Cat"}));
    EXPECT_EQ(names(types.GetInheritingTypes(types.Of<IPet>())),
              (std::vector<std::string>{"Game.Dog", "Game.Puppy"}));
    TypeRegistry::InheritingTypesQuery otherModule;
    otherModule.module = "Other";
    EXPECT_TRUE(types.GetInheritingTypes(animal, otherModule).empty());
}

TEST_F(TypeRegistryTest, ArrayElementTypesOfListsOnly) {
    // The element type is the pointer type and not Animal, although both are stored under the same
    // name.
    EXPECT_EQ(TypeRegistry::GetArrayTypeElementType(&types.Of<std::vector<std::shared_ptr<Animal>>>()),
              &types.Of<std::shared_ptr<Animal>>());
    EXPECT_EQ(TypeRegistry::GetArrayTypeElementType(&types.Of<std::vector<int>>()), &types.Of<int>());
    // A map, a string and null are refused like a plain class. The cast gives the null entry the
    // same type as the others, which the braced list needs.
    for (const TypeInfo* other : {&types.Of<Dog>(), &types.Of<std::map<std::string, int>>(),
                                  &types.Of<std::string>(), static_cast<const TypeInfo*>(nullptr)}) {
        try {
            (void)TypeRegistry::GetArrayTypeElementType(other);
            ADD_FAILURE() << "no error";
        } catch (const Velmora::ArgumentException& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Give type is not an array type", 0), 0u);
            EXPECT_EQ(error.ParamName(), "type");
        }
    }
}

TEST_F(TypeRegistryTest, InheritsOrImplements) {
    // The name without arguments gives the generic definition, and an instance such as the list of
    // int counts as inheriting from its definition.
    const TypeInfo& list = *types.GetType("System.Collections.Generic.List`1");
    EXPECT_TRUE(TypeRegistry::InheritsOrImplements(types.Of<std::vector<int>>(), list));
    EXPECT_TRUE(TypeRegistry::InheritsOrImplements(types.Of<Puppy>(), types.Of<IPet>()));
    EXPECT_TRUE(TypeRegistry::InheritsOrImplements(types.Of<Cell<int>>(), *cell));
    EXPECT_FALSE(TypeRegistry::InheritsOrImplements(types.Of<Cat>(), types.Of<IPet>()));
    EXPECT_FALSE(TypeRegistry::InheritsOrImplements(types.Of<Named>(), *cell));
}

TEST_F(TypeRegistryTest, FactoriesWithAndWithoutArgumentsAndUpcasts) {
    const auto named = types.CreateInstance<Named>(std::string("x"), 3);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, "x");
    EXPECT_EQ(named->count, 3);
    EXPECT_FALSE(types.CreateInstance<Named>(3));            // no factory takes one int
    EXPECT_FALSE(types.CreateInstance(&types.Of<Animal>())); // abstract
    const auto puppy = types.CreateInstance("Game.Pup");
    ASSERT_TRUE(puppy);
    EXPECT_EQ(puppy.type, &types.Of<Puppy>());

    std::shared_ptr<Animal> pointer;
    const TypeInfo& pointerType = types.Of<std::shared_ptr<Animal>>();
    // assign stores the Puppy in a pointer to Animal, and get then reports the object's own type
    // and address, not the declared type.
    ASSERT_TRUE(pointerType.Pointer().assign(types, &pointer, puppy));
    const auto [object, runtime] = pointerType.Pointer().get(types, &pointer);
    EXPECT_EQ(runtime, &types.Of<Puppy>());
    EXPECT_EQ(object, puppy.object.get());
    // A Puppy isn't a Cat, so nothing may be assigned. The check has to come before any write,
    // because the slot passed here is really a shared_ptr to Animal.
    EXPECT_FALSE(types.Of<std::shared_ptr<Cat>>().Pointer().assign(types, &pointer, puppy));
}

TEST_F(TypeRegistryTest, FixedFormerNamesComeWithTheirTypes) {
    struct Tree {};
    // No FormerlyKnownAs call is made here: recording a type under this name is enough for the
    // registry to attach the former names looked up below.
    types.Record<Tree>("Velmora.PropertyTree", "Core");
    EXPECT_EQ(types.GetTypeIncludingFormerNames("Velmora.Data.PropertyTree"), &types.Of<Tree>());
    EXPECT_EQ(types.GetTypeIncludingFormerNames("Velmora.Data.Container"), &types.Of<Tree>());
    EXPECT_EQ(
        types.GetTypeIncludingFormerNames("Velmora.PropertyTree, Core, Version=1.0.0.0, Culture=neutral"),
        &types.Of<Tree>());
}

} // namespace
