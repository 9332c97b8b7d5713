/*
 * Checks which privacy and terms addresses the metadata service returns for the device language,
 * and how that language is read. The config document supplies general addresses and entries per
 * language, while SystemLocaleProvider turns the locale of the current device into a culture and a
 * region. The service looks the culture up on each request, so a locale set after its Initialize
 * still counts. Device and provider are global state, which the tests put back when they end.
 */
#include "core/metadata/ApplicationMetadataService.h"
#include "core/metadata/SystemLocaleProvider.h"
#include "runtime/platform/Device.h"
#include "tests/support/ConfigDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmora::Metadata {
namespace {

// The entries probe two edges: PT is in capitals although the device reports pt, and its terms
// address is empty. The general terms address already has a query, which matters when the layout
// parameter is appended.
constexpr std::string_view Document = R"({
    "core_applicationMetadata": {
        "companyIndex": 3,
        "privacyPolicyUrl": "https://example.com/privacy",
        "termsOfServiceUrl": "https://example.com/terms?v=2",
        "appStoreId": "id123",
        "localizedUrls": [
            {"isoLanguageCode": "en", "privacyPolicyUrl": "https://example.com/en/privacy", "termsOfServiceUrl": "https://example.com/en/terms"},
            {"isoLanguageCode": "PT", "privacyPolicyUrl": "https://example.com/pt/privacy", "termsOfServiceUrl": ""}
        ]
    }
})";

class ApplicationMetadataServiceTest : public ::testing::Test {
protected:
    // Puts back both globals, the culture already read and the device it came from, so no test
    // starts with the language of an earlier one.
    ~ApplicationMetadataServiceTest() override {
        SystemLocaleProvider::Reset();
        Runtime::SetCurrentDevice(Runtime::Device{});
    }
    // The device has to be set first, since Initialize reads the locale from it. Calling this
    // again replaces the culture read before.
    static void UseLocale(std::string language, std::string country) {
        Runtime::Device device;
        device.locale = {std::move(language), std::move(country)};
        Runtime::SetCurrentDevice(device);
        SystemLocaleProvider::Initialize();
    }
};

TEST_F(ApplicationMetadataServiceTest, AddressesFollowTheSystemLanguage) {
    const Testing::ConfigDocument document(Document);
    ApplicationMetadataService service;
    service.Initialize();
    EXPECT_EQ(service.StoreApplicationIdentifier(), "rovanto");
    EXPECT_EQ(service.ConfigNode()->appStoreId, "id123");
    EXPECT_EQ(service.ConfigNode()->companyIndex, 3);

    struct Case {
        const char* language;
        const char* country;
        std::string privacy, privacyMobile, terms, termsMobile;
    };
    // The row without a locale must stay first: UseLocale changes global state that lasts through
    // the following rows. The mobile form adds ?layout=mobile, or &layout=mobile when the address
    // has a query already, as in terms?v=2. For pt the empty terms address is returned as it is,
    // with neither the general address nor a parameter in its place. For de no entry matches, so
    // the general addresses apply.
    const Case cases[] = {
        // Before the locale is read the invariant culture matches no entry.
        {nullptr, nullptr, "https://example.com/privacy", "https://example.com/privacy?layout=mobile",
         "https://example.com/terms?v=2", "https://example.com/terms?v=2&layout=mobile"},
        {"pt", "BR", "https://example.com/pt/privacy", "https://example.com/pt/privacy?layout=mobile", "",
         ""},
        {"en", "", "https://example.com/en/privacy", "https://example.com/en/privacy?layout=mobile",
         "https://example.com/en/terms", "https://example.com/en/terms?layout=mobile"},
        {"de", "DE", "https://example.com/privacy", "https://example.com/privacy?layout=mobile",
         "https://example.com/terms?v=2", "https://example.com/terms?v=2&layout=mobile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "invariant");
        // A null language means the locale has not been read yet. It must not reach UseLocale,
        // whose std::string parameters cannot be built from null.
        if (c.language)
            UseLocale(c.language, c.country);
        EXPECT_EQ(service.GetPrivacyPolicyUrl(), c.privacy);
        EXPECT_EQ(service.GetPrivacyPolicyUrl(true), c.privacyMobile);
        EXPECT_EQ(service.GetTermsOfServiceUrl(), c.terms);
        EXPECT_EQ(service.GetTermsOfServiceUrl(true), c.termsMobile);
    }
}

// Even the mobile form stays empty here, so callers can test for an empty string. ConfigNode still
// returns a usable node that holds its defaults.
TEST_F(ApplicationMetadataServiceTest, WithoutTheNodeAddressesAreEmpty) {
    const Testing::ConfigDocument document("{}");
    ApplicationMetadataService service;
    service.Initialize();
    UseLocale("pt", "BR");
    EXPECT_EQ(service.GetPrivacyPolicyUrl(true), "");
    EXPECT_EQ(service.GetTermsOfServiceUrl(false), "");
    EXPECT_EQ(service.ConfigNode()->advertisingAttributionReportEndpoint,
              ApplicationMetadataConfigNode::DefaultAdvertisingAttributionReportEndpoint);
}

TEST(SystemLocaleProviderTest, CultureAndRegionComeFromTheDeviceLocale) {
    struct Case {
        Runtime::SystemLocale locale;
        std::string name, language, region;
    };
    // Language and region are judged apart. R5 is dropped from both the name and the region while
    // sr stays, and US is kept as a region although no language is given. The invariant culture
    // has an empty name but the language code iv.
    const Case cases[] = {
        {{"pt", "BR"}, "pt-BR", "pt", "BR"},
        {{"de", ""}, "de", "de", ""},
        {{"sr", "R5"}, "sr", "sr", ""}, // not a region code
        {{"", "US"}, "", "iv", "US"},   // no language: the culture stays invariant
    };
    for (const Case& c : cases) {
        // Clears the culture of the previous row, so an empty expected value cannot be met or
        // missed because of a leftover.
        SystemLocaleProvider::Reset();
        Runtime::Device device;
        device.locale = c.locale;
        Runtime::SetCurrentDevice(device);
        SystemLocaleProvider::Initialize();
        EXPECT_EQ(SystemLocaleProvider::Culture().Name, c.name);
        EXPECT_EQ(SystemLocaleProvider::Culture().TwoLetterISOLanguageName, c.language);
        EXPECT_EQ(SystemLocaleProvider::Region().TwoLetterISORegionName, c.region);
    }
    // This test has no fixture, so it puts the globals back by hand.
    SystemLocaleProvider::Reset();
    Runtime::SetCurrentDevice(Runtime::Device{});
}

TEST(ApplicationMetadataConfigNodeTest, UpgradeMovesOnlyTheFormerEndpoint) {
    ApplicationMetadataConfigNode node;
    // The return value tells whether anything changed. A new node already has the default
    // endpoint, so there is nothing to move.
    EXPECT_FALSE(node.UpgradeVersion());
    node.advertisingAttributionReportEndpoint =
        ApplicationMetadataConfigNode::FormerAdvertisingAttributionReportEndpoint;
    EXPECT_TRUE(node.UpgradeVersion());
    EXPECT_EQ(node.advertisingAttributionReportEndpoint,
              ApplicationMetadataConfigNode::DefaultAdvertisingAttributionReportEndpoint);
}

} // namespace
} // namespace Velmora::Metadata
