#pragma once

#include "core/facade/ILocalizationService.h"
#include "runtime/platform/Device.h"

namespace Velmora::Localization {

// The system language the platform reports for a device locale ("zh" with "TW" is
// ChineseTraditional, "nb" is Norwegian); Unknown for a language outside the 43.
[[nodiscard]] SystemLanguage SystemLanguageOf(const Runtime::SystemLocale& locale);

} // namespace Velmora::Localization
