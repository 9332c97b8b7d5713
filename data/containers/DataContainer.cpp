/*
 * Joins a data provider, a formatter and a serializer into the common part of a container.
 * SetupProvider has to come first: until then the forwarding calls answer false through their
 * callback, and there is no serializer to write or read text with. Saved values pass through
 * TrySerialize to a callback, and stored text comes back through TryDeserialize, whose failures
 * run on through ReportUnreadable to the log and a dump file. Provider conflicts are raised again
 * with containers in place of providers.
 */
#include "data/containers/DataContainer.h"

#include "core/diagnostics/Exceptions.h"
#include "core/files/FileUtility.h"
#include "core/text/Format.h"
#include "core/time/DateTime.h"
#include "data/DataTypes.h"
#include "runtime/time/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <tuple>
#include <system_error>
#include <unistd.h>

namespace Velmora::Data {

namespace {

// A container key as part of a file name: letters, digits, "-" and "." stay, the rest becomes "_".
std::string FileNamePart(std::string_view text) {
    std::string part;
    for (const char c : text) {
        // Works byte by byte: "user/1 a" becomes "user_1_a", and a letter of two UTF-8 bytes
        // becomes two underscores.
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.';
        part.push_back(keep ? c : '_');
    }
    return part;
}

std::string LocalTimeText() {
    const DateTime::Parts parts = DateTime{Runtime::CurrentClock().LocalNow()}.ToParts();
    // The padded fields give 19 characters for a four-digit year, as in 2024-03-05T07:08:09, with
    // "-" at index 4 and "T" at index 10. DumpsOf recognises dumps by these positions, so both
    // must change together.
    return Format("{0:D4}-{1:D2}-{2:D2}T{3:D2}:{4:D2}:{5:D2}", parts.year, parts.month, parts.day, parts.hour,
                  parts.minute, parts.second);
}

// The dumps of one container, oldest first: the files whose names are `prefix` and a time
// ("<class>_<key>_yyyy-MM-ddTHH:mm:ss_<n>.txt"); another container's key that only begins like
// this one's is not followed by a time.
std::vector<std::filesystem::path> DumpsOf(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code error;
    struct Dump {
        std::filesystem::file_time_type written;
        std::string name;
        std::filesystem::path path;
    };
    std::vector<Dump> dumps;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !name.starts_with(prefix))
            continue;
        const std::string_view time = std::string_view(name).substr(prefix.size());
        // The length is tested first so that the indexing stays in range. With the prefix "C_a_",
        // the file "C_a_b_2024-03-05T07:08:09_1.txt" leaves "b_2024-...", which has "2" at index 4
        // and is skipped.
        if (time.size() < 19 || time[4] != '-' || time[10] != 'T' || time[0] < '0' || time[0] > '9')
            continue;
        dumps.push_back({entry.last_write_time(error), name, entry.path()});
    }
    // Names of one second differ in their number, which a shorter name has fewer digits of.
    std::sort(dumps.begin(), dumps.end(), [](const Dump& a, const Dump& b) {
        // The write time decides first. On a tie the shorter name wins, so "_9.txt" comes before
        // "_10.txt", which plain text order would reverse.
        return std::make_tuple(a.written, a.name.size(), std::cref(a.name)) <
               std::make_tuple(b.written, b.name.size(), std::cref(b.name));
    });
    std::vector<std::filesystem::path> paths;
    for (auto& dump : dumps)
        paths.push_back(std::move(dump.path));
    return paths;
}

// An unreadable file gives nullopt, which equals no text, so DumpInvalidData does not take it for
// a copy of the new data; an empty file gives an empty string.
std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

DataContainer::DataContainer(TypeRegistry& types)
    : types_(types), self_(std::make_shared<DataContainer*>(this)) {}

DataContainer::~DataContainer() = default;

void DataContainer::SetupProvider(const std::string& uniqueDataIdentifier,
                                  const std::string& profileIdentifier,
                                  const DataContainerDefinition* dataContainerDefinition) {
    if (dataContainerDefinition == nullptr) {
        Exceptions::Throw(ArgumentNullException("dataContainerDefinition"));
        // Keeps the null definition from being dereferenced below should Exceptions::Throw return.
        return;
    }
    auto provider = InstanceAs<IDataProvider>(
        types_.CreateInstance(types_.GetType(dataContainerDefinition->providerTypeName)));
    if (!provider) {
        Exceptions::Throw(
            CoreException(Format("Could not load provider type '{0}'. Check configuration of Data "
                                 "Containers in Data Config to fix the issue.",
                                 dataContainerDefinition->providerTypeName)));
        return;
    }
    provider->DataIdentifier(uniqueDataIdentifier);
    // With profile support off, the provider gets an empty profile identifier whatever the caller
    // passed.
    provider->ProfileIdentifier(dataContainerDefinition->enableProfileSupport ? profileIdentifier
                                                                              : std::string());
    SetupProvider(std::move(provider), dataContainerDefinition->formatterTypeName,
                  dataContainerDefinition->serializationFormat);
}

void DataContainer::SetupProvider(std::shared_ptr<IDataProvider> providerInstance,
                                  const std::string& formatterTypeName,
                                  SerializationFormat serializationFormat) {
    // Checked before any member changes, so a refused call leaves the earlier setup in place.
    if (formatterTypeName.empty()) {
        Exceptions::Throw(ArgumentNullException("formatterTypeName"));
        return;
    }
    provider_ = std::move(providerInstance);
    formatterTypeName_ = formatterTypeName;
    provider_->SerializationFormat(serializationFormat);
    provider_->FormatterObject(types_.CreateInstance(types_.GetType(formatterTypeName)));
    serializer_ = MakeContainerSerializer(serializationFormat, types_);
    // The handler holds a bare `this`, so its connection is kept in a member of the container.
    providerConflict_ = provider_->DataUpdateConflict().Add(
        [this](const IDataProvider::ConflictingProviders& providers, const Action& useCurrent,
               const Action& useAlternative, const Action& resolutionFailed) {
            OnDataUpdateConflict(providers, useCurrent, useAlternative, resolutionFailed);
        });
    // Runs last, so that an override finds the provider, its format and the serializer already in
    // place.
    SetupFormatter(formatterTypeName);
}

// --- Conflicts ----------------------------------------------------------------------------------

void DataContainer::OnDataUpdateConflict(const IDataProvider::ConflictingProviders& providers,
                                         const Action& useCurrent, const Action& useAlternative,
                                         const Action& resolutionFailed) {
    // Without a listener no containers are built and none of the three actions is called.
    if (DataConflict.Empty())
        return;
    ConflictingContainers containers;
    for (const auto& [profileIdentifier, pair] : providers) {
        ConflictingDataContainers sources;
        if (pair) {
            const auto current = pair->CurrentDataProvider();
            // When the current side is this container's own provider, the container itself is
            // handed out instead of a second one over the same provider. Locking the weak pointer
            // gives null if no shared_ptr owns the container, where shared_from_this would throw.
            sources.CurrentDataContainer =
                current == provider_ ? weak_from_this().lock() : CreateDataContainer(current);
            sources.AlternativeDataContainer = CreateDataContainer(pair->AlternativeDataProvider());
        }
        // A profile without a pair still gets an entry, with both containers null, so listeners
        // have to test them.
        containers.emplace(profileIdentifier, std::move(sources));
    }
    DataConflict.Raise(containers, useCurrent, useAlternative, resolutionFailed);
}

std::shared_ptr<DataContainer>
DataContainer::CreateDataContainer(std::shared_ptr<IDataProvider> dataProvider) {
    // This container's own provider is needed too, because the serialization format is read from
    // it below.
    auto container = dataProvider && provider_ ? MakeEmpty() : nullptr;
    if (!container) {
        Log::ErrorFormat("Unable to create instance of '{0}'.", ClassName());
        return nullptr;
    }
    container->Key = Key;
    container->SerializeOnThread = SerializeOnThread;
    // The new container builds its serializer from the format; one put in through SetSerializer is
    // not carried over.
    container->SetupProvider(std::move(dataProvider), formatterTypeName_, provider_->SerializationFormat());
    return container;
}

std::shared_ptr<ISmartProperty> DataContainer::LoadPropertyValue(std::string_view key) {
    std::shared_ptr<PropertyData> data;
    // TryLoad has to run first, since it fills `data`; a load that succeeds without data also
    // gives null.
    return TryLoad(key, data) && data ? data->property : nullptr;
}

void DataContainer::Initialize(bool readOnly, IDataProvider::Callback callback) {
    // Without a provider the answer comes before this call returns, and a null callback is
    // allowed. The forwarding calls below follow the same pattern.
    if (!provider_) {
        if (callback)
            callback(false);
        return;
    }
    provider_->Initialize(readOnly, std::move(callback));
}

void DataContainer::Deinitialize() {
    // The provider and the conflict subscription stay in place; only the provider is told to shut
    // down.
    if (provider_)
        provider_->Deinitialize();
}

void DataContainer::IsProfileEmpty(std::string_view profileIdentifier,
                                   IDataProvider::ProfileEmptyCallback callback) {
    if (provider_)
        provider_->IsProfileEmpty(profileIdentifier, std::move(callback));
    else if (callback)
        callback(false, false);
}

void DataContainer::ClearProfileData(std::string_view profileIdentifier, IDataProvider::Callback callback) {
    if (provider_)
        provider_->DeleteProfileData(profileIdentifier, std::move(callback));
    else if (callback)
        callback(false);
}

void DataContainer::CanSave(IDataProvider::Callback callback) {
    if (provider_)
        provider_->CanSave(std::move(callback));
    else if (callback)
        callback(false);
}

void DataContainer::DeleteAll(IDataProvider::Callback callback) {
    if (provider_)
        provider_->DeleteAll(std::move(callback));
    else if (callback)
        callback(false);
}

void DataContainer::TrySerialize(const void* value, const TypeInfo& type, bool forceSynchronousSerialization,
                                 SerializeCallback callback) {
    if (!callback)
        throw ArgumentNullException("callback");
    if (!serializer_) {
        callback(false, "No serializer for the container's serialization format.");
        return;
    }
    // Work goes to the thread only when the serializer supports it, SerializeOnThread is set and
    // the caller does not force a synchronous save. In every other case the callback has run
    // before this returns.
    if (!serializer_->SupportsThreads() || !SerializeOnThread || forceSynchronousSerialization) {
        // Warns only when a thread was asked for and cannot be had; a forced synchronous save
        // stays quiet.
        if (SerializeOnThread && !forceSynchronousSerialization && !serializer_->SupportsThreads())
            Log::Warning("Serialization on thread is not supported by JSON serializer.");
        IContainerSerializer::Result result = serializer_->Serialize(value, type);
        // The one text argument carries the serialized value on success and the error on failure.
        callback(result.success, result.success ? std::move(result.text) : std::move(result.error));
        return;
    }
    serializer_->SerializeAsync(
        value, type,
        [alive = std::weak_ptr<DataContainer*>(self_),
         callback = std::move(callback)](IContainerSerializer::Result result) {
            // The callback still runs, with a failure, so whoever waits for the save gets an
            // answer.
            if (alive.expired()) {
                callback(false, "The data container was deinitialized during the save.");
                return;
            }
            callback(result.success, result.success ? std::move(result.text) : std::move(result.error));
        });
}

Instance DataContainer::TryDeserialize(std::string_view serializedData, const TypeInfo& type,
                                       const DeserializationExceptionHandler& handler) {
    // Empty text counts as nothing stored, so neither the handler nor the log hears of it.
    if (serializedData.empty())
        return {};
    // This message stands only when there is no serializer; otherwise a failing Deserialize puts
    // its own reason here.
    std::string error = "No serializer for the container's serialization format.";
    if (serializer_)
        if (Instance read = serializer_->Deserialize(serializedData, type, error))
            return read;
    ReportUnreadable(error, serializedData, handler);
    return {};
}

void DataContainer::ReportUnreadable(const std::string& error, std::string_view storedData,
                                     const DeserializationExceptionHandler& handler) {
    if (handler) {
        // Copied because the handler may signal after the caller's view of the text has ended.
        const std::string text(storedData);
        handler(error, [this, error, text](bool signal) {
            if (signal)
                SignalSerialziationError(error, text);
        });
    } else {
        SignalSerialziationError(error, storedData);
    }
}

void DataContainer::SignalSerialziationError(const std::string& error, std::string_view serializedData) {
    // Logged before the dump, so the reason is on record even if the file cannot be written.
    Log::Error(error);
    DumpInvalidData(serializedData);
}

void DataContainer::DumpInvalidData(std::string_view data) {
    std::error_code error;
    const std::filesystem::path folder =
        Utility::FileUtility::GetGlobalPathToFile(DumpFolder, Utility::TargetDirectory::PersistentDataPath);
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log::Error("Unable to save data dump. Exception:\n" + error.message());
        return;
    }
    // The cap holds per container. Its first dump is the first copy of data that was lost to it
    // and is never pruned; a dump the same as its newest one adds nothing (each launch that finds
    // the same damage would otherwise push the first copy out).
    const std::string prefix = std::string(ClassName()) + "_" + FileNamePart(Key) + "_";
    std::vector<std::filesystem::path> dumps = DumpsOf(folder, prefix);
    // Only the newest dump is compared: after dumps A and B, finding A again writes a third file.
    if (!dumps.empty() && ReadWhole(dumps.back()) == data) {
        Log::ErrorFormat("The unreadable data is the same as the dump at '{0}'; it is not written again.",
                         dumps.back().string());
        return;
    }
    // Makes room for the coming file: with 10 dumps the one at index 1 goes, and the new one
    // brings the count back to 10. The entry leaves the list even if its file could not be
    // removed, so the loop ends.
    while (dumps.size() >= MaxDumpFiles && dumps.size() > 1) {
        std::filesystem::remove(dumps[1], error);
        dumps.erase(dumps.begin() + 1);
    }
    const std::string stem = prefix + LocalTimeText();
    for (int suffix = 1; suffix < 1000; ++suffix) {
        const std::string name = Format("{0}_{1}.txt", stem, suffix);
        const std::filesystem::path path = folder / name;
        // O_EXCL creates the file only if the name is free, in one step, so no existing dump is
        // overwritten, even by another process. Mode 0600 limits access to the owner.
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a taken name moves on to the next number, so a second dump within the same second
        // gets "_2"; other errors are reported below.
        if (file < 0 && errno == EEXIST)
            continue;
        bool written = file >= 0;
        std::string reason = written ? std::string() : std::strerror(errno);
        for (std::size_t done = 0; written && done < data.size();) {
            // One write may take fewer bytes than asked, so the loop goes on from `done`, and a
            // call interrupted by a signal is repeated. Empty data skips the loop and leaves an
            // empty file.
            const ssize_t wrote = ::write(file, data.data() + done, data.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                written = false;
                reason = std::strerror(errno);
                break;
            }
            done += static_cast<std::size_t>(wrote);
        }
        // Closing can report a write error that came late. The file is closed after a failed write
        // too, but then the first reason is kept.
        if (file >= 0 && ::close(file) != 0 && written) {
            written = false;
            reason = std::strerror(errno);
        }
        if (!written) {
            Log::Error("Unable to save data dump. Exception:\n" + reason);
            return;
        }
        Log::ErrorFormat("Saved invalid data dump at '{0}'", path.string());
        return;
    }
    // Reached when all 999 numbers for this second are taken.
    Log::Error("Unable to save data dump. Exception:\nno free file name for " + stem);
}

bool DataContainer::ClaimWrite(const std::string& entry, std::uint64_t generation) {
    // A new entry starts at 0 and NewGeneration starts at 1, so the first save of an entry passes.
    // If save 2 has written and the text of save 1 arrives afterwards, 2 > 1 refuses it. An equal
    // generation passes, so one save may claim an entry again. Entries are tracked separately: a
    // newer save of "b" does not hold back an older one of "a".
    std::uint64_t& written = writtenGenerations_[entry];
    if (written > generation)
        return false;
    written = generation;
    return true;
}

} // namespace Velmora::Data
