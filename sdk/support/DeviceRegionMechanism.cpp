/*
 * Translates the device's three-letter country code through a sorted table, and tells whether
 * given applications are present. Both go through plug-ins fetched from `PluginBridges` on each
 * call, and a missing plug-in gives an empty string or false. `WhitelistMechanism` becomes
 * reachable through `instance` only after `Initialize`, and withdraws itself when destroyed.
 */
#include "sdk/support/DeviceRegionMechanism.h"

#include "plugins/device/NativeUtility.h"
#include "plugins/packages/PackageManager.h"
#include "plugins/support/PluginBridges.h"
#include "runtime/base/Log.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace Tarnwick::Oxbrel {

namespace {

// Sorted by the three-letter code, for the binary search.
constexpr std::array<std::pair<std::string_view, std::string_view>, 126> Countries = {{
    {"AFG", "AF"}, {"ALB", "AL"}, {"ARE", "AE"}, {"ARG", "AR"}, {"ARM", "AM"}, {"AUS", "AU"}, {"AUT", "AT"},
    {"AZE", "AZ"}, {"BEL", "BE"}, {"BGD", "BD"}, {"BGR", "BG"}, {"BHR", "BH"}, {"BIH", "BA"}, {"BLR", "BY"},
    {"BLZ", "BZ"}, {"BOL", "BO"}, {"BRA", "BR"}, {"BRN", "BN"}, {"CAN", "CA"}, {"CHE", "CH"}, {"CHL", "CL"},
    {"CHN", "CN"}, {"COL", "CO"}, {"CRI", "CR"}, {"CZE", "CZ"}, {"DEU", "DE"}, {"DNK", "DK"}, {"DOM", "DO"},
    {"DZA", "DZ"}, {"ECU", "EC"}, {"EGY", "EG"}, {"ESP", "ES"}, {"EST", "EE"}, {"ETH", "ET"}, {"FIN", "FI"},
    {"FRA", "FR"}, {"FRO", "FO"}, {"GBR", "GB"}, {"GEO", "GE"}, {"GRC", "GR"}, {"GRL", "GL"}, {"GTM", "GT"},
    {"HKG", "HK"}, {"HND", "HN"}, {"HRV", "HR"}, {"HUN", "HU"}, {"IDN", "ID"}, {"IND", "IN"}, {"IRL", "IE"},
    {"IRN", "IR"}, {"IRQ", "IQ"}, {"ISL", "IS"}, {"ISR", "IL"}, {"ITA", "IT"}, {"JAM", "JM"}, {"JOR", "JO"},
    {"JPN", "JP"}, {"KAZ", "KZ"}, {"KEN", "KE"}, {"KGZ", "KG"}, {"KHM", "KH"}, {"KOR", "KR"}, {"KWT", "KW"},
    {"LAO", "LA"}, {"LBN", "LB"}, {"LBY", "LY"}, {"LIE", "LI"}, {"LKA", "LK"}, {"LTU", "LT"}, {"LUX", "LU"},
    {"LVA", "LV"}, {"MAC", "MO"}, {"MAR", "MA"}, {"MCO", "MC"}, {"MDV", "MV"}, {"MEX", "MX"}, {"MKD", "MK"},
    {"MLT", "MT"}, {"MNE", "ME"}, {"MNG", "MN"}, {"MYS", "MY"}, {"NGA", "NG"}, {"NIC", "NI"}, {"NLD", "NL"},
    {"NOR", "NO"}, {"NPL", "NP"}, {"NZL", "NZ"}, {"OMN", "OM"}, {"PAK", "PK"}, {"PAN", "PA"}, {"PER", "PE"},
    {"PHL", "PH"}, {"POL", "PL"}, {"PRI", "PR"}, {"PRT", "PT"}, {"PRY", "PY"}, {"QAT", "QA"}, {"ROU", "RO"},
    {"RUS", "RU"}, {"RWA", "RW"}, {"SAU", "SA"}, {"SCG", "CS"}, {"SEN", "SN"}, {"SGP", "SG"}, {"SLV", "SV"},
    {"SRB", "RS"}, {"SVK", "SK"}, {"SVN", "SI"}, {"SWE", "SE"}, {"SYR", "SY"}, {"TAJ", "TJ"}, {"THA", "TH"},
    {"TKM", "TM"}, {"TTO", "TT"}, {"TUN", "TN"}, {"TUR", "TR"}, {"TWN", "TW"}, {"UKR", "UA"}, {"URY", "UY"},
    {"USA", "US"}, {"UZB", "UZ"}, {"VEN", "VE"}, {"VNM", "VN"}, {"YEM", "YE"}, {"ZAF", "ZA"}, {"ZWE", "ZW"},
}};

// Returns a reference to the pointer, so that `Initialize` and the destructor can change it. It is
// null at first and does not own the object.
WhitelistMechanism*& Whitelist() {
    static WhitelistMechanism* current = nullptr;
    return current;
}

} // namespace

std::string ConvertISO3ToISO2(std::string_view iso3) {
    // Copied because a view cannot be modified. Only ASCII letters are raised, so the result does
    // not depend on the locale.
    std::string upper(iso3);
    for (auto& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // Finds the first row whose code is not less than the key, which works only while the table
    // stays in ascending order. "usa" becomes "USA" and gives "US".
    const auto found = std::lower_bound(Countries.begin(), Countries.end(), upper,
                                        [](const auto& row, const std::string& key) { return row.first < key; });
    // The search also stops at a neighbour when the code is absent: "XXX" lands on "YEM" and "ZZZ"
    // on the end, so both tests are needed, the end first.
    return found != Countries.end() && found->first == upper ? std::string(found->second) : std::string();
}

std::string DeviceRegionMechanism::GetDeviceLocalization() const {
    auto* utility = NativePlugins::PluginBridges::Get<NativePlugins::INativeUtility>();
    return utility != nullptr ? ConvertISO3ToISO2(utility->getISO3Country()) : std::string();
}

WhitelistMechanism* WhitelistMechanism::instance() { return Whitelist(); }

// A later call on another object replaces the earlier one as the shared instance.
void WhitelistMechanism::Initialize() { Whitelist() = this; }

WhitelistMechanism::~WhitelistMechanism() {
    // Clears the pointer only if it still refers to this object, so that a newer instance stays
    // reachable.
    if (Whitelist() == this)
        Whitelist() = nullptr;
}

// One of the listed packages is enough, and the search stops at the first one found.
bool WhitelistMechanism::IsFbInstalled() const {
    for (const char* package : FacebookPackages)
        if (HasApp(package))
            return true;
    return false;
}

bool WhitelistMechanism::HasApp(const std::string& productName) const {
    auto* packages = NativePlugins::PluginBridges::Get<NativePlugins::IPackageManager>();
    if (packages == nullptr)
        return false;
    try {
        // The answer rests on a launch intent, so a package that has none counts as absent.
        return packages->getLaunchIntentForPackage(productName);
    } catch (const std::exception& error) {
        // The error ends here as false, so `IsFbInstalled` goes on to the next package instead of
        // breaking off.
        Runtime::WriteLog(Runtime::LogLevel::Warning, std::string("WhitelistMechanism :: HasApp :: ") + error.what());
        return false;
    }
}

} // namespace Tarnwick::Oxbrel
