/*
 * Checks how the platform layer learns about the machine it runs on: locale names, locale
 * variables, the memory figure and the flags that replace such facts. The parsers are called
 * directly with fixed text, so their results do not depend on the host. A Device then takes a
 * series of flags and has to keep what it held when one is refused. The current device is shared
 * by the whole process, so the test that replaces it puts a freshly read one back.
 */
#include "runtime/platform/Device.h"

#include <gtest/gtest.h>

namespace {

using Runtime::SystemLocale;

TEST(Device, ParsesLocaleNames) {
    struct Case {
        const char* name;
        std::optional<SystemLocale> expected;
    };
    for (const Case& c : {
             // Language and region are brought to their usual case, so "FR_fr" gives fr and FR,
             // while a charset or modifier after them is dropped. A region may be two letters or
             // three digits, hence "es-419" passes and "de_DEU" does not.
             Case{"de_DE.UTF-8", SystemLocale{"de", "DE"}},
             Case{"pt_BR", SystemLocale{"pt", "BR"}},
             Case{"sr_RS@latin", SystemLocale{"sr", "RS"}},
             Case{"de_AT.ISO-8859-1@euro", SystemLocale{"de", "AT"}},
             Case{"FR_fr", SystemLocale{"fr", "FR"}},
             Case{"es-419", SystemLocale{"es", "419"}},
             Case{"ar", SystemLocale{"ar", ""}},
             Case{"fil_PH", SystemLocale{"fil", "PH"}},
             Case{"C", SystemLocale{"en", ""}},
             Case{"C.UTF-8", SystemLocale{"en", ""}},
             Case{"POSIX", SystemLocale{"en", ""}},
             Case{"", std::nullopt},
             Case{"x", std::nullopt},
             Case{"de_", std::nullopt},
             Case{"de_DEU", std::nullopt},
             Case{"12_34", std::nullopt},
             Case{"../../etc", std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Runtime::ParseLocale(c.name), c.expected);
    }
}

// An empty variable counts as unset and the next one is asked. A variable that holds text decides
// even when it cannot be parsed: "garbage!" gives plain English, not the fr_FR behind it.
TEST(Device, FirstSetLocaleVariableDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        SystemLocale expected;
    };
    for (const Case& c : {
             Case{"de_DE.UTF-8", "fr_FR", "it_IT", {"de", "DE"}},
             Case{"", "fr_FR", "it_IT", {"fr", "FR"}},
             Case{nullptr, nullptr, "it_IT.UTF-8", {"it", "IT"}},
             Case{nullptr, "C", "it_IT", {"en", ""}},
             Case{"garbage!", "fr_FR", "it_IT", {"en", ""}},
             Case{nullptr, nullptr, nullptr, {"en", ""}},
         }) {
        EXPECT_EQ(Runtime::LocaleFromVariables(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-");
    }
}

TEST(Device, ReadsMemoryFromMemInfo) {
    // The kB figure is divided by 1024 and rounded down: 16315432 / 1024 is 15933.04, so 15933.
    EXPECT_EQ(Runtime::ParseMemInfoMegabytes("MemTotal:       16315432 kB\nMemFree: 1 kB\n"), 15933);
    EXPECT_EQ(Runtime::ParseMemInfoMegabytes("MemFree: 1 kB\nMemTotal: 2048 kB"), 2);
    EXPECT_EQ(Runtime::ParseMemInfoMegabytes("MemFree: 1 kB\n"), std::nullopt);
    EXPECT_EQ(Runtime::ParseMemInfoMegabytes("MemTotal: lots kB\n"), std::nullopt);
    EXPECT_GT(Runtime::Device::ReadFromSystem().systemMemoryMegabytes, 0);
}

TEST(Device, HeadlessFlagsSetFactsAndRefuseBadValues) {
    Runtime::Device device;
    std::string error;
    ASSERT_TRUE(device.ApplyFlag("--screen", "1170x2532", error)) << error;
    // Setting the screen also resets the safe area to the whole screen, so a --safe-area flag has
    // to come after --screen.
    EXPECT_EQ(device.safeArea, (Runtime::ScreenRect{0, 0, 1170, 2532}));
    ASSERT_TRUE(device.ApplyFlag("--safe-area", "0,102,1170,2315", error)) << error;
    ASSERT_TRUE(device.ApplyFlag("--dpi", "460", error)) << error;
    ASSERT_TRUE(device.ApplyFlag("--locale", "ja_JP.UTF-8", error)) << error;
    ASSERT_TRUE(device.ApplyFlag("--memory", "3072", error)) << error;
    // The empty entry between the two commas is skipped.
    ASSERT_TRUE(device.ApplyFlag("--installed-apps", "com.a.one,,com.b.two", error)) << error;
    EXPECT_EQ(device.screenWidth, 1170);
    EXPECT_EQ(device.screenHeight, 2532);
    EXPECT_EQ(device.safeArea, (Runtime::ScreenRect{0, 102, 1170, 2315}));
    EXPECT_EQ(device.dpi, 460.0f);
    EXPECT_EQ(device.locale, (SystemLocale{"ja", "JP"}));
    EXPECT_EQ(device.systemMemoryMegabytes, 3072);
    EXPECT_EQ(device.installedApps, (std::vector<std::string>{"com.a.one", "com.b.two"}));

    const Runtime::Device before = device;
    struct Case {
        const char* flag;
        const char* value;
    };
    // The safe area 0,0,2000,10 is well formed but wider than the 1170 pixels set above, so it is
    // refused too.
    for (const Case& c : {Case{"--screen", "1170"}, Case{"--screen", "0x100"}, Case{"--screen", "10x20x30"},
                          Case{"--dpi", "-1"}, Case{"--dpi", "many"}, Case{"--safe-area", "0,0,2000,10"},
                          Case{"--safe-area", "0,0,10"}, Case{"--locale", "xx_YYY"}, Case{"--memory", "0"},
                          Case{"--colour", "red"}}) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.value);
        // Cleared each time, so that the flag name found below cannot come from the previous case.
        error.clear();
        EXPECT_FALSE(device.ApplyFlag(c.flag, c.value, error));
        EXPECT_NE(error.find(c.flag), std::string::npos) << error;
    }
    EXPECT_EQ(device.screenWidth, before.screenWidth);
    EXPECT_EQ(device.safeArea, before.safeArea);
    EXPECT_EQ(device.locale, before.locale);
}

TEST(Device, CurrentDeviceCanBeSetByTests) {
    Runtime::Device device;
    device.installedApps = {"com.example.game"};
    Runtime::SetCurrentDevice(device);
    EXPECT_EQ(Runtime::CurrentDevice().installedApps, device.installedApps);
    // Later tests in the same process would otherwise see the made-up app list.
    Runtime::SetCurrentDevice(Runtime::Device::ReadFromSystem());
    EXPECT_TRUE(Runtime::CurrentDevice().installedApps.empty());
}

} // namespace
