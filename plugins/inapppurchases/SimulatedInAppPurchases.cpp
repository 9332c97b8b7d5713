/*
 * Simulates the store plug-in inside the process: a scenario supplies the outcomes, and purchases
 * live in a JSON file that outlasts the run. Calls are recorded; those that report back take an
 * answer from the scenario, and the listener is told through Send on the worker thread. The
 * purchase store is loaded by initialize and saved after each change, so a later run sees what an
 * earlier one left. A purchase opens a sale, shown on a sheet if there is a world, and ends
 * through a button or the scripted answer. Other requests fail as disconnected until initialize
 * has succeeded.
 */
#include "plugins/inapppurchases/SimulatedInAppPurchases.h"

#include "core/json/JsonParser.h"
#include "core/json/JsonText.h"
#include "core/serialization/Base64.h"
#include "core/utility/CryptographyUtility.h"
#include "plugins/support/OverlayUi.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/crypto/RsaSignature.h"
#include "runtime/crypto/Sha256.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Folders.h"
#include "runtime/platform/Resources.h"
#include "runtime/time/Clock.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>
#include <sstream>
#include <system_error>

namespace NativePlugins {

using Velmora::PropertyTree;
using Velmora::Serialization::Json::Escape;
using Velmora::Serialization::Json::JsonObjectType;
using Velmora::Serialization::Json::JsonParser;

namespace {

// Calls and answers are recorded, and scenario answers looked up, under this class name, so it has
// to be the same string throughout.
constexpr const char* Plugin = IInAppPurchasesPlugin::ClassName;
constexpr const char* PurchaseClass = "com.velmora.inapppurchases.google.Purchase";
constexpr const char* ProductClass = "com.velmora.inapppurchases.google.Product";

// The billing service's response codes, with the names the plug-in gives them.
constexpr int ServiceDisconnected = -1;
constexpr int UserCanceled = 1;
constexpr int ServiceUnavailable = 2;
constexpr int ItemUnavailable = 4;
constexpr int Error = 6;
constexpr int ItemAlreadyOwned = 7;
constexpr int ItemNotOwned = 8;

// Knows more codes than the constants above, because a scripted "networkError" may name a code of
// its own: 12 gives "NETWORK_ERROR", and a number not listed gives "UNKNOWN".
std::string ResponseName(int code) {
    switch (code) {
    case -2:
        return "FEATURE_NOT_SUPPORTED";
    case -1:
        return "SERVICE_DISCONNECTED";
    case 0:
        return "OK";
    case 1:
        return "USER_CANCELED";
    case 2:
        return "SERVICE_UNAVAILABLE";
    case 3:
        return "BILLING_UNAVAILABLE";
    case 4:
        return "ITEM_UNAVAILABLE";
    case 5:
        return "DEVELOPER_ERROR";
    case 6:
        return "ERROR";
    case 7:
        return "ITEM_ALREADY_OWNED";
    case 8:
        return "ITEM_NOT_OWNED";
    case 12:
        return "NETWORK_ERROR";
    default:
        return "UNKNOWN";
    }
}

// ErrorText(-1, "Not connected") gives "Not connected (SERVICE_DISCONNECTED, -1)". The result is
// never empty, which consume and acknowledge rely on when they use an empty string to mean no
// error.
std::string ErrorText(int code, std::string_view what) {
    return std::string(what) + " (" + ResponseName(code) + ", " + std::to_string(code) + ")";
}

PluginSimulation& Simulation() {
    return PluginSimulation::Current();
}

// Methods ask for their answer while the call is being made and hand it to the delayed work by
// value. A default PluginAnswer stands in when the scenario has none for the method.
PluginAnswer AnswerOf(const char* method) {
    if (auto answer = Simulation().NextAnswer(Plugin, method))
        return *answer;
    return PluginAnswer{};
}

// A missing key and a value of another JSON kind both come back as an empty string, so a caller
// that needs the field has to test for empty.
std::string TextOf(const PropertyTree& tree, std::string_view key) {
    const auto cell = tree.GetProperty(key);
    return cell != nullptr && JsonParser::KindOf(*cell) == JsonObjectType::String ? cell->Value()
                                                                                  : std::string();
}

// The store's ids and tokens are printable ASCII; anything else in the file is damage.
bool Printable(std::string_view text) {
    // Bytes outside ASCII fail whether char is signed (they are negative) or unsigned (they exceed
    // 0x7E). Empty text passes, which is why the parser tests required fields for emptiness
    // separately.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The whole number text has to be consumed: "12" gives 12, while "12.5" stops at the point and
// gives nullopt, as does a value beyond 64 bits.
std::optional<std::int64_t> Integer(const PropertyTree& tree, std::string_view key) {
    const auto cell = tree.GetProperty(key);
    if (cell == nullptr || JsonParser::KindOf(*cell) != JsonObjectType::Number)
        return std::nullopt;
    std::int64_t value = 0;
    const auto& text = cell->Value();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Missing keys and other JSON kinds count as false; the string "true" is not accepted in place of
// the boolean.
bool Flag(const PropertyTree& tree, std::string_view key) {
    const auto cell = tree.GetProperty(key);
    return cell != nullptr && JsonParser::KindOf(*cell) == JsonObjectType::Boolean && cell->Value() == "true";
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an exception.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// An empty result means there is no key, and PurchaseObject then leaves the signature empty.
std::string ShippedSigningKey() {
    const auto file = Runtime::CurrentResources().Find(SimulatedInAppPurchases::SigningKeyPath);
    return file ? ReadFile(*file) : std::string();
}

} // namespace

// --- The store file ------------------------------------------------------------------------------

std::optional<SimulatedStoreFile> SimulatedStoreFile::Parse(std::string_view text, std::string* error) {
    // Error text is optional: Entries passes no pointer and just gets nullopt, while Load passes
    // one so that its note can give the reason.
    const auto fail = [error](std::string why) -> std::optional<SimulatedStoreFile> {
        if (error != nullptr)
            *error = std::move(why);
        return std::nullopt;
    };
    std::shared_ptr<PropertyTree> root;
    // A syntax error thrown by the parser is turned into the same nullopt result as a wrong
    // structure, so callers have one failure path.
    try {
        root = JsonParser::ParseJsonToPropertyTree(text);
    } catch (const std::exception& failure) {
        return fail(failure.what());
    }
    if (root == nullptr || root->HasSequentialLayout())
        return fail("not a JSON object");
    SimulatedStoreFile file;
    // Nested objects and lists are found among the property trees, plain values through
    // GetProperty. So {} is a valid, empty store, while {"purchases": 5} is an error.
    const auto* list = root->PropertyTrees().Find("purchases");
    if (list == nullptr)
        return root->GetProperty("purchases") == nullptr ? std::optional(file)
                                                         : fail("'purchases' is not a list");
    // Plain values inside the list show up as properties, so a list such as [1, {...}] is refused
    // instead of losing its first element silently.
    if (!(*list)->HasSequentialLayout() || !(*list)->Properties().Empty())
        return fail("'purchases' is not a list of objects");
    // One bad purchase rejects the whole file; a partly read store is not returned, since the next
    // Save would then drop the entries that were skipped.
    for (const auto& [index, item] : (*list)->PropertyTrees()) {
        if (item->HasSequentialLayout())
            return fail("purchase " + index + " is not an object");
        SimulatedStoreEntry entry;
        entry.purchaseToken = TextOf(*item, "purchaseToken");
        entry.productId = TextOf(*item, "productId");
        entry.orderId = TextOf(*item, "orderId");
        // Order id, time, flags and ending may be absent: they fall back to empty text, 0 and
        // false. Token, product and state are checked below.
        entry.purchaseTime = Integer(*item, "purchaseTime").value_or(0);
        entry.state = TextOf(*item, "state");
        entry.acknowledged = Flag(*item, "acknowledged");
        entry.then = TextOf(*item, "then");
        entry.undelivered = Flag(*item, "undelivered");
        if (entry.purchaseToken.empty() || entry.productId.empty() ||
            (entry.state != "owned" && entry.state != "pending" && entry.state != "consumed"))
            return fail("purchase " + index + " needs a token, a product and a state");
        // An empty ending is allowed. It is the normal value for a purchase that is not pending,
        // and a pending one with no ending stays pending when the store reconnects.
        if (!Printable(entry.purchaseToken) || !Printable(entry.productId) || !Printable(entry.orderId) ||
            (entry.then != "" && entry.then != "success" && entry.then != "failure"))
            return fail("purchase " + index + " holds a damaged token, id or ending");
        file.purchases.push_back(std::move(entry));
    }
    return file;
}

// Writes the keys that Parse reads, one purchase per line, so a new field has to be added in both
// places or it is lost at the next load. Strings go through Escape; the time is written as a bare
// number, because Integer refuses a quoted one.
std::string SimulatedStoreFile::ToJson() const {
    std::string text = "{\n  \"purchases\": [";
    for (std::size_t i = 0; i < purchases.size(); ++i) {
        const auto& entry = purchases[i];
        text += i == 0 ? "\n" : ",\n";
        text += "    { \"purchaseToken\": \"" + Escape(entry.purchaseToken) + "\", \"productId\": \"" +
                Escape(entry.productId) + "\", \"orderId\": \"" + Escape(entry.orderId) +
                "\", \"purchaseTime\": " + std::to_string(entry.purchaseTime) + ", \"state\": \"" +
                Escape(entry.state) + "\", \"acknowledged\": " + (entry.acknowledged ? "true" : "false") +
                ", \"then\": \"" + Escape(entry.then) +
                "\", \"undelivered\": " + (entry.undelivered ? "true" : "false") + " }";
    }
    text += purchases.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

// --- The plug-in ---------------------------------------------------------------------------------

void SimulatedInAppPurchases::Register(PluginCatalogue& catalogue) {
    // One list holds both directions: the methods the game calls and the listener callbacks
    // reported by Send. The strings are the ones given to RecordCall, AnswerOf and Send, so a
    // renamed or added method has to change here as well.
    catalogue.Register(Plugin, {"getInstance",
                                "setEngineProxyListener",
                                "initialize",
                                "destroy",
                                "queryInventory",
                                "queryPurchases",
                                "purchase",
                                "consume",
                                "acknowledge",
                                "getInventory",
                                "getPurchases",
                                "InitializeSucceeded",
                                "InitializeFailed",
                                "QueryInventorySucceeded",
                                "QueryInventoryFailed",
                                "QueryPurchasesStarted",
                                "QueryPurchasesSucceeded",
                                "QueryPurchasesFailed",
                                "PurchaseUpdated",
                                "ConsumeSucceeded",
                                "ConsumeFailed",
                                "AcknowledgeSucceeded",
                                "AcknowledgeFailed"});
}

SimulatedInAppPurchases::SimulatedInAppPurchases() = default;

// Sets keyRead_, so the key given here is used as it is, even when empty, and the resources are
// not searched.
SimulatedInAppPurchases::SimulatedInAppPurchases(std::filesystem::path storeFile, std::string signingKeyPem)
    : storeFile_(std::move(storeFile)), signingKeyPem_(std::move(signingKeyPem)), keyRead_(true) {}

// The data folder and resources are those of the run, known once it has started.
const std::filesystem::path& SimulatedInAppPurchases::StoreFile() const {
    // Worked out on first use and then kept; a path given to the constructor is not replaced
    // unless it is empty.
    if (storeFile_.empty())
        storeFile_ = Runtime::CurrentFolders().data / StoreFileName;
    return storeFile_;
}

const std::string& SimulatedInAppPurchases::SigningKey() const {
    if (!keyRead_) {
        // Set before the lookup result is known, so a missing key is searched for and noted once,
        // not at each purchase.
        keyRead_ = true;
        signingKeyPem_ = ShippedSigningKey();
        if (signingKeyPem_.empty())
            PluginSimulation::Note(Plugin, "no signing key in the resources; purchases go unsigned");
    }
    return signingKeyPem_;
}

// The sheet belongs to the world, which destroys it at its own end.
SimulatedInAppPurchases::~SimulatedInAppPurchases() = default;

IInAppPurchasesPlugin& SimulatedInAppPurchases::getInstance() {
    Simulation().RecordCall(Plugin, "getInstance", {});
    return *this;
}

void SimulatedInAppPurchases::setEngineProxyListener(
    std::shared_ptr<IInAppPurchasesEngineProxyListener> listener) {
    // Recorded before the move below, which would leave the parameter null and make the record
    // wrong.
    Simulation().RecordCall(Plugin, "setEngineProxyListener",
                            {Plain(std::string(listener ? "listener" : "null"))});
    // With a null listener, Send does nothing: callbacks are then neither queued nor recorded.
    listener_ = std::move(listener);
}

// Replaces the store in memory by what is on disk. The reset comes first, so a missing or
// unreadable file leaves an empty store and not the entries of an earlier connection.
void SimulatedInAppPurchases::Load() {
    store_ = {};
    std::error_code error;
    // A missing file is the normal first run and gets no note. The error_code form does not throw,
    // and a failed check is treated like a missing file.
    if (!std::filesystem::exists(StoreFile(), error))
        return;
    std::string why;
    if (auto file = SimulatedStoreFile::Parse(ReadFile(StoreFile()), &why))
        store_ = std::move(*file);
    else
        PluginSimulation::Note(Plugin, "the store file " + StoreFile().string() + " is unreadable (" + why +
                                           "); the store starts empty");
}

void SimulatedInAppPurchases::Save() {
    // Written beside and renamed over the file, so that a kill leaves the old or the new store.
    auto temporary = StoreFile();
    temporary += ".tmp";
    {
        // Truncating discards a temporary file that an interrupted earlier save may have left
        // behind.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << store_.ToJson();
        // The flush pushes buffered text out now, so a write error such as a full disk shows in
        // the test below. On failure the rename is skipped and the old store stays in place. The
        // enclosing block closes the stream before the rename, which some platforms require.
        file.flush();
        if (!file) {
            PluginSimulation::Note(Plugin, "the store file " + temporary.string() + " cannot be written");
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, StoreFile(), error);
    if (error)
        PluginSimulation::Note(Plugin, "the store file cannot be replaced: " + error.message());
}

// While connected, memory is the current state. Otherwise the file is read afresh, since store_
// may not have been loaded yet; a missing or unreadable file gives an empty list without a note.
std::vector<SimulatedStoreEntry> SimulatedInAppPurchases::Entries() const {
    if (connected_)
        return store_.purchases;
    std::error_code error;
    if (!std::filesystem::exists(StoreFile(), error))
        return {};
    const auto file = SimulatedStoreFile::Parse(ReadFile(StoreFile()));
    return file ? file->purchases : std::vector<SimulatedStoreEntry>{};
}

// Last step of each report to the listener. The closure runs later on the worker thread, so it
// holds its own copies and does not touch this object's members. It also keeps the listener alive:
// a report queued before destroy still reaches the listener that was set at that time.
void SimulatedInAppPurchases::Send(const std::string& listenerMethod, const std::string& outcome,
                                   std::vector<PluginValue> values,
                                   std::function<void(IInAppPurchasesEngineProxyListener&)> call) {
    if (!listener_)
        return;
    Simulation().DeliverAfter(0.0, AnswerThread::Worker,
                              [listener = listener_, listenerMethod, outcome, values = std::move(values),
                               call = std::move(call)]() mutable {
                                  // Recorded when the callback is made, not when it is queued. The
                                  // values are moved out, so the closure is meant to run once.
                                  Simulation().RecordAnswer(Plugin, listenerMethod, outcome,
                                                            std::move(values));
                                  call(*listener);
                              });
}

void SimulatedInAppPurchases::SendPurchase(std::shared_ptr<const NativeObject> purchase,
                                           const std::string& outcome) {
    std::vector<PluginValue> values{Plain(static_cast<std::int64_t>(purchase->GetInt("state"))),
                                    Plain(purchase->GetString("productId"))};
    // Objects from FailedObject have no token and those from PurchaseObject have no billing code,
    // so each is recorded just when present. The token is passed as Secret, unlike the product id.
    if (purchase->Has("purchaseToken"))
        values.push_back(Secret(purchase->GetString("purchaseToken")));
    if (purchase->Has("billingResponseCode"))
        values.push_back(Plain(static_cast<std::int64_t>(purchase->GetInt("billingResponseCode"))));
    Send("PurchaseUpdated", outcome, std::move(values),
         [purchase](IInAppPurchasesEngineProxyListener& listener) { listener.PurchaseUpdated(purchase); });
}

void SimulatedInAppPurchases::initialize() {
    Simulation().RecordCall(Plugin, "initialize", {});
    // Read during the call itself, so the store is in memory before the answer below can run.
    // After a failed answer connected_ is not set, and the requests go on refusing.
    Load();
    const auto answer = AnswerOf("initialize");
    Simulation().Deliver(answer, AnswerThread::Main, [this, answer] {
        if (answer.outcome == "failure") {
            const auto error =
                ErrorText(ServiceUnavailable, answer.Text("error", "Billing service unavailable"));
            Send("InitializeFailed", answer.outcome, {Plain(error)},
                 [error](IInAppPurchasesEngineProxyListener& listener) { listener.InitializeFailed(error); });
            return;
        }
        // Set before DeliverLeftovers, because ResolvePending does nothing while disconnected. The
        // success report is queued ahead of the leftover purchases.
        connected_ = true;
        Send("InitializeSucceeded", answer.outcome, {},
             [](IInAppPurchasesEngineProxyListener& listener) { listener.InitializeSucceeded(); });
        DeliverLeftovers();
    });
}

// Catches up on what an earlier connection left open: purchases whose report was held back, and
// pending ones that have a scripted ending.
void SimulatedInAppPurchases::DeliverLeftovers() {
    std::vector<std::string> ended;
    for (auto& entry : store_.purchases) {
        if (entry.undelivered) {
            // Cleared and saved before the report is queued, so the next connection does not
            // deliver the same purchase again.
            entry.undelivered = false;
            Save();
            SendPurchase(PurchaseObject(entry, 1, false, false), "restart");
        } else if (entry.state == "pending" && !entry.then.empty()) {
            // Tokens are collected first because ResolvePending can erase from the vector this
            // loop walks through.
            ended.push_back(entry.purchaseToken);
        }
    }
    for (const auto& token : ended)
        ResolvePending(token);
}

// Ends the connection and drops an open sale without a report. The store needs no saving here, as
// each change was written when it was made, and pending purchases wait in the file for the next
// initialize.
void SimulatedInAppPurchases::destroy() {
    Simulation().RecordCall(Plugin, "destroy", {});
    connected_ = false;
    listener_.reset();
    sale_.reset();
    CloseSheet();
}

// Products for sale come from the scenario's "queryInventory" answers, not from inventory_, so a
// purchase can find its product even if the game has not queried the inventory. The list is built
// anew on each call.
std::vector<SimulatedInAppPurchases::CatalogueEntry> SimulatedInAppPurchases::Catalogue() const {
    std::vector<CatalogueEntry> catalogue;
    const auto* answers = Simulation().Scenario().Answers(Plugin, "queryInventory");
    if (answers == nullptr)
        return catalogue;
    for (const auto& answer : *answers) {
        const auto products = answer.Tree("products");
        if (!products)
            continue;
        for (const auto& [index, item] : products->PropertyTrees()) {
            CatalogueEntry entry;
            entry.productId = TextOf(*item, "productId");
            entry.type = TextOf(*item, "type");
            entry.title = TextOf(*item, "title");
            entry.price = TextOf(*item, "price");
            entry.currencyCode = TextOf(*item, "currencyCode");
            // The number is parsed from the cell's text; if it cannot be read, priceAmount keeps
            // its initial value.
            if (const auto cell = item->GetProperty("priceAmount"))
                std::from_chars(cell->Value().data(), cell->Value().data() + cell->Value().size(),
                                entry.priceAmount);
            if (!entry.productId.empty())
                catalogue.push_back(std::move(entry));
        }
        // The first answer that has a product list decides the catalogue; lists in later answers
        // are not merged in.
        break;
    }
    return catalogue;
}

// Returns a pointer into the caller's vector, so the catalogue has to be kept in a variable for as
// long as the product is used, as StartSale does.
const SimulatedInAppPurchases::CatalogueEntry*
SimulatedInAppPurchases::FindProduct(const std::vector<CatalogueEntry>& catalogue,
                                     std::string_view productId) const {
    for (const auto& entry : catalogue)
        if (entry.productId == productId)
            return &entry;
    return nullptr;
}

// Points into store_.purchases, so adding or erasing a purchase makes the result invalid. Delayed
// work therefore keeps the token and looks the entry up again.
SimulatedStoreEntry* SimulatedInAppPurchases::FindEntry(std::string_view purchaseToken) {
    for (auto& entry : store_.purchases)
        if (entry.purchaseToken == purchaseToken)
            return &entry;
    return nullptr;
}

// A pending purchase counts as owned and blocks a second sale of the product. A consumed one does
// not, so a product can be bought again after consume.
SimulatedStoreEntry* SimulatedInAppPurchases::FindOwned(std::string_view productId) {
    for (auto& entry : store_.purchases)
        if (entry.productId == productId && (entry.state == "owned" || entry.state == "pending"))
            return &entry;
    return nullptr;
}

void SimulatedInAppPurchases::queryInventory(const std::vector<std::string>& oneTimeProductIds,
                                             const std::vector<std::string>& subscriptionProductIds) {
    // Joined for the record alone: the ids coins and gems are recorded as "[coins, gems]", and an
    // empty list as "[]".
    std::string oneTime, subscriptions;
    for (const auto& id : oneTimeProductIds)
        oneTime += (oneTime.empty() ? "" : ", ") + id;
    for (const auto& id : subscriptionProductIds)
        subscriptions += (subscriptions.empty() ? "" : ", ") + id;
    Simulation().RecordCall(Plugin, "queryInventory",
                            {Plain("[" + oneTime + "]"), Plain("[" + subscriptions + "]")});
    const auto answer = AnswerOf("queryInventory");
    Simulation().Deliver(
        answer, AnswerThread::Main, [this, answer, oneTimeProductIds, subscriptionProductIds] {
            // The connection is tested when the answer arrives, not at the call, so a destroy in
            // between turns the result into a failure. Being disconnected takes precedence over
            // the scripted outcome.
            if (!connected_ || answer.outcome == "failure") {
                const auto error = connected_
                                       ? ErrorText(Error, answer.Text("error", "Inventory query failed"))
                                       : ErrorText(ServiceDisconnected, "Not connected");
                Send("QueryInventoryFailed", connected_ ? answer.outcome : "disconnected", {Plain(error)},
                     [error](IInAppPurchasesEngineProxyListener& listener) {
                         listener.QueryInventoryFailed(error);
                     });
                return;
            }
            // Cleared after the failure return above, so a failed query leaves the previous
            // inventory available to getInventory.
            inventory_.clear();
            for (const auto& product : Catalogue()) {
                const bool subscription = product.type == "SUBSCRIPTION";
                // A product has to be asked for in the list that matches its type: a subscription
                // id passed among the one-time ids is left out. Ids that the catalogue lacks are
                // left out too, without an error.
                const auto& asked = subscription ? subscriptionProductIds : oneTimeProductIds;
                if (std::find(asked.begin(), asked.end(), product.productId) == asked.end())
                    continue;
                // Adding half a unit before the cast rounds to the nearest millionth: 4.99 becomes
                // 4990000, even if the multiplication lands slightly below, at 4989999.9999.
                const auto micros = static_cast<std::int64_t>(product.priceAmount * 1'000'000.0 + 0.5);
                const std::string originalJson =
                    "{\"productId\":\"" + Escape(product.productId) + "\",\"type\":\"" +
                    (subscription ? "subs" : "inapp") + "\",\"title\":\"" + Escape(product.title) +
                    "\",\"price\":\"" + Escape(product.price) +
                    "\",\"price_amount_micros\":" + std::to_string(micros) + ",\"price_currency_code\":\"" +
                    Escape(product.currencyCode) + "\"}";
                auto object = std::make_shared<NativeObject>(ProductClass);
                object->Set("productId", product.productId)
                    .Set("price", product.price)
                    .Set("priceAmount", product.priceAmount)
                    .Set("currencyCode", product.currencyCode)
                    .Set("originalJson", originalJson)
                    .Set("type", product.type);
                inventory_.push_back(std::move(object));
            }
            // The callback carries no products; the count goes into the record, and the game
            // fetches the list through getInventory.
            Send("QueryInventorySucceeded", answer.outcome,
                 {Plain(static_cast<std::int64_t>(inventory_.size()))},
                 [](IInAppPurchasesEngineProxyListener& listener) { listener.QueryInventorySucceeded(); });
        });
}

void SimulatedInAppPurchases::queryPurchases() {
    Simulation().RecordCall(Plugin, "queryPurchases", {});
    const auto answer = AnswerOf("queryPurchases");
    Simulation().Deliver(answer, AnswerThread::Main, [this, answer] {
        // When disconnected, the failure comes without QueryPurchasesStarted. A scripted failure
        // below comes after it, so a listener has to cope with both sequences.
        if (!connected_) {
            const auto error = ErrorText(ServiceDisconnected, "Not connected");
            Send("QueryPurchasesFailed", "disconnected", {Plain(error)},
                 [error](IInAppPurchasesEngineProxyListener& listener) {
                     listener.QueryPurchasesFailed(error);
                 });
            return;
        }
        Send("QueryPurchasesStarted", answer.outcome, {},
             [](IInAppPurchasesEngineProxyListener& listener) { listener.QueryPurchasesStarted(); });
        if (answer.outcome == "failure") {
            const auto error = ErrorText(ServiceUnavailable, answer.Text("error", "Purchase listing failed"));
            Send("QueryPurchasesFailed", answer.outcome, {Plain(error)},
                 [error](IInAppPurchasesEngineProxyListener& listener) {
                     listener.QueryPurchasesFailed(error);
                 });
            return;
        }
        // Consumed purchases stay in the store but are not listed. Owned ones are given as state 1
        // and pending ones as 2, both marked as restored. As with the inventory, a failure keeps
        // the previous list.
        purchases_.clear();
        for (const auto& entry : store_.purchases)
            if (entry.state == "owned" || entry.state == "pending")
                purchases_.push_back(PurchaseObject(entry, entry.state == "owned" ? 1 : 2, true, false));
        Send("QueryPurchasesSucceeded", answer.outcome, {Plain(static_cast<std::int64_t>(purchases_.size()))},
             [](IInAppPurchasesEngineProxyListener& listener) { listener.QueryPurchasesSucceeded(); });
    });
}

NativeObjectList SimulatedInAppPurchases::getInventory() {
    Simulation().RecordCall(Plugin, "getInventory", {});
    return inventory_;
}

// Gives the result of the last successful queryPurchases. A purchase, consume or acknowledge since
// then does not change it until the next listing.
NativeObjectList SimulatedInAppPurchases::getPurchases() {
    Simulation().RecordCall(Plugin, "getPurchases", {});
    return purchases_;
}

// Hashes product, store size and time, for example "coins|2|1700000000000", and returns the digest
// in hex, a dot, and its first eight bytes again. The same inputs give the same token, so a run
// with a fixed clock and store is repeatable. It has to be called before the new entry is added,
// since the size is part of the seed.
std::string SimulatedInAppPurchases::NewToken(const std::string& productId, std::int64_t time) const {
    const std::string seed =
        productId + "|" + std::to_string(store_.purchases.size()) + "|" + std::to_string(time);
    const auto digest = Runtime::Sha256({reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()});
    return Velmora::CryptographyUtility::ToHex(digest) + "." +
           Velmora::CryptographyUtility::ToHex(std::span(digest).first(8));
}

// Builds the object for a purchase that exists in the store. The caller passes the state number,
// as the entry holds its state as a word. The acknowledged flag is part of the signed JSON, so
// both text and signature differ once the purchase has been acknowledged.
std::shared_ptr<const NativeObject> SimulatedInAppPurchases::PurchaseObject(const SimulatedStoreEntry& entry,
                                                                            int state, bool restored,
                                                                            bool forged) const {
    const std::string originalJson =
        "{\"orderId\":\"" + Escape(entry.orderId) + "\",\"productId\":\"" + Escape(entry.productId) +
        "\",\"purchaseTime\":" + std::to_string(entry.purchaseTime) + ",\"purchaseToken\":\"" +
        Escape(entry.purchaseToken) + "\",\"acknowledged\":" + (entry.acknowledged ? "true" : "false") + "}";
    std::string signature;
    if (!SigningKey().empty()) {
        // A forged purchase gets a well-formed signature made over the JSON plus one space, so
        // checking it against originalJson fails. Otherwise the signed bytes are exactly those in
        // originalJson, and the text must not be reformatted after signing.
        const std::string signedText = forged ? originalJson + " " : originalJson;
        if (const auto bytes = Runtime::SignRsaSha1(
                SigningKey(), {reinterpret_cast<const std::uint8_t*>(signedText.data()), signedText.size()}))
            signature = Velmora::Serialization::Base64::Encode(*bytes);
    }
    auto object = std::make_shared<NativeObject>(PurchaseClass);
    object->Set("state", std::int32_t{state})
        .Set("purchaseToken", entry.purchaseToken)
        .Set("restored", restored)
        .Set("originalJson", originalJson)
        .Set("signature", signature)
        .Set("orderId", entry.orderId)
        .Set("productId", entry.productId)
        .Set("purchaseTime", entry.purchaseTime);
    return object;
}

// Covers sales that ended without a purchase: state -1, the product and the billing details, but
// no token, order id or signature. Readers have to look at the state before they expect those.
std::shared_ptr<const NativeObject> SimulatedInAppPurchases::FailedObject(const std::string& productId,
                                                                          int code) const {
    auto object = std::make_shared<NativeObject>(PurchaseClass);
    object->Set("state", std::int32_t{-1})
        .Set("productId", productId)
        .Set("billingResponseCode", std::int32_t{code})
        .Set("billingResponse", ResponseName(code))
        .Set("debugMessage", ErrorText(code, "Purchase not completed"));
    return object;
}

void SimulatedInAppPurchases::purchase(const std::string& productId) {
    Simulation().RecordCall(Plugin, "purchase", {Plain(productId)});
    StartSale(productId);
}

void SimulatedInAppPurchases::purchase(const std::string& newProductId, const std::string& replacedProductId,
                                       const std::string& replacedPurchaseToken) {
    Simulation().RecordCall(Plugin, "purchase",
                            {Plain(newProductId), Plain(replacedProductId), Secret(replacedPurchaseToken)});
    StartSale(newProductId);
}

// Refusals reach the listener as failed purchases through PurchaseUpdated, not as a return value.
// The checks run in a fixed order, and the first match decides the code: with no connection, an
// unknown product is still reported as disconnected.
void SimulatedInAppPurchases::StartSale(const std::string& productId) {
    // Shared because the sale keeps the answer until it ends, when FinishSale reads further
    // settings from it.
    auto answer = std::make_shared<const PluginAnswer>(AnswerOf("purchase"));
    const auto refuse = [this, &productId](int code) {
        SendPurchase(FailedObject(productId, code), "refused");
    };
    if (!connected_)
        return refuse(ServiceDisconnected);
    const auto catalogue = Catalogue();
    const auto* product = FindProduct(catalogue, productId);
    if (product == nullptr)
        return refuse(ItemUnavailable);
    if (FindOwned(productId) != nullptr || answer->outcome == "alreadyOwned")
        return refuse(ItemAlreadyOwned);
    // The scenario may choose the code; without one, 2 (SERVICE_UNAVAILABLE) is reported.
    if (answer->outcome == "networkError")
        return refuse(static_cast<int>(answer->Number("code", ServiceUnavailable)));
    // One sale at a time: a second request is refused with code 6, and the open sale and its sheet
    // are left as they were.
    if (sale_)
        return refuse(Error);
    // The number marks this sale, so a late answer can be matched to it. If sale 1 is cancelled
    // and sale 2 opened before the answer to sale 1 arrives, that answer carries 1, sees 2 and
    // does nothing.
    sale_ = Sale{productId, answer->outcome, answer, ++showing_};
    OpenSheet(*product);
    // Ends the sale with the scripted outcome if no button has ended it by then.
    Simulation().Deliver(*answer, AnswerThread::Main, [this, showing = showing_] {
        if (sale_ && sale_->showing == showing)
            FinishSale(sale_->outcome);
    });
}

void SimulatedInAppPurchases::Buy() {
    if (!sale_)
        return;
    const auto outcome = sale_->outcome;
    // The button buys even if the script says otherwise: "pending", "duplicate" and "restart" are
    // kept as ways of buying, while another outcome, such as "cancel", becomes "success".
    FinishSale(outcome == "pending" || outcome == "duplicate" || outcome == "restart" ? outcome : "success");
}

void SimulatedInAppPurchases::Cancel() {
    if (sale_)
        FinishSale("cancel");
}

// Common end of a sale, reached from either button or from the scripted answer. sale_ has to be
// set, which the three callers check. The outcome is taken by value, because it may come from
// sale_ itself, which is emptied here.
void SimulatedInAppPurchases::FinishSale(std::string outcome) {
    const auto sale = std::move(*sale_);
    // Emptied before reporting, so a second click or a late answer finds no sale, and a new
    // purchase is not refused as already running.
    sale_.reset();
    CloseSheet();
    if (outcome == "cancel")
        return SendPurchase(FailedObject(sale.productId, UserCanceled), outcome);
    if (!connected_)
        return SendPurchase(FailedObject(sale.productId, ServiceDisconnected), "disconnected");
    SimulatedStoreEntry entry;
    entry.productId = sale.productId;
    // Clock ticks are 100 ns, so dividing by 10,000 gives milliseconds, and subtracting the epoch
    // makes them count from 1970.
    entry.purchaseTime = Runtime::CurrentClock().UtcNow() / 10'000 - Runtime::kUnixEpochTicks / 10'000;
    entry.purchaseToken = NewToken(sale.productId, entry.purchaseTime);
    // With two purchases in the store, the next order is "GPA.SIM-3".
    entry.orderId = "GPA.SIM-" + std::to_string(store_.purchases.size() + 1);
    entry.state = outcome == "pending" ? "pending" : "owned";
    // The ending is stored with the purchase, so it can be settled by a later run as well. Without
    // a scripted "then" the purchase succeeds.
    if (outcome == "pending")
        entry.then = sale.answer->Text("then", "success");
    // Tells the next DeliverLeftovers that the game has not heard of this purchase.
    entry.undelivered = outcome == "restart";
    store_.purchases.push_back(entry);
    // Saved before the report is queued, so a purchase the listener hears of has already gone
    // through Save.
    Save();
    // Affects just the reports sent from here; listings, leftovers and settled pending purchases
    // are signed over the true text.
    const bool forged = sale.answer->Flag("forged");
    if (outcome == "restart") {
        PluginSimulation::Note(Plugin, "bought; the report is held until the next connection");
        return;
    }
    if (outcome == "pending") {
        SendPurchase(PurchaseObject(entry, 2, false, forged), outcome);
        // Without a "pendingDelay" nothing is scheduled, and the purchase stays pending until the
        // next successful initialize settles it.
        if (sale.answer->Has("pendingDelay")) {
            const auto delay = sale.answer->Number("pendingDelay");
            Simulation().DeliverAfter(delay, AnswerThread::Main,
                                      [this, token = entry.purchaseToken] { ResolvePending(token); });
        }
        return;
    }
    // A "duplicate" adds one entry to the store but reports it several times, twice by default,
    // with the same token and order id each time.
    const int copies = outcome == "duplicate" ? static_cast<int>(sale.answer->Number("copies", 2)) : 1;
    for (int i = 0; i < copies; ++i)
        SendPurchase(PurchaseObject(entry, 1, false, forged), outcome);
}

// Settles a pending purchase by its stored ending. Both the delay and DeliverLeftovers can get
// here for the same token; the second finds it no longer pending and does nothing. While
// disconnected it also leaves the entry alone, so the next connection can settle it.
void SimulatedInAppPurchases::ResolvePending(const std::string& purchaseToken) {
    auto* entry = FindEntry(purchaseToken);
    if (entry == nullptr || entry->state != "pending" || !connected_)
        return;
    if (entry->then == "failure") {
        // Copied before the erase, which destroys the entry it belongs to.
        const auto productId = entry->productId;
        // A failed pending purchase is removed altogether, so the product can be bought again.
        std::erase_if(store_.purchases,
                      [&](const auto& item) { return item.purchaseToken == purchaseToken; });
        Save();
        return SendPurchase(FailedObject(productId, Error), "pendingFailed");
    }
    entry->state = "owned";
    // An owned purchase has no ending left to play out.
    entry->then.clear();
    Save();
    SendPurchase(PurchaseObject(*entry, 1, false, false), "pendingSucceeded");
}

// Marks an owned purchase as used up. The entry is looked up when the answer arrives, so its state
// at that moment counts. A pending purchase, a product that does not match the token, and a second
// consume of the same token all fail as not owned.
void SimulatedInAppPurchases::consume(const std::string& productId, const std::string& purchaseToken) {
    Simulation().RecordCall(Plugin, "consume", {Plain(productId), Secret(purchaseToken)});
    const auto answer = AnswerOf("consume");
    Simulation().Deliver(answer, AnswerThread::Main, [this, answer, productId, purchaseToken] {
        auto* entry = FindEntry(purchaseToken);
        std::string error;
        if (!connected_)
            error = ErrorText(ServiceDisconnected, "Not connected");
        else if (entry == nullptr || entry->state != "owned" || entry->productId != productId)
            error = ErrorText(ItemNotOwned, "Item not owned");
        else if (answer.outcome == "failure")
            error = ErrorText(Error, answer.Text("error", "Consume failed"));
        if (!error.empty()) {
            Send("ConsumeFailed", "failure", {Plain(productId), Plain(error)},
                 [productId, error](IInAppPurchasesEngineProxyListener& listener) {
                     listener.ConsumeFailed(productId, error);
                 });
            return;
        }
        // The entry cannot be null here, since a failed lookup has set an error above. It is kept
        // and not erased, which frees the product for a new sale while the store still counts the
        // purchase.
        entry->state = "consumed";
        Save();
        Send("ConsumeSucceeded", answer.outcome, {Plain(productId), Secret(purchaseToken)},
             [productId, purchaseToken](IInAppPurchasesEngineProxyListener& listener) {
                 listener.ConsumeSucceeded(productId, purchaseToken);
             });
    });
}

void SimulatedInAppPurchases::acknowledge(const std::string& productId, const std::string& purchaseToken) {
    Simulation().RecordCall(Plugin, "acknowledge", {Plain(productId), Secret(purchaseToken)});
    const auto answer = AnswerOf("acknowledge");
    Simulation().Deliver(answer, AnswerThread::Main, [this, answer, productId, purchaseToken] {
        // The tests go from general to specific, and the first match gives the text. Because the
        // null test comes first, the later ones may use the entry. A second acknowledge of the
        // same token is an error, not a silent success.
        auto* entry = FindEntry(purchaseToken);
        std::string error;
        if (!connected_)
            error = ErrorText(ServiceDisconnected, "Not connected");
        else if (entry == nullptr || entry->state == "consumed" || entry->productId != productId)
            error = ErrorText(ItemNotOwned, "Item not owned");
        else if (entry->acknowledged)
            error = ErrorText(Error, "Purchase already acknowledged");
        else if (entry->state == "pending")
            error = ErrorText(Error, "A pending purchase cannot be acknowledged");
        else if (answer.outcome == "failure")
            error = ErrorText(Error, answer.Text("error", "Acknowledge failed"));
        if (!error.empty()) {
            Send("AcknowledgeFailed", "failure", {Plain(productId), Plain(error)},
                 [productId, error](IInAppPurchasesEngineProxyListener& listener) {
                     listener.AcknowledgeFailed(productId, error);
                 });
            return;
        }
        // From here on, the JSON that PurchaseObject builds for this purchase says
        // "acknowledged":true.
        entry->acknowledged = true;
        Save();
        Send("AcknowledgeSucceeded", answer.outcome, {Plain(productId), Secret(purchaseToken)},
             [productId, purchaseToken](IInAppPurchasesEngineProxyListener& listener) {
                 listener.AcknowledgeSucceeded(productId, purchaseToken);
             });
    });
}

// --- The sheet -----------------------------------------------------------------------------------

namespace {

using namespace Runtime::UI;

// The label is created as a child of the button object and spans it, so it follows the button's
// layout.
void AddButton(Runtime::GameObject& parent, std::string name, const std::string& label, RectLayout layout,
               glm::vec4 colour, glm::vec4 ink, std::function<void()> click) {
    auto& object = CreateUiObject(parent, std::move(name));
    RectOf(object).layout = layout;
    object.AddComponent<Image>().colour = colour;
    (void)object.AddComponent<Button>().onClick.Add(std::move(click));
    AddOverlayLabel(object, "Label", label, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 30, ink);
}

} // namespace

// Tells about the sheet, not the sale: without a world a sale runs with no sheet, and Buy and
// Cancel still work on it.
bool SimulatedInAppPurchases::IsSheetOpen() const {
    return static_cast<bool>(sheet_);
}

// Without a world nothing is shown, and the sale waits for Buy, Cancel or its scripted answer. The
// product is used just during this call; the buttons hold the plug-in object, not the product.
void SimulatedInAppPurchases::OpenSheet(const CatalogueEntry& product) {
    auto* world = Runtime::World::TryCurrent();
    if (world == nullptr)
        return;
    CloseSheet();
    auto& root = CreateOverlay(*world, SheetObjectName, SortingOrder, 0.55f);
    sheet_ = Runtime::Ref<Runtime::GameObject>(&root);

    // A sheet from the bottom edge: product, price, and the two buttons.
    auto& panel = CreateUiObject(root, "Panel");
    RectOf(panel).layout = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 460}};
    panel.AddComponent<Image>().colour = {0.98f, 0.98f, 0.98f, 1.0f};
    const glm::vec4 ink{0.12f, 0.12f, 0.14f, 1.0f};
    AddOverlayLabel(panel, "Store", "Simulated store", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-60, 40}}, 22,
                    {0.35f, 0.35f, 0.4f, 1.0f});
    // Products without a title in the scenario are shown by their id.
    AddOverlayLabel(panel, "Product", product.title.empty() ? product.productId : product.title,
                    {{0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {-60, 60}}, 34, ink);
    AddOverlayLabel(panel, "Price", product.price, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -170}, {-60, 60}}, 40,
                    {0.05f, 0.45f, 0.25f, 1.0f});
    // Both buttons go through FinishSale, which closes the sheet, so the click handlers do not
    // need to.
    AddButton(panel, "Buy", "Buy", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {560, 100}},
              {0.0f, 0.53f, 0.33f, 1.0f}, {1, 1, 1, 1}, [this] { Buy(); });
    AddButton(panel, "Cancel", "Cancel", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 40}, {560, 80}},
              {0.9f, 0.9f, 0.9f, 1.0f}, ink, [this] { Cancel(); });
}

// May be called with no sheet open. The reference is cleared even if the sheet or the world is
// already gone, so IsSheetOpen is false afterwards.
void SimulatedInAppPurchases::CloseSheet() {
    if (auto* sheet = sheet_.Get())
        if (auto* world = Runtime::World::TryCurrent())
            world->Destroy(*sheet);
    sheet_ = {};
}

} // namespace NativePlugins
