#pragma once

#include "core/facade/ILocalizationService.h"

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Localization {

// One configured language. `name` is the identifier every lookup uses, compared ignoring case.
class Language final : public ILanguage {
public:
    std::string name;
    bool isSupported = true;
    std::string translatedName;
    bool rightToLeft = false;
    std::string cultureInfoName;
    // The stored record had no "cultureInfoName" at all (the code default list always has one).
    bool cultureInfoNameIsAbsent = false;

    Language() = default;
    Language(std::string name, std::string translatedName, bool rightToLeft, std::string cultureInfoName,
             bool isSupported = true)
        : name(std::move(name)), isSupported(isSupported), translatedName(std::move(translatedName)),
          rightToLeft(rightToLeft), cultureInfoName(std::move(cultureInfoName)) {}
    Language(const Language& other)
        : name(other.name), isSupported(other.isSupported), translatedName(other.translatedName),
          rightToLeft(other.rightToLeft), cultureInfoName(other.cultureInfoName),
          cultureInfoNameIsAbsent(other.cultureInfoNameIsAbsent) {}
    Language& operator=(const Language& other) {
        if (this != &other) {
            name = other.name;
            isSupported = other.isSupported;
            translatedName = other.translatedName;
            rightToLeft = other.rightToLeft;
            cultureInfoName = other.cultureInfoName;
            cultureInfoNameIsAbsent = other.cultureInfoNameIsAbsent;
            culture_.reset();
        }
        return *this;
    }

    [[nodiscard]] const std::string& Name() const override { return name; }
    [[nodiscard]] const std::string& TranslatedName() const override { return translatedName; }
    [[nodiscard]] bool RightToLeft() const override { return rightToLeft; }
    // The field, or the current culture's name when the record has none.
    [[nodiscard]] std::string CultureInfoName() const;
    // Resolved once: the configured tag, else the tag the language's name stands for, else the
    // invariant culture (also for a tag the locale data does not know).
    [[nodiscard]] const CultureInfo& GetCultureInfo() const override;

    // The fixed table of culture tags by language name (exact case).
    [[nodiscard]] static std::optional<std::string_view> CultureInfos(std::string_view languageName);

private:
    mutable std::optional<CultureInfo> culture_;
};

} // namespace Velmora::Localization
