/*
 * Adds up advert revenue, reports the thresholds it passes and uploads each impression to a
 * server. Initialize restores the total and the unsent queue from the preferences and has to run
 * before tracking, because Track writes both back over the stored ones. Track raises the total,
 * sends the threshold events, appends a completed record to impressionList and saves it. A single
 * routine, guarded by impressionSending, then uploads the records from the front, one at a time,
 * and removes each once the server has answered it.
 */
#include "sdk/tracking/AdImpressionTracker.h"

#include "core/Core.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonScalar.h"
#include "core/json/JsonText.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/base/Log.h"
#include "runtime/net/HttpClient.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/time/Clock.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseRemoteConfig.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace Tarnwick::Oxbrel {

namespace {

namespace Json = Velmora::Serialization::Json;

void Info(const std::string& line) { Runtime::WriteLog(Runtime::LogLevel::Info, line); }
void Error(const std::string& line) { Runtime::WriteLog(Runtime::LogLevel::Error, line); }

// A negative precision gives the shortest text that reads back as the same double, and format is
// then not used. to_chars ignores the locale, so the decimal sign is always a dot, which the event
// names and the stored total depend on. A value too long for the buffer becomes "0".
std::string Number(double value, std::chars_format format = std::chars_format::general, int precision = -1) {
    char buffer[64];
    const auto [end, error] = precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                            : std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Changes ASCII letters only, which is enough to read a remote "true" or "True" as "TRUE".
std::string Upper(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Where an upload may go: https anywhere, plain http only to this machine.
bool SafeAddress(const std::string& address) {
    return address.starts_with("https://") || address.starts_with("http://127.0.0.1:") ||
           address.starts_with("http://127.0.0.1/");
}

} // namespace

// Only the dependencies are taken over, not the total or the queue: two objects with the same
// queue would upload the same impressions twice.
AdImpressionTracker::AdImpressionTracker(const AdImpressionTracker& other)
    : Runtime::Cloneable<AdImpressionTracker>(other), dependencies(other.dependencies) {}

// 0.5 gives "ad_revenue_over_0_5" and 10 gives "ad_revenue_over_10".
std::string AdImpressionTracker::ThresholdName(double threshold) {
    auto text = Number(threshold);
    std::replace(text.begin(), text.end(), '.', '_');
    return "ad_revenue_over_" + text;
}

// Two decimals in every case: 0.5 gives "ad_revenue_0_50_usd".
std::string AdImpressionTracker::SocialEventName(double threshold) {
    auto text = Number(threshold, std::chars_format::fixed, 2);
    std::replace(text.begin(), text.end(), '.', '_');
    return "ad_revenue_" + text + "_usd";
}

// Writes a JSON array of flat objects whose values are all strings, such as [{"a":"1"}], and "[]"
// for no records. The stored queue and the upload body both use this form, and the upload cuts off
// the outer brackets, so they must stay one character each.
std::string AdImpressionTracker::SerializeImpressions(const std::vector<Record>& records) {
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        out += i == 0 ? "{" : ",{";
        bool first = true;
        for (const auto& [key, value] : records[i]) {
            out += first ? "\"" : ",\"";
            first = false;
            Json::AppendEscaped(out, key);
            out += "\":\"";
            Json::AppendEscaped(out, value);
            out += "\"";
        }
        out += "}";
    }
    return out + "]";
}

// Reads back what SerializeImpressions wrote. It is all or nothing: on a failure error gets the
// reason and the list comes back empty. On success error is not touched, so the caller has to pass
// it in empty.
std::vector<AdImpressionTracker::Record> AdImpressionTracker::DeserializeImpressions(const std::string& text,
                                                                                     std::string& error) {
    std::vector<Record> records;
    try {
        const auto tree = Json::JsonParser::ParseJsonToPropertyTree(text);
        // An empty object is let through like an empty array; both give no records.
        if (!tree || (!tree->HasSequentialLayout() && !(tree->Properties().Empty() && tree->PropertyTrees().Empty())))
            throw std::runtime_error("the stored list is not a JSON array");
        for (const auto& [index, entry] : tree->PropertyTrees()) {
            // An entry that is itself a filled array has no named fields and is passed over; the
            // other entries are still read.
            if (entry->HasSequentialLayout() && !(entry->Properties().Empty() && entry->PropertyTrees().Empty()))
                continue;
            Record record;
            // Only plain values are taken; anything nested inside an entry is dropped.
            for (const auto& [key, cell] : entry->Properties())
                record[key] = cell->Value();
            records.push_back(std::move(record));
        }
    } catch (const std::exception& failure) {
        error = failure.what();
        records.clear();
    }
    return records;
}

// Unix time in seconds, from the injected clock when there is one.
long long AdImpressionTracker::Now() const {
    if (dependencies.unixSeconds)
        return dependencies.unixSeconds();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A missing service and a missing key both give "", which the callers' comparison with "TRUE"
// reads as switched off.
std::string AdImpressionTracker::RemoteValue(const std::string& key) const {
    auto* remote = dependencies.remoteConfig != nullptr
                       ? dependencies.remoteConfig
                       : Velmora::Core::GetService<Velmora::Firebase::IFirebaseRemoteConfigService>();
    if (remote == nullptr)
        return {};
    const auto found = remote->RemoteConfig().find(key);
    return found != remote->RemoteConfig().end() ? found->second : std::string();
}

void AdImpressionTracker::Initialize() {
    auto& store = Runtime::PreferencesStore::Instance();
    lifetimeRevenue = 0.0;
    // Text that is no number, a negative one or one that is not finite counts as no revenue. An
    // infinite total would pass every threshold at once, and a NaN would never pass one again.
    if (store.HasKey(RevenueKey))
        if (const auto parsed = Json::ParseFloating(store.GetString(RevenueKey)); parsed && std::isfinite(*parsed) && *parsed >= 0.0)
            lifetimeRevenue = *parsed;
    // Ends as the last index whose floor the total has reached, or 0 when there is none.
    // CheckSocialThresholds goes on from the index after it, so the entry at index 0 is not sent
    // as an event.
    actualFbFloor = 0;
    for (std::size_t i = 0; i < fbImpressionFloors.size(); ++i)
        if (lifetimeRevenue >= fbImpressionFloors[i])
            actualFbFloor = static_cast<int>(i);
    // Attribution thresholds already passed are not sent again in this run.
    actualAppsFlyerFloor = 0;
    while (actualAppsFlyerFloor < static_cast<int>(revenueAppsFlyerFloors.size()) &&
           lifetimeRevenue > revenueAppsFlyerFloors[static_cast<std::size_t>(actualAppsFlyerFloor)])
        ++actualAppsFlyerFloor;
    // The stored queue replaces the one in memory. A list that cannot be read is logged and leaves
    // the queue empty.
    impressionList.clear();
    if (store.HasKey(QueueKey)) {
        std::string error;
        impressionList = DeserializeImpressions(store.GetString(QueueKey), error);
        if (!error.empty())
            Error("AdImpressionTracker :: DeserializeImpressions :: Can't Deserialize impression list :: " + error);
    }
    if (!impressionSending && !impressionList.empty())
        StartRoutine(SendingImpressionData());
}

// A negative or non-finite revenue is treated as unknown: the impression is still queued and
// uploaded, but the total stays as it is.
void AdImpressionTracker::TrackImpression(const std::map<std::string, std::string>& impression,
                                          const std::string& adMediation, double revenue) {
    Track(impression, adMediation, std::isfinite(revenue) && revenue >= 0.0 ? std::optional<double>(revenue) : std::nullopt);
}

void AdImpressionTracker::TrackImpression(const std::map<std::string, std::string>& impression,
                                          const std::string& adMediation) {
    Track(impression, adMediation, std::nullopt);
}

void AdImpressionTracker::Track(const Record& impression, const std::string& adMediation,
                                std::optional<double> revenue) {
    // The total has to grow first, as the social check compares its floors with it.
    IncreaseRevenue(revenue);
    CheckSocialThresholds();
    Record record = impression;
    // These fields replace any of the same name that the caller passed in. event_timestamp is the
    // time of the impression; the time of sending is added at each upload attempt.
    record["ad_mediation"] = adMediation;
    record["app_id"] = dependencies.getLocalParameter ? dependencies.getLocalParameter("appId") : std::string();
    record["appsflyer_id"] = dependencies.appsFlyerId ? dependencies.appsFlyerId() : std::string();
    record["server_version"] = ServerVersion;
    record["event_timestamp"] = std::to_string(Now());
    impressionList.push_back(std::move(record));
    // Saved before the upload starts, so an impression is not lost if the run ends while it waits.
    // The same Save also covers the revenue that IncreaseRevenue has just set.
    StoreQueue(true);
    // A running routine picks the new record up by itself, as it loops until the list is empty.
    if (!impressionSending)
        StartRoutine(SendingImpressionData());
}

void AdImpressionTracker::IncreaseRevenue(std::optional<double> revenue) {
    if (revenue)
        lifetimeRevenue += *revenue;
    // Told the whole total, not the increase, and on each impression, even one without revenue.
    if (dependencies.updateConversionValue)
        dependencies.updateConversionValue(lifetimeRevenue);
    auto* analytics = dependencies.analytics != nullptr ? dependencies.analytics
                                                        : Velmora::Core::GetService<Velmora::Firebase::IFirebaseService>();
    // One impression can pass several floors. With floors of 0.5 and 1, a step from 0.4 to 1.2
    // reports both; a total of exactly 1 reports only the first, because the comparison is strict.
    while (actualFloor < static_cast<int>(revenueFloors.size()) &&
           lifetimeRevenue > revenueFloors[static_cast<std::size_t>(actualFloor)]) {
        // Initialize does not advance actualFloor for the restored revenue, so floors passed
        // before this run can come up again here; they go through LogEventOnce.
        const auto name = ThresholdName(revenueFloors[static_cast<std::size_t>(actualFloor++)]);
        if (analytics != nullptr)
            analytics->LogEventOnce(name);
    }
    const bool attribution = Upper(RemoteValue("AF_TRACKING_IMPRESSION")) == "TRUE";
    // The position moves on even while the remote switch is off. A floor passed in that time is
    // not sent later in this run if the switch is turned on.
    while (actualAppsFlyerFloor < static_cast<int>(revenueAppsFlyerFloors.size()) &&
           lifetimeRevenue > revenueAppsFlyerFloors[static_cast<std::size_t>(actualAppsFlyerFloor)]) {
        const auto name = ThresholdName(revenueAppsFlyerFloors[static_cast<std::size_t>(actualAppsFlyerFloor++)]);
        if (attribution && dependencies.attributionEvent)
            dependencies.attributionEvent(name);
    }
    Runtime::PreferencesStore::Instance().SetString(RevenueKey, Number(lifetimeRevenue));
}

void AdImpressionTracker::CheckSocialThresholds() {
    auto* remote = dependencies.remoteConfig != nullptr
                       ? dependencies.remoteConfig
                       : Velmora::Core::GetService<Velmora::Firebase::IFirebaseRemoteConfigService>();
    // Until the remote values are loaded nothing is sent and actualFbFloor stays put, so the
    // floors passed meanwhile are caught up by a later impression.
    if (remote == nullptr || !remote->IsRemoteConfigLoaded())
        return;
    const bool purchases = Upper(RemoteValue("FB_TRACKING_IMPRESSION")) == "TRUE";
    // Unlike the loops in IncreaseRevenue, a total exactly on the floor counts here.
    for (int i = actualFbFloor + 1;
         i < static_cast<int>(fbImpressionFloors.size()) && lifetimeRevenue >= fbImpressionFloors[static_cast<std::size_t>(i)];
         ++i) {
        actualFbFloor = i;
        if (dependencies.socialAppEvent)
            dependencies.socialAppEvent(SocialEventName(fbImpressionFloors[static_cast<std::size_t>(i)]));
        // Floors below MaxFbEventFloor also send a purchase of a fixed 0.1 USD, whatever was
        // really earned, and only with the remote switch on and the social SDK initialized.
        if (i < MaxFbEventFloor && purchases && dependencies.socialInitialized && dependencies.socialInitialized() &&
            dependencies.socialPurchase) {
            dependencies.socialPurchase(0.1, "USD");
            Info("AdImpressionTracker :: SentImpressionToFacebook :: Log :: Purchase 0.1$");
        }
    }
}

void AdImpressionTracker::StoreQueue(bool flush) {
    auto& store = Runtime::PreferencesStore::Instance();
    // An empty queue removes the key, so the next Initialize finds nothing to read.
    if (impressionList.empty())
        store.DeleteKey(QueueKey);
    else
        store.SetString(QueueKey, SerializeImpressions(impressionList));
    if (flush)
        (void)store.Save();
}

// Joins the base, the path for the record's mediation and the server version. A base without a
// final "/" gets one. The mediation name must be exactly "MoPub" for the MoPub path; any other, or
// none, takes the ironSource one.
std::string AdImpressionTracker::UploadAddress(const Record& record) const {
    auto base = dependencies.getLocalParameter ? dependencies.getLocalParameter("impression_server_address") : std::string();
    if (base.empty())
        base = DefaultServerAddress;
    if (!base.ends_with('/'))
        base += '/';
    const auto mediation = record.find("ad_mediation");
    const bool moPub = mediation != record.end() && mediation->second == "MoPub";
    return base + (moPub ? MoPubServerApi : IronSourceServerApi) + ServerVersion;
}

Runtime::Routine AdImpressionTracker::SendingImpressionData() {
    impressionSending = true;
    while (!impressionList.empty()) {
        // A reference into the vector, good only up to the wait below: a Track call in the
        // meantime may append and move the records. Nothing after the wait uses it, and the next
        // round takes it anew.
        auto& head = impressionList.front();
        head["request_timestamp"] = std::to_string(Now());
        const auto address = UploadAddress(head);
        // Leaving the loop keeps the records and clears impressionSending, so the next tracked
        // impression tries again.
        if (!SafeAddress(address)) {
            Error("AdImpressionTracker :: the impression server's address is neither https nor this machine: uploads stay off");
            break;
        }
        struct Answer {
            bool done = false;
            bool delivered = false;
            bool unreadable = false;
            std::string status, message, error;
        };
        // Shared with the callback, so the answer still has a place to go if it comes after the
        // routine has been dropped.
        auto answer = std::make_shared<Answer>();
        Runtime::Net::HttpRequest request;
        request.url = address;
        request.method = "POST";
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = SerializeImpressions({head});
        // The body is the bare object: "[{...}]" loses its first and last character.
        request.body = request.body.substr(1, request.body.size() - 2);
        request.totalTimeout = std::chrono::milliseconds(static_cast<long long>(RequestTimeout * 1000));
        (void)Runtime::Net::HttpClient::Shared().Send(
            std::move(request), {{}, [answer](const Runtime::Net::TransferResult& result) {
                                     // The result is copied because the main-thread step may run
                                     // after this callback has returned and the reference is gone.
                                     auto copy = result;
                                     Velmora::Utility::ThreadUtility::ExecuteOnMainThread([answer, copy] {
                                         // Set before anything can return or throw, so the wait
                                         // ends on every outcome.
                                         answer->done = true;
                                         // Other 2xx codes count as not delivered too; only 200
                                         // goes on to the body.
                                         if (copy.status != Runtime::Net::TransferStatus::Completed || copy.httpStatus != 200) {
                                             answer->error = copy.error.empty() ? "HTTP " + std::to_string(copy.httpStatus) : copy.error;
                                             return;
                                         }
                                         try {
                                             const auto tree = Json::JsonParser::ParseJsonToPropertyTree(copy.body);
                                             const auto* status = tree ? tree->Properties().Find("status") : nullptr;
                                             if (!tree || tree->HasSequentialLayout() || status == nullptr)
                                                 throw std::runtime_error("the answer is not a JSON object with \"status\"");
                                             answer->status = (*status)->Value();
                                             if (const auto* message = tree->Properties().Find("message"))
                                                 answer->message = (*message)->Value();
                                             // Set last, once the body has proved to be an object
                                             // with a status; an exception before this leaves the
                                             // record in the queue.
                                             answer->delivered = true;
                                         } catch (const std::exception& error) {
                                             answer->unreadable = true;
                                             answer->error = error.what();
                                         }
                                     });
                                 }});
        // A named wait: GCC destroys a temporary awaited here twice.
        Runtime::WaitUntil answered{[raw = answer.get()] { return raw->done; }};
        awaitingAnswer_ = true;
        co_await answered;
        awaitingAnswer_ = false;
        if (!answer->delivered) {
            // Not delivered (no answer, an error status, or a page that is no server answer, as a
            // captive portal gives): the record stays first and is sent again later.
            if (answer->unreadable)
                Error("AdImpressionTracker :: SendingImpressionData :: Can't Deserialize server response :: " + answer->error);
            failCount += 1.0f;
            // The pause grows with the cube of the failures in a row: 1, 8, then 27 seconds, up to
            // MaxRetryDelay. A delivered record sets the count back to 0.
            const float delay = std::min(MaxRetryDelay, failCount * failCount * failCount);
            Runtime::WaitForSeconds wait{delay};
            co_await wait;
            continue;
        }
        failCount = 0.0f;
        // Any readable status settles the record. One that the server turns down is logged and
        // removed as well, or it would block all those behind it.
        if (answer->status == "ok")
            Info("AdImpressionTracker :: SendingImpressionData :: OK");
        else
            Error("AdImpressionTracker :: SendingImpressionData :: Server Error :: " + answer->message);
        // The first record is still the one that was sent, because Track only appends at the back.
        impressionList.erase(impressionList.begin());
        // Set without a Save of its own, so if the run ends before the next one, this record may
        // still be in the stored queue and be uploaded again.
        StoreQueue(false);
    }
    impressionSending = false;
}

} // namespace Tarnwick::Oxbrel
