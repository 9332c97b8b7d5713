/*
 * Checks the policy that either throws an exception handed to it or logs it and goes on, as a text
 * property decides. The policy is static state shared by all tests, so each test sets it through
 * Initialize and the fixture resets it afterwards. Log messages are gathered in the fixture to
 * show which of the two ways was taken.
 */
#include "core/diagnostics/Exceptions.h"

#include "runtime/base/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Velmora::ArgumentException;
using Velmora::CoreException;
using Velmora::Exceptions;
using Velmora::SmartProperty;

class ExceptionsTest : public ::testing::Test {
protected:
    void SetUp() override { Runtime::SetLogSink(&Sink, this); }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
        // destroyed.
        Runtime::SetLogSink(nullptr, nullptr);
        Exceptions::Initialize(std::shared_ptr<SmartProperty<std::string>>{});
    }
    static void Sink(Runtime::LogLevel, std::string_view message, void* self) {
        static_cast<ExceptionsTest*>(self)->errors.emplace_back(message);
    }
    std::vector<std::string> errors;
};

struct SwitchCase {
    const char* value;
    bool throws;
};

class PolicySwitch : public ExceptionsTest, public ::testing::WithParamInterface<SwitchCase> {};

// Only the word "true" switches throwing on, whatever its case. Nothing is trimmed or converted: "
// true", "1" and the empty text all lead to logging.
TEST_P(PolicySwitch, ThrowsOnlyForTrueInAnyCase) {
    Exceptions::Initialize(std::make_shared<SmartProperty<std::string>>(GetParam().value));
    const ArgumentException error("bad argument", "key");
    if (GetParam().throws) {
        EXPECT_THROW(Exceptions::Throw(error), ArgumentException);
        EXPECT_TRUE(errors.empty());
    } else {
        EXPECT_NO_THROW(Exceptions::Throw(error));
        EXPECT_EQ(errors, std::vector<std::string>{
                              "Exception has not been thrown! bad argument\nParameter name: key"});
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PolicySwitch,
                         ::testing::Values(SwitchCase{"TRUE", true}, SwitchCase{"true", true},
                                           SwitchCase{"True", true}, SwitchCase{"false", false},
                                           SwitchCase{"yes", false}, SwitchCase{"1", false},
                                           SwitchCase{" true", false}, SwitchCase{"", false}));

TEST_F(ExceptionsTest, FollowsTheSwitchLiveAndTellsWouldThrow) {
    auto property = std::make_shared<SmartProperty<std::string>>("true");
    Exceptions::Initialize(property);
    EXPECT_THROW(Exceptions::Throw(CoreException("first")), CoreException);
    std::vector<std::string> reported;
    // The signal fires only for exceptions that were held back, which is why "first", thrown
    // before, could not show up here, and "second" does.
    const Velmora::ScopedConnection watch =
        Exceptions::WouldThrow().Add([&](const CoreException& e) { reported.emplace_back(e.what()); });
    property->Value("false"); // as a remote patch would
    EXPECT_NO_THROW(Exceptions::Throw(CoreException("second")));
    EXPECT_EQ(reported, std::vector<std::string>{"second"});
    Exceptions::Deinitialize();
    property->Value("true"); // no longer watched
    // Deinitialize keeps the last policy, "false", and stops following the property, so setting it
    // to "true" has no effect.
    EXPECT_NO_THROW(Exceptions::Throw(CoreException("third")));
}

TEST_F(ExceptionsTest, WithoutANodeErrorsAreThrown) {
    Exceptions::Initialize(std::shared_ptr<SmartProperty<std::string>>{});
    EXPECT_TRUE(Exceptions::ThrowExceptions());
}

} // namespace
