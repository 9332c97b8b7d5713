#pragma once

#include <cstdint>

namespace Velmora::Utility {

// The folder a relative path is resolved against.
enum class TargetDirectory : std::int32_t {
    Global = 0,             // the path is used as given
    DataPath = 1,           // the application's data folder
    PersistentDataPath = 2, // files the framework writes and keeps
    Cache = 3,              // what can be fetched again
    ReadOnlyAssets = 4,     // what ships with the application; never written
};

} // namespace Velmora::Utility
