#pragma once

#include "core/logging/LogSite.h"
#include "core/logging/LoggerOutputConfig.h"
#include "core/text/Format.h"

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::FilteredLogger {

// One deferred format call: formatted only for an output that accepts the message.
struct MessageArgs {
    std::string_view format;
    std::span<const FormatArg> parameters;
};

// A message builder: called once for every output that accepts the message, never otherwise.
// A non-owning reference to a callable, so passing one allocates nothing.
class MessageBuilder {
public:
    template <typename F>
    requires std::is_invocable_r_v<std::string, const F&>
    MessageBuilder(const F& function) // NOLINT(google-explicit-constructor): a lambda is the usual argument
        : object_(std::addressof(function)),
          call_([](const void* f) -> std::string { return (*static_cast<const F*>(f))(); }) {}
    [[nodiscard]] std::string operator()() const { return call_(object_); }

private:
    const void* object_;
    std::string (*call_)(const void*);
};

// The categories of one message's caller: derived at most once, and only when a filter needs them.
class CallerCategories {
public:
    explicit CallerCategories(LogSite site) : site_(site) {}
    [[nodiscard]] bool Generated() const { return generated_; }
    void Generate() {
        if (!generated_) {
            auto derived = site_.Categories();
            values_.insert(values_.end(), derived.begin(), derived.end());
            generated_ = true;
        }
    }
    [[nodiscard]] const std::vector<std::string>& Values() const { return values_; }

private:
    LogSite site_;
    bool generated_ = false;
    std::vector<std::string> values_;
};

// The filtered logger: a list of outputs, each with its own severity and category filter. It adds
// nothing to a message. The list is replaced whole on every change, so threads may log while the
// main thread reconfigures it.
class Logger {
public:
    static constexpr Priority DefaultPriority = 0;

    struct OutputConfiguration {
        std::shared_ptr<ILoggerOutputConfig> config;
        std::shared_ptr<ILoggerOutput> output;
        // Deepest first, without duplicate names.
        std::vector<Config::CategoryConfig> sortedCategories;
    };

    explicit Logger(std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders = {});
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    ~Logger();

    void Log(std::string_view message, Priority priority, Severity severity, LogSite site);
    void Log(std::string_view message, Priority priority, Severity severity, const LogContext& context,
             LogSite site);
    void Log(MessageBuilder builder, Priority priority, Severity severity, LogSite site);
    void Log(MessageBuilder builder, Priority priority, Severity severity, const LogContext& context,
             LogSite site);
    void LogFormat(const MessageArgs& args, Priority priority, Severity severity, LogSite site);
    void LogFormat(const MessageArgs& args, Priority priority, Severity severity, const LogContext& context,
                   LogSite site);

    [[nodiscard]] bool CanDisplayLog(Priority priority, Severity severity,
                                     CallerCategories& categories) const;
    [[nodiscard]] bool CanDisplayLog(const ILoggerOutputConfig& outputConfig, Priority priority,
                                     Severity severity, CallerCategories& categories) const;

    void AddConfig(const std::shared_ptr<ILoggerOutputConfig>& config);
    void RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config);
    // A loader found after the logger was built: subscribed and loaded as those found at creation.
    void AddLoader(std::shared_ptr<ILoggerOutputConfigLoader> loader);

    // Null until the first configuration is added or removed; then the first active configuration
    // that disables the built-in output, else the built-in one.
    [[nodiscard]] std::shared_ptr<const OutputConfiguration> DefaultOutputConfiguration() const;
    [[nodiscard]] std::vector<std::shared_ptr<const OutputConfiguration>> OutputConfigurations() const;
    [[nodiscard]] bool AutogenerateCategories() const { return autogenerateCategories_.load(); }
    void AutogenerateCategories(bool value) { autogenerateCategories_.store(value); }

private:
    using Entry = std::shared_ptr<const OutputConfiguration>;
    struct State {
        std::vector<Entry> entries;
        Entry defaultEntry;
    };

    template <typename Text>
    void Write(const Text& text, Priority priority, Severity severity, const LogContext* context,
               LogSite site);
    [[nodiscard]] bool Accepts(const OutputConfiguration* entry, Priority priority, Severity severity,
                               CallerCategories& categories) const;
    [[nodiscard]] Entry ProcessConfig(const std::shared_ptr<ILoggerOutputConfig>& config,
                                      const std::vector<Entry>& list);
    void Publish(std::vector<Entry> entries);
    void OnConfigChanged(const std::shared_ptr<ILoggerOutputConfig>& newConfig,
                         const std::shared_ptr<ILoggerOutputConfig>& oldConfig);
    void Warn(std::string_view message);

    Entry builtInOutputConfiguration_;
    std::atomic<std::shared_ptr<const State>> state_;
    std::atomic<bool> autogenerateCategories_{true};
    std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders_;
    std::vector<ScopedConnection> loaderConnections_;
};

} // namespace Velmora::FilteredLogger
