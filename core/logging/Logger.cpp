/*
 * Routes messages to a list of outputs, each behind its own severity and category filter. Every
 * Log and LogFormat overload ends in Write, which takes one snapshot of the state, asks Accepts
 * for each entry and builds deferred text only after an acceptance. AddConfig and RemoveConfig
 * copy the current entries, alter the copy and hand it to Publish, which swaps in a new State.
 * That load, copy and store is not one atomic step, so configuration changes must come from one
 * thread at a time.
 */
#include "core/logging/Logger.h"

#include <algorithm>

namespace Velmora::FilteredLogger {
namespace {

// Counts name parts: "Velmora.Data" has one dot and gives 2, while a name without dots, even an
// empty one, gives 1.
std::size_t Depth(const std::string& category) {
    return 1 + static_cast<std::size_t>(std::count(category.begin(), category.end(), '.'));
}

} // namespace

Logger::Logger(std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders) {
    builtInOutputConfiguration_ = ProcessConfig(std::make_shared<DefaultOutputConfig>(), {});
    // The state must exist before a loader is touched, because AddConfig and Write dereference it.
    // The default entry stays null here, which Accepts takes as accept everything.
    state_.store(std::make_shared<const State>(State{{builtInOutputConfiguration_}, nullptr}));
    bool autogenerate = false;
    for (auto& loader : loaders) {
        if (!loader)
            continue;
        loaderConnections_.emplace_back(loader->LoggerOutputConfigChangedFrom.Add(
            [this](const auto& newConfig, const auto& oldConfig) { OnConfigChanged(newConfig, oldConfig); }));
        loaders_.push_back(loader);
        if (auto config = loader->Load()) {
            AddConfig(config);
            autogenerate = autogenerate || loader->AutogenerateCategories();
        }
    }
    autogenerateCategories_.store(loaders_.empty() || autogenerate);
}

Logger::~Logger() = default;

void Logger::AddLoader(std::shared_ptr<ILoggerOutputConfigLoader> loader) {
    if (!loader)
        return;
    const bool first = loaders_.empty();
    loaderConnections_.emplace_back(loader->LoggerOutputConfigChangedFrom.Add(
        [this](const auto& newConfig, const auto& oldConfig) { OnConfigChanged(newConfig, oldConfig); }));
    loaders_.push_back(loader);
    if (auto config = loader->Load()) {
        AddConfig(config);
        // Without loaders the flag was true only because there were none.
        autogenerateCategories_.store((!first && autogenerateCategories_.load()) ||
                                      loader->AutogenerateCategories());
    } else if (first) {
        autogenerateCategories_.store(false);
    }
}

// Builds the entry for a configuration without publishing it. The list serves two checks: a config
// object already in it is refused with null, and an entry of an equal output type lends its
// output.
Logger::Entry Logger::ProcessConfig(const std::shared_ptr<ILoggerOutputConfig>& config,
                                    const std::vector<Entry>& list) {
    if (std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e->config == config; })) {
        Warn("You are trying to load already loaded config.");
        return nullptr;
    }
    auto entry = std::make_shared<OutputConfiguration>();
    entry->config = config;
    const LoggerOutputType type = config->OutputProviderType();
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const Entry& e) { return e->config->OutputProviderType() == type; });
    // Types compare by name alone. With no output to share and no create function, output stays
    // null and Write skips the entry.
    if (same != list.end() && (*same)->output)
        entry->output = (*same)->output;
    else if (type.create != nullptr)
        entry->output = type.create();

    if (const auto* categories = config->Categories()) {
        entry->sortedCategories = *categories;
        // Deepest names first lets Accepts stop at the first match. Stability matters too:
        // duplicates have equal depth, so they keep their configured order and the first one wins
        // below.
        std::stable_sort(entry->sortedCategories.begin(), entry->sortedCategories.end(),
                         [](const auto& a, const auto& b) { return Depth(a.category) > Depth(b.category); });
        std::vector<Config::CategoryConfig> unique;
        std::vector<std::string> duplicated;
        for (auto& category : entry->sortedCategories) {
            const bool seen = std::any_of(unique.begin(), unique.end(),
                                          [&](const auto& u) { return u.category == category.category; });
            if (!seen)
                unique.push_back(std::move(category));
            else if (std::find(duplicated.begin(), duplicated.end(), category.category) == duplicated.end())
                duplicated.push_back(category.category);
        }
        entry->sortedCategories = std::move(unique);
        if (!duplicated.empty()) {
            // The entry being built is not in state_ yet, so this warning goes to the outputs
            // active before it.
            Write(
                MessageBuilder([&] {
                    std::string text = "Output config '" + std::string(config->TypeName()) +
                                       "' contains duplicate categories:\n";
                    for (const auto& name : duplicated)
                        text += name + "\n";
                    text +=
                        "First found category will be used and duplicates will be removed. Remove duplicates "
                        "from config to get rid of this warning.";
                    return text;
                }),
                DefaultPriority, Severity::Warning, nullptr, LogSite::Named("Velmora.FilteredLogger.Logger"));
        }
    }
    return entry;
}

// Picks the default entry that CanDisplayLog consults, then replaces the state in one store. A
// thread still writing with the previous State keeps it alive through its shared_ptr.
void Logger::Publish(std::vector<Entry> entries) {
    Entry defaultEntry;
    for (const auto& entry : entries)
        if (entry->config->DisableBuiltInOutput()) {
            defaultEntry = entry;
            break;
        }
    if (!defaultEntry)
        defaultEntry = builtInOutputConfiguration_;
    state_.store(std::make_shared<const State>(State{std::move(entries), std::move(defaultEntry)}));
}

void Logger::AddConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
    if (!config)
        return;
    const auto state = state_.load();
    auto entry = ProcessConfig(config, state->entries);
    if (!entry)
        return;
    // ProcessConfig saw the list with the built-in entry still in it, so a configuration of the
    // same output type reuses that output object even when the entry is dropped here.
    std::vector<Entry> entries = state->entries;
    if (config->DisableBuiltInOutput())
        std::erase(entries, builtInOutputConfiguration_);
    entries.push_back(std::move(entry));
    Publish(std::move(entries));
}

void Logger::RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
    const auto state = state_.load();
    const auto found = std::find_if(state->entries.begin(), state->entries.end(),
                                    [&](const Entry& e) { return e->config == config; });
    if (found == state->entries.end())
        return;
    std::vector<Entry> entries = state->entries;
    entries.erase(entries.begin() + (found - state->entries.begin()));
    // The built-in entry comes back, at the end of the list, only when the last configuration that
    // disabled it has gone; with two of them, removing one leaves it out.
    const bool stillDisabled = std::any_of(entries.begin(), entries.end(),
                                           [](const Entry& e) { return e->config->DisableBuiltInOutput(); });
    if (config->DisableBuiltInOutput() && !stillDisabled)
        entries.push_back(builtInOutputConfiguration_);
    Publish(std::move(entries));
}

void Logger::OnConfigChanged(const std::shared_ptr<ILoggerOutputConfig>& newConfig,
                             const std::shared_ptr<ILoggerOutputConfig>& oldConfig) {
    // Removal comes first because both arguments may be the same object: AddConfig would otherwise
    // refuse it as already loaded, and its changed categories would not be copied and sorted
    // again.
    if (oldConfig)
        RemoveConfig(oldConfig);
    if (newConfig)
        AddConfig(newConfig);
    autogenerateCategories_.store(std::any_of(loaders_.begin(), loaders_.end(), [](const auto& loader) {
        return loader->AutogenerateCategories();
    }));
}

std::shared_ptr<const Logger::OutputConfiguration> Logger::DefaultOutputConfiguration() const {
    return state_.load()->defaultEntry;
}

std::vector<std::shared_ptr<const Logger::OutputConfiguration>> Logger::OutputConfigurations() const {
    return state_.load()->entries;
}

// Decides by severity first, then by the deepest matching category rule. TypeFilter is read from
// the config on every call, whereas the category rules are the copy ProcessConfig made.
bool Logger::Accepts(const OutputConfiguration* entry, Priority priority, Severity severity,
                     CallerCategories& categories) const {
    if (entry == nullptr)
        return true;
    // One shared bit is enough: Warning | Error is 6 and passes a filter of 4, while None fails
    // every filter.
    if (!Any(severity & entry->config->TypeFilter()))
        return false;
    if (entry->sortedCategories.empty())
        return true;
    if (!categories.Generated() && categories.Values().empty() && autogenerateCategories_.load())
        categories.Generate();
    const auto& callers = categories.Values();
    if (callers.empty())
        return true;
    // The first match settles it, even as a refusal. With minimum priority 5 on "Velmora" and 0 on
    // "Velmora.Data", a call from "Velmora.Data.DataService.SaveAll" at priority 2 meets the
    // deeper rule first and passes if its severity does. Names match whole, and a caller that
    // matches no rule is accepted.
    for (const auto& category : entry->sortedCategories) {
        if (std::find(callers.begin(), callers.end(), category.category) != callers.end())
            return Any(severity & category.logTypeFilter) && priority >= category.minimumPriority;
    }
    return true;
}

// Consults the default entry alone, so the answer can differ from what Write does for other
// outputs.
bool Logger::CanDisplayLog(Priority priority, Severity severity, CallerCategories& categories) const {
    const auto entry = DefaultOutputConfiguration();
    return Accepts(entry.get(), priority, severity, categories);
}

bool Logger::CanDisplayLog(const ILoggerOutputConfig& outputConfig, Priority priority, Severity severity,
                           CallerCategories& categories) const {
    const auto state = state_.load();
    for (const auto& entry : state->entries)
        if (entry->config.get() == &outputConfig)
            return Accepts(entry.get(), priority, severity, categories);
    return true;
}

template <typename Text>
void Logger::Write(const Text& text, Priority priority, Severity severity, const LogContext* context,
                   LogSite site) {
    // One snapshot serves the whole message, so a reconfiguration midway cannot mix two lists.
    const auto state = state_.load();
    CallerCategories categories(site);
    for (const auto& entry : state->entries) {
        if (!entry->output || !Accepts(entry.get(), priority, severity, categories))
            continue;
        const auto write = [&](std::string_view message) {
            if (context != nullptr && !context->Empty())
                entry->output->Log(message, priority, severity, *context);
            else
                entry->output->Log(message, priority, severity);
        };
        // Deferred text is produced once per accepting output. The temporary string lives until
        // write returns, so an output that keeps the message must copy it.
        if constexpr (std::is_same_v<Text, MessageBuilder>)
            write(text());
        else if constexpr (std::is_same_v<Text, MessageArgs>)
            write(FormatList(text.format, text.parameters));
        else
            write(text);
    }
}

void Logger::Warn(std::string_view message) {
    Write(message, DefaultPriority, Severity::Warning, nullptr,
          LogSite::Named("Velmora.FilteredLogger.Logger"));
}

void Logger::Log(std::string_view message, Priority priority, Severity severity, LogSite site) {
    Write(message, priority, severity, nullptr, site);
}
void Logger::Log(std::string_view message, Priority priority, Severity severity, const LogContext& context,
                 LogSite site) {
    Write(message, priority, severity, &context, site);
}
void Logger::Log(MessageBuilder builder, Priority priority, Severity severity, LogSite site) {
    Write(builder, priority, severity, nullptr, site);
}
void Logger::Log(MessageBuilder builder, Priority priority, Severity severity, const LogContext& context,
                 LogSite site) {
    Write(builder, priority, severity, &context, site);
}
// Formatting finishes before this returns, so the text and parameters that args refers to need to
// outlive just the call.
void Logger::LogFormat(const MessageArgs& args, Priority priority, Severity severity, LogSite site) {
    Write(args, priority, severity, nullptr, site);
}
void Logger::LogFormat(const MessageArgs& args, Priority priority, Severity severity,
                       const LogContext& context, LogSite site) {
    Write(args, priority, severity, &context, site);
}

} // namespace Velmora::FilteredLogger
