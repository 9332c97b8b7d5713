/*
 * Exercises a tree of text cells and subtrees addressed by keys such as a/b: lookup, creation of
 * missing levels, clashes, removal, merging and change notifications. Trees are built from nested
 * literals with Build and compared as one line of text through Dump. The fixture collects log
 * messages and resets the error policy before each test, because that policy is shared by the
 * whole process and some tests change it. The last test drives that same policy from a node of a
 * tree.
 */
#include "core/tree/PropertyTree.h"

#include "core/diagnostics/Exceptions.h"
#include "runtime/base/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Velmora::ArgumentException;
using Velmora::Exceptions;
using Velmora::PropertyTree;
using Velmora::SmartProperty;

using TreePtr = PropertyTree::TreePtr;

// Builds a tree from nested initialiser lists: a value is text, or a tree.
struct Node {
    std::string key;
    std::string value;
    std::vector<Node> children;
    // Tells an empty tree from an empty text: T("t", {}) has neither value nor children, yet must
    // become a subtree.
    bool isTree = false;
};
Node V(std::string key, std::string value) {
    return Node{std::move(key), std::move(value), {}, false};
}
Node T(std::string key, std::vector<Node> children) {
    return Node{std::move(key), {}, std::move(children), true};
}

// Fills the tree level by level, each subtree complete before it is attached. It uses the plain
// Add calls, so a key given twice in one list is treated as a clash.
TreePtr Build(const std::vector<Node>& nodes) {
    auto tree = std::make_shared<PropertyTree>();
    for (const auto& node : nodes) {
        if (node.isTree)
            tree->AddPropertyTree(node.key, Build(node.children));
        else
            tree->AddProperty(node.key, node.value);
    }
    return tree;
}

// A compact text of a tree, keys in order: {a:{b=1,c=3}}.
std::string Dump(const PropertyTree& tree) {
    // Subtrees are written before values, whatever order they were added in: x=1 followed by a
    // tree t reads {t:{...},x=1}. Expected texts must follow that.
    std::string text = "{";
    // Shared by both loops, so that a comma also separates the last subtree from the first value.
    bool first = true;
    for (const auto& [key, sub] : tree.PropertyTrees()) {
        text += (first ? "" : ",") + key + ":" + Dump(*sub);
        first = false;
    }
    for (const auto& [key, cell] : tree.Properties()) {
        text += (first ? "" : ",") + key + "=" + cell->Value();
        first = false;
    }
    return text + "}";
}

// Gives each test an empty log and a policy under which errors throw. The policy is set again in
// SetUp, so a test may leave it changed.
class PropertyTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::SetLogSink(&Sink, this);
        Exceptions::Initialize(std::shared_ptr<SmartProperty<std::string>>{}); // errors throw
    }
    // The sink holds a raw pointer to this fixture, so it must be detached before the fixture is
    // destroyed.
    void TearDown() override { Runtime::SetLogSink(nullptr, nullptr); }
    static void Sink(Runtime::LogLevel, std::string_view message, void* self) {
        // Stores a copy, since the view need not outlive the call.
        static_cast<PropertyTreeTest*>(self)->log.emplace_back(message);
    }
    std::vector<std::string> log;
};

TEST_F(PropertyTreeTest, PathsResolveLevelByLevelButAnExactKeyWins) {
    auto tree = Build({T("a", {V("b", "inner"), T("c", {V("d", "deep")})})});
    EXPECT_EQ(tree->GetProperty("a/b")->Value(), "inner");
    EXPECT_EQ(tree->GetProperty("a/c/d")->Value(), "deep");
    EXPECT_EQ(tree->GetProperty("a/x"), nullptr);
    // A property path that leads nowhere gives null without a log line, as the check at the end
    // confirms. Tree lookups behave differently, see the next test.
    EXPECT_EQ(tree->GetProperty("x/b"), nullptr);
    tree->AddProperty("a/b", "literal"); // keys are stored unchanged
    // The literal key "a/b" at the top now hides the cell b inside a, which still exists.
    EXPECT_EQ(tree->GetProperty("a/b")->Value(), "literal");
    EXPECT_EQ(tree->GetPropertyTree("a/c"), tree->GetPropertyTree("a")->GetPropertyTree("c"));
    EXPECT_TRUE(log.empty());
}

TEST_F(PropertyTreeTest, AnUnresolvablePathWarnsWithTheRestOfTheKey) {
    auto tree = Build({T("a", {V("v", "1")})});
    EXPECT_EQ(tree->GetPropertyTree("x"), nullptr);
    EXPECT_TRUE(log.empty()); // a plain key is simply missing
    EXPECT_EQ(tree->GetPropertyTree("z/b/c"), nullptr);
    // Here a resolves and b does not, so the warning names only the part left over, b/c. In the
    // call before, the first level already fails and the whole key is named.
    EXPECT_EQ(tree->GetPropertyTree("a/b/c"), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"Requested path z/b/c cannot be resolved in property tree ",
                                             "Requested path b/c cannot be resolved in property tree "}));
}

TEST_F(PropertyTreeTest, GetWithDefaultCreatesTheMissingLevels) {
    PropertyTree tree;
    int changes = 0;
    const Velmora::ScopedConnection watch = tree.ObjectChanged.Add([&] { ++changes; });
    const auto cell = tree.GetProperty("x/y", "d");
    EXPECT_EQ(cell->Value(), "d");
    EXPECT_EQ(tree.GetProperty("x/y"), cell);
    // The default counts only when the cell is missing. An existing cell comes back unchanged,
    // with its value still "d".
    EXPECT_EQ(tree.GetProperty("x/y", "other"), cell);
    EXPECT_EQ(Dump(tree), "{x:{y=d}}");
    // Two things were created, the level x and the cell y, but the root reports a single change.
    // The later lookups report none.
    EXPECT_EQ(changes, 1);
}

struct ContainsCase {
    const char* key;
    bool property;
    bool tree;
};

// Takes the parameter through the interface class, because the base fixture is already a Test.
class Contains : public PropertyTreeTest, public ::testing::WithParamInterface<ContainsCase> {};

TEST_P(Contains, WalkThePathWithoutTryingTheWholeKey) {
    // The top level holds no properties of its own.
    auto tree = Build({T("a", {V("b", "1"), T("t", {V("u", "2")})}), T("e", {})});
    const auto& c = GetParam();
    EXPECT_EQ(tree->ContainsPropertyKey(c.key), c.property) << c.key;
    EXPECT_EQ(tree->ContainsPropertyTreeKey(c.key), c.tree) << c.key;
    // Properties and subtrees count alike here, so the expected answer follows from the other two.
    EXPECT_EQ(tree->ContainsKey(c.key), c.property || c.tree) << c.key;
}

// The key "b" is not found although a/b exists: a lookup starts at the top and doesn't search
// deeper levels. "e/x" covers a level that exists but is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, Contains,
    ::testing::Values(ContainsCase{"a/b", true, false}, ContainsCase{"a", false, true},
                      ContainsCase{"a/t", false, true}, ContainsCase{"a/t/u", true, false},
                      ContainsCase{"a/x", false, false}, ContainsCase{"x/b", false, false},
                      ContainsCase{"e/x", false, false}, ContainsCase{"b", false, false}));

// Values and subtrees share one set of keys, so each kind clashes with the other as well as with
// itself.
TEST_F(PropertyTreeTest, AClashIsAnErrorAndAddOrUpdateUpdates) {
    auto tree = Build({V("k", "1"), T("t", {})});
    EXPECT_THROW(tree->AddProperty("k", "2"), ArgumentException);
    try {
        tree->AddProperty("t", "2");
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(),
                     "A property with the same key 't' already exists in the property tree. Consider using "
                     "AddOrUpdateProperty method if you want different behaviour.");
    }
    try {
        tree->AddPropertyTree("k", std::make_shared<PropertyTree>());
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "A property tree with the same key 'k' already exists in the property tree.");
    }
    // Holds the cell from before the update. That the watcher on it sees "3" shows that the value
    // changes inside the existing cell, so holders of the cell stay connected.
    const auto cell = tree->GetProperty("k");
    std::vector<std::string> seen;
    const Velmora::ScopedConnection watch =
        cell->ValueChanged().Add([&](const std::string& v) { seen.push_back(v); });
    tree->AddOrUpdateProperty("k", "3");
    // Not resolved as a path: the subtree t stays empty and the top level gains a key with a slash
    // in it.
    tree->AddOrUpdateProperty("t/new", "4");
    EXPECT_EQ(seen, std::vector<std::string>{"3"});
    EXPECT_EQ(Dump(*tree), "{t:{},k=3,t/new=4}"); // a new key is stored as written
}

TEST_F(PropertyTreeTest, AClashOnlyLoggedAddsNothing) {
    // With the switch at "false" a clash is logged and not thrown, so callers have to expect a
    // null cell from AddProperty.
    Exceptions::Initialize(std::make_shared<SmartProperty<std::string>>("false"));
    auto tree = Build({V("k", "1")});
    EXPECT_EQ(tree->AddProperty("k", "2"), nullptr);
    EXPECT_EQ(tree->GetProperty("k")->Value(), "1");
    // Fatal on purpose, since the next line reads the first entry.
    ASSERT_EQ(log.size(), 1U);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the message is left open.
    EXPECT_EQ(log[0].rfind("Exception has not been thrown! A property with the same key 'k'", 0), 0U);
}

TEST_F(PropertyTreeTest, RemoveReportsWhetherSomethingWentAway) {
    auto tree = Build({V("k", "1"), T("t", {})});
    int changes = 0;
    const Velmora::ScopedConnection watch = tree->ObjectChanged.Add([&] { ++changes; });
    // The key t exists, but as a subtree, so removing it as a property does nothing and reports
    // false.
    EXPECT_FALSE(tree->RemoveProperty("t"));
    EXPECT_TRUE(tree->RemoveProperty("k"));
    EXPECT_TRUE(tree->RemovePropertyTree("t"));
    EXPECT_FALSE(tree->RemovePropertyTree("t"));
    // Four calls but two changes: a removal that finds nothing doesn't notify.
    EXPECT_EQ(changes, 2);
}

struct MergeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<Node> base;
    std::vector<Node> patch;
    const char* merged;
    // Whether the merge is expected to log anything. The text of the warning isn't checked.
    bool warns;
};

class Merge : public PropertyTreeTest, public ::testing::WithParamInterface<MergeCase> {};

// The tree is changed itself, and keys the patch doesn't mention survive: {b=1,c=3} patched with
// b=2 gives {b=2,c=3}.
TEST_P(Merge, PatchesInPlace) {
    const auto& c = GetParam();
    auto tree = Build(c.base);
    tree->Update(*Build(c.patch));
    EXPECT_EQ(Dump(*tree), c.merged);
    EXPECT_EQ(!log.empty(), c.warns);
}

// Replacing across kinds is lopsided. A tree may take the place of a value, but a value may not
// take the place of a tree: that keeps the tree and warns. The text "null" is the exception and
// does replace a tree.
INSTANTIATE_TEST_SUITE_P(
    Table, Merge,
    ::testing::Values(
        MergeCase{"NestedValue",
                  {T("a", {V("b", "1"), V("c", "3")})},
                  {T("a", {V("b", "2")})},
                  "{a:{b=2,c=3}}",
                  false},
        MergeCase{"NewKeys", {V("x", "1")}, {V("y", "2"), T("t", {V("z", "3")})}, "{t:{z=3},x=1,y=2}", false},
        MergeCase{"NullReplacesTree", {T("a", {V("b", "1")})}, {V("a", "null")}, "{a=null}", false},
        MergeCase{"ValueCannotReplaceTree", {T("a", {V("b", "1")})}, {V("a", "5")}, "{a:{b=1}}", true},
        MergeCase{"TreeReplacesValue", {V("a", "5")}, {T("a", {V("b", "1")})}, "{a:{b=1}}", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertyTreeTest, AMergeNotifiesAfterwardsOncePerTree) {
    auto tree = Build({T("a", {V("b", "1"), V("c", "3")}), V("top", "t")});
    const auto inner = tree->GetPropertyTree("a");
    std::vector<std::string> events;
    const Velmora::ScopedConnection cellWatch =
        tree->GetProperty("a/b")->ValueChangedFrom().Add([&](const std::string& v, const std::string& old) {
            // Records the root's top at the moment b reports its change, which makes the order
            // between the levels visible.
            events.push_back("b " + old + ">" + v + " top=" + tree->GetProperty("top")->Value());
        });
    const Velmora::ScopedConnection unchanged =
        tree->GetProperty("a/c")->ValueChanged().Add([&](const std::string&) { events.push_back("c"); });
    const Velmora::ScopedConnection outer = tree->ObjectChanged.Add([&] { events.push_back("outer"); });
    const Velmora::ScopedConnection nested = inner->ObjectChanged.Add([&] { events.push_back("inner"); });
    // The patch repeats c with the value it already has, so its watcher must stay silent.
    tree->Update(*Build({T("a", {V("b", "2"), V("c", "3")}), V("top", "u")}));
    // The nested tree finishes first: b reports while top still reads "t", then the inner tree
    // notifies once, then the outer one.
    EXPECT_EQ(events, (std::vector<std::string>{"b 1>2 top=t", "inner", "outer"}));
    EXPECT_EQ(tree->GetProperty("top")->Value(), "u");
}

// New keys are taken over by pointer and not copied. After Update both trees hold the same cell
// and the same subtree, so a later change to them through the patch also shows in the merged tree.
TEST_F(PropertyTreeTest, AdoptedCellsAndTreesAreSharedWithThePatch) {
    PropertyTree tree;
    const auto patch = Build({V("k", "1"), T("t", {})});
    tree.Update(*patch);
    EXPECT_EQ(tree.GetProperty("k"), patch->GetProperty("k"));
    EXPECT_EQ(tree.GetPropertyTree("t"), patch->GetPropertyTree("t"));
}

// The order is that of insertion, not of the alphabet, which would put k10 before k2. Forty keys
// also check that lookups still find the right cell after one is removed from the middle.
TEST_F(PropertyTreeTest, ManyKeysKeepTheirOrder) {
    PropertyTree tree;
    std::string expected = "{";
    for (int i = 0; i < 40; ++i) {
        tree.AddProperty("k" + std::to_string(i), std::to_string(i));
        // The inner brackets make a std::string first. Without them two character pointers would
        // be added, which doesn't compile.
        expected += (i ? "," : "") + ("k" + std::to_string(i)) + "=" + std::to_string(i);
    }
    EXPECT_TRUE(tree.RemoveProperty("k3"));
    EXPECT_EQ(tree.GetProperty("k39")->Value(), "39");
    EXPECT_EQ(tree.GetProperty("k3"), nullptr);
    // Cuts exactly five characters. The "=" in the pattern keeps it from matching k30 to k39.
    expected.replace(expected.find(",k3=3"), 5, "");
    EXPECT_EQ(Dump(tree), expected + "}");
}

TEST_F(PropertyTreeTest, TheDiagnosticsNodeDrivesTheErrorPolicy) {
    auto diagnostics = Build({V("throwExceptions", "False")});
    Exceptions::Initialize(diagnostics.get());
    EXPECT_FALSE(Exceptions::ThrowExceptions());
    // The update writes into the cell the policy already watches, so it takes effect without
    // another Initialize.
    diagnostics->Update(*Build({V("throwExceptions", "true")}));
    EXPECT_TRUE(Exceptions::ThrowExceptions());
    PropertyTree withoutSwitch;
    Exceptions::Initialize(&withoutSwitch);
    EXPECT_TRUE(Exceptions::ThrowExceptions());
    // A node without the switch gets one written into it, with the default "true".
    EXPECT_EQ(withoutSwitch.GetProperty("throwExceptions")->Value(), "true");
    // Puts the policy back to throwing and away from the local tree, which ends with this test.
    Exceptions::Initialize(std::shared_ptr<SmartProperty<std::string>>{});
}

} // namespace
