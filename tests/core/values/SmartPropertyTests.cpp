/*
 * Checks a value cell that calls a hook and raises three events when its content changes. Recorded
 * writes the hook and the events into one list, so a test can compare their exact order as text.
 * Value stores and notifies in one go, while Update only stores and leaves the notifying to
 * SendUpdateEvent. The remaining tests cover writing from within a handler, access through the
 * untyped interface, and the text and default forms.
 */
#include "core/values/SmartProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Velmora::InvalidCastException;
using Velmora::ISmartProperty;
using Velmora::SmartProperty;

// Records the hook and every event of a cell, in order.
template <typename T> class Recorded : public SmartProperty<T> {
public:
    using SmartProperty<T>::SmartProperty;
    // Subscribes in the same order in which the tests expect the events, and turns each call into
    // text with ToText, so a bool reads True or False.
    Recorded() {
        connections.emplace_back(this->ValueChanged().Add(
            [this](const T& v) { calls.push_back("changed " + Velmora::ToText(v)); }));
        connections.emplace_back(this->ValueChangedFrom().Add([this](const T& v, const T& old) {
            calls.push_back("from " + Velmora::ToText(v) + " " + Velmora::ToText(old));
        }));
        connections.emplace_back(this->SmartPropertyValueChanged().Add(
            [this](ISmartProperty& cell) { calls.push_back("untyped " + cell.ToString()); }));
    }
    std::vector<std::string> calls;
    std::vector<Velmora::ScopedConnection> connections;

protected:
    void ValueChange() override { calls.push_back("hook"); }
};

TEST(SmartProperty, AChangeRaisesHookAndEventsInOrder) {
    Recorded<bool> cell;
    cell.Value(true);
    EXPECT_EQ(cell.calls,
              (std::vector<std::string>{"hook", "changed True", "from True False", "untyped True"}));
}

TEST(SmartProperty, WritingTheStoredValueRaisesNothing) {
    Recorded<std::string> text;
    text.Value("");
    Recorded<float> number;
    number.Value(std::nanf(""));
    number.calls.clear();
    number.Value(std::nanf("")); // two NaNs are the same value
    EXPECT_TRUE(text.calls.empty());
    EXPECT_TRUE(number.calls.empty());
}

TEST(SmartProperty, UpdateIsSilentUntilSendUpdateEvent) {
    Recorded<int> cell;
    EXPECT_TRUE(cell.Update(5));
    EXPECT_FALSE(cell.Update(5));
    EXPECT_TRUE(cell.calls.empty());
    EXPECT_EQ(cell.Value(), 5);
    // The argument is the old value to report, because the cell no longer knows it: with 5 stored
    // and 0 passed, the event reads "from 5 0".
    cell.SendUpdateEvent(0);
    EXPECT_EQ(cell.calls, (std::vector<std::string>{"hook", "changed 5", "from 5 0", "untyped 5"}));
}

TEST(SmartProperty, AHandlerThatWritesAgainStartsANestedChange) {
    SmartProperty<int> cell;
    std::vector<std::string> seen;
    auto first = cell.ValueChangedFrom().Add([&](int v, int old) {
        seen.push_back(std::to_string(old) + ">" + std::to_string(v));
        // The write re-enters this handler before the outer Value(1) returns. It runs with 1 and
        // old 0, writes 2, and runs again with 2 and old 1. The test for 1 then ends the
        // recursion.
        if (v == 1)
            cell.Value(2);
    });
    cell.Value(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"0>1", "1>2"}));
    EXPECT_EQ(cell.Value(), 2);
}

TEST(SmartProperty, TheUntypedViewConvertsOrRefuses) {
    SmartProperty<float> cell(1.5F);
    ISmartProperty& untyped = cell;
    // The type has to match exactly: an int is not widened to float. A refused write leaves the
    // stored 1.5 in place.
    EXPECT_THROW(untyped.ValueObject(std::any(3)), InvalidCastException);
    EXPECT_THROW(untyped.ValueObject(std::any()), InvalidCastException);
    EXPECT_EQ(cell.Value(), 1.5F);
    untyped.ValueObject(std::any(2.5F));
    EXPECT_EQ(std::any_cast<float>(untyped.ValueObject()), 2.5F);

    SmartProperty<std::string> text("x");
    // An empty any acts as null here. A string cell takes it and becomes empty, whereas the float
    // cell above refuses it.
    static_cast<ISmartProperty&>(text).ValueObject(std::any());
    EXPECT_EQ(text.Value(), "");
}

TEST(SmartProperty, TextFormsAndDefaults) {
    EXPECT_EQ(SmartProperty<std::shared_ptr<int>>().ToString(), "null");
    EXPECT_EQ(SmartProperty<std::shared_ptr<int>>(std::make_shared<int>(4)).ToString(), "4");
    EXPECT_EQ(SmartProperty<double>(0.25).ToString(), "0.25");
    // The pointer has a type so that ValueOf can deduce bool from it; the bare nullptr below needs
    // int spelled out.
    const SmartProperty<bool>* none = nullptr;
    EXPECT_FALSE(Velmora::ValueOf(none));
    EXPECT_EQ(Velmora::ValueOf<int>(nullptr), 0);
    const SmartProperty<int> seven(7);
    const int value = seven;
    EXPECT_EQ(value, 7);
}

} // namespace
