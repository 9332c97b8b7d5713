/*
 * Gives the rest of the program its logging calls and reduces their many shapes to a few calls on
 * one shared logger. The Info, Warning and Error overloads fill in a default priority or a missing
 * context and pass everything to Write, which sorts messages by type at compile time; the Format
 * variants go through WriteFormat in the same way. A LogSite taken at the call travels along with
 * each message and supplies its categories. The logger comes from Logger(), so the first message
 * or filter query creates it.
 */
#pragma once

#include "core/logging/Logger.h"

#include <array>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace Velmora {

// A format string of a Log...Format call, with the site of the call (or a named category:
// Log::InfoFormat({"{0} saved", LogSite::Named("Velmora.Data")}, key)).
class LogFormatString {
public:
    // Implicit on purpose: the conversion happens in the caller's argument list, so the default
    // site is the caller's. A trailing site parameter would not work after the variadic arguments
    // of the Format functions. Being a template, it takes a literal or a std::string in one
    // user-defined conversion, where a plain string_view parameter would need two. A nullptr
    // literal is refused at compile time.
    template <typename S>
    requires(std::is_convertible_v<const S&, std::string_view> && !std::is_null_pointer_v<S>)
        LogFormatString(const S& text,
                        FilteredLogger::LogSite site = FilteredLogger::LogSite::Current()) // NOLINT
        : text_(text), site_(site) {}
    [[nodiscard]] std::string_view Text() const { return text_; }
    [[nodiscard]] FilteredLogger::LogSite Site() const { return site_; }

private:
    // Only a view: the text must outlive this object. A temporary string lasts until the end of
    // the logging statement, which is enough there, but a stored LogFormatString would outlast it.
    std::string_view text_;
    FilteredLogger::LogSite site_;
};

// The one logging front of the system. Every message goes unchanged to the outputs whose filters
// accept it; nothing is formatted or built for a message no output accepts. Categories come from
// the calling function's qualified name. Any thread may log.
class Log {
public:
    using Severity = FilteredLogger::Severity;
    using Priority = FilteredLogger::Priority;
    using LogContext = FilteredLogger::LogContext;
    using LogSite = FilteredLogger::LogSite;

    // A message is a text, any value with a text form, or a builder called only when written.
    template <typename M> static void Info(const M& message, LogSite site = LogSite::Current()) {
        // The default site is taken where Info is called. A helper wrapped around these functions
        // should therefore accept a LogSite and pass it on, or its own name becomes the category.
        // A call in Velmora::Data::DataService::SaveAll yields the categories Velmora,
        // Velmora.Data, Velmora.Data.DataService and the full name with SaveAll.
        Write(Severity::Info, message, Default, nullptr, site);
    }
    // The type of the second argument chooses between the overloads: a site, a priority or a
    // context.
    template <typename M>
    static void Info(const M& message, Priority priority, LogSite site = LogSite::Current()) {
        Write(Severity::Info, message, priority, nullptr, site);
    }
    // The context is passed on by address, and null stands for none, so Write needs a single
    // signature for both cases.
    template <typename M>
    static void Info(const M& message, const LogContext& context, LogSite site = LogSite::Current()) {
        Write(Severity::Info, message, Default, &context, site);
    }
    template <typename M>
    static void Info(const M& message, Priority priority, const LogContext& context,
                     LogSite site = LogSite::Current()) {
        Write(Severity::Info, message, priority, &context, site);
    }
    template <typename M> static void Warning(const M& message, LogSite site = LogSite::Current()) {
        Write(Severity::Warning, message, Default, nullptr, site);
    }
    template <typename M>
    static void Warning(const M& message, Priority priority, LogSite site = LogSite::Current()) {
        Write(Severity::Warning, message, priority, nullptr, site);
    }
    template <typename M>
    static void Warning(const M& message, const LogContext& context, LogSite site = LogSite::Current()) {
        Write(Severity::Warning, message, Default, &context, site);
    }
    template <typename M>
    static void Warning(const M& message, Priority priority, const LogContext& context,
                        LogSite site = LogSite::Current()) {
        Write(Severity::Warning, message, priority, &context, site);
    }
    template <typename M> static void Error(const M& message, LogSite site = LogSite::Current()) {
        Write(Severity::Error, message, Default, nullptr, site);
    }
    template <typename M>
    static void Error(const M& message, Priority priority, LogSite site = LogSite::Current()) {
        Write(Severity::Error, message, priority, nullptr, site);
    }
    template <typename M>
    static void Error(const M& message, const LogContext& context, LogSite site = LogSite::Current()) {
        Write(Severity::Error, message, Default, &context, site);
    }
    template <typename M>
    static void Error(const M& message, Priority priority, const LogContext& context,
                      LogSite site = LogSite::Current()) {
        Write(Severity::Error, message, priority, &context, site);
    }

    // Composite formats ("{0} of {1}"), formatted only for an accepting output.
    template <typename... Args> static void InfoFormat(LogFormatString format, const Args&... args) {
        // The site is not a parameter here; it arrives inside the format.
        WriteFormat(Severity::Info, Default, nullptr, format, args...);
    }
    // The optional priority and context stand before the format because everything after it is
    // taken as a value to insert. InfoFormat(2, "{0} of {1}", 3, 8) has priority 2 and reads "3 of
    // 8".
    template <typename... Args>
    static void InfoFormat(Priority priority, LogFormatString format, const Args&... args) {
        WriteFormat(Severity::Info, priority, nullptr, format, args...);
    }
    template <typename... Args>
    static void InfoFormat(const LogContext& context, LogFormatString format, const Args&... args) {
        WriteFormat(Severity::Info, Default, &context, format, args...);
    }
    template <typename... Args>
    static void InfoFormat(Priority priority, const LogContext& context, LogFormatString format,
                           const Args&... args) {
        WriteFormat(Severity::Info, priority, &context, format, args...);
    }
    template <typename... Args> static void WarningFormat(LogFormatString format, const Args&... args) {
        WriteFormat(Severity::Warning, Default, nullptr, format, args...);
    }
    template <typename... Args>
    static void WarningFormat(Priority priority, LogFormatString format, const Args&... args) {
        WriteFormat(Severity::Warning, priority, nullptr, format, args...);
    }
    template <typename... Args>
    static void WarningFormat(const LogContext& context, LogFormatString format, const Args&... args) {
        WriteFormat(Severity::Warning, Default, &context, format, args...);
    }
    template <typename... Args>
    static void WarningFormat(Priority priority, const LogContext& context, LogFormatString format,
                              const Args&... args) {
        WriteFormat(Severity::Warning, priority, &context, format, args...);
    }
    template <typename... Args> static void ErrorFormat(LogFormatString format, const Args&... args) {
        WriteFormat(Severity::Error, Default, nullptr, format, args...);
    }
    template <typename... Args>
    static void ErrorFormat(Priority priority, LogFormatString format, const Args&... args) {
        WriteFormat(Severity::Error, priority, nullptr, format, args...);
    }
    template <typename... Args>
    static void ErrorFormat(const LogContext& context, LogFormatString format, const Args&... args) {
        WriteFormat(Severity::Error, Default, &context, format, args...);
    }
    template <typename... Args>
    static void ErrorFormat(Priority priority, const LogContext& context, LogFormatString format,
                            const Args&... args) {
        WriteFormat(Severity::Error, priority, &context, format, args...);
    }

    // Whether the default output would show a message of this caller.
    [[nodiscard]] static bool CanDisplayLog(Severity severity, LogSite site = LogSite::Current());
    // Useful before preparing arguments that are costly to compute. The overload without a
    // priority asks with the default one, the same that messages without a priority carry.
    [[nodiscard]] static bool CanDisplayLog(Priority priority, Severity severity,
                                            LogSite site = LogSite::Current());
    // Asks the given output's filter instead of the default output's.
    [[nodiscard]] static bool CanDisplayLog(const FilteredLogger::ILoggerOutputConfig& outputConfig,
                                            Severity severity, LogSite site = LogSite::Current());
    [[nodiscard]] static bool CanDisplayLog(const FilteredLogger::ILoggerOutputConfig& outputConfig,
                                            Priority priority, Severity severity,
                                            LogSite site = LogSite::Current());

    // The configuration calls go straight to the shared logger and create it if none exists yet,
    // so they may come before the first message.
    static void AddConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config);
    static void RemoveConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config);
    // Reading the setting goes through Logger() as well, so even the query can create the logger.
    [[nodiscard]] static bool AutogenerateCategories();
    static void AutogenerateCategories(bool value);

    // The single logger, created on first use and kept for the whole run.
    [[nodiscard]] static FilteredLogger::Logger& Logger();
    // False only while the logger is being built: code that may run then writes to the engine's
    // log directly, so that the logger never calls itself during its construction.
    [[nodiscard]] static bool IsCreated();

private:
    // Shared by the messages and the CanDisplayLog queries, so that a query without a priority
    // matches a message without one.
    static constexpr Priority Default = FilteredLogger::Logger::DefaultPriority;

    template <typename M>
    static void Write(Severity severity, const M& message, Priority priority, const LogContext* context,
                      LogSite site) {
        auto& logger = Logger();
        // Text is tested before callability, so a type that is both counts as text and is never
        // called.
        if constexpr (std::is_convertible_v<const M&, std::string_view>) {
            const std::string_view text = message;
            context ? logger.Log(text, priority, severity, *context, site)
                    : logger.Log(text, priority, severity, site);
        } else if constexpr (std::is_invocable_v<const M&>) {
            // The builder is handed over uncalled, which leaves it to the logger whether the
            // message is ever built.
            const FilteredLogger::MessageBuilder builder(message);
            context ? logger.Log(builder, priority, severity, *context, site)
                    : logger.Log(builder, priority, severity, site);
        } else {
            // Other values are wrapped in a lambda and sent through Write once more. The lambda is
            // callable and no text, so the second pass takes the builder branch and the recursion
            // ends there. It holds the message by reference and is valid only during this call.
            const auto text = [&] {
                return ToText(message);
            };
            Write(severity, text, priority, context, site);
        }
    }

    template <typename... Args>
    static void WriteFormat(Severity severity, Priority priority, const LogContext* context,
                            LogFormatString format, const Args&... args) {
        // Position in the list is the number in the format: the first argument fills {0}. Each
        // argument is evaluated and wrapped before the logger is asked, even for a message that is
        // then refused; where the value itself is costly, pass a builder to Info, Warning or Error
        // instead. With no arguments the array is empty, which std::array allows.
        const std::array<FormatArg, sizeof...(Args)> list{FormatArg::Of(args)...};
        const FilteredLogger::MessageArgs messageArgs{format.Text(), list};
        auto& logger = Logger();
        context ? logger.LogFormat(messageArgs, priority, severity, *context, format.Site())
                : logger.LogFormat(messageArgs, priority, severity, format.Site());
    }
};

// Forwarders with one text and the defaults, for code that passes logging as plain functions.
struct LogEvents {
    // A plain function with one fixed signature can be passed as a pointer, which the overloaded
    // templates of Log cannot without a cast. The site is named because the default one would
    // point at this forwarder and not at the code that logs; LogSite::Categories turns the name
    // into Velmora and Velmora.LogEvents.
    static void Info(const std::string& message) {
        Log::Info(message, FilteredLogger::LogSite::Named("Velmora.LogEvents"));
    }
    static void Warning(const std::string& message) {
        Log::Warning(message, FilteredLogger::LogSite::Named("Velmora.LogEvents"));
    }
    static void Error(const std::string& message) {
        Log::Error(message, FilteredLogger::LogSite::Named("Velmora.LogEvents"));
    }
};

} // namespace Velmora
