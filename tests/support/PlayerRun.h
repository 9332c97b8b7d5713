#pragma once

#include "runtime/prefs/StoredRows.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Testing {

struct RunOutcome {
    std::optional<int> exitCode; // none when the run did not end in time
    std::string errors;          // everything it wrote on stderr
};

// A copy of the resources rovanto ships and a data folder of its own, with headless runs of
// rovanto over them and the rows of the preferences store they leave: a test edits one thing
// (a file of the copy, a row of the store, a flag) and shows what a run makes of it.
class PlayerRun {
public:
    PlayerRun();
    // One run of the shipped game with German chosen, made once per test program: its store holds
    // the containers' key indexes and chunks, "localeLang" among the chunked properties. Cases
    // copy its data folder (CopyDataFrom) and edit the copy.
    static const PlayerRun& Written();

    [[nodiscard]] std::filesystem::path Resources() const { return dir_ / "resources"; }
    [[nodiscard]] std::filesystem::path Data() const { return dir_ / "data"; }
    [[nodiscard]] std::filesystem::path Store() const { return Data() / "prefs.sqlite"; }
    [[nodiscard]] std::filesystem::path ConfigFile() const { return Resources() / "Core" / "config.json"; }

    // rovanto --headless --frames N --data-dir <Data> --resources <Resources> --log-level info,
    // then `extra`; a flag given in `extra` replaces the default of the same name.
    RunOutcome Run(const std::vector<std::string>& extra = {}, int frames = 5) const;
    // The same without any default flag but the program's path.
    [[nodiscard]] RunOutcome RunWith(const std::vector<std::string>& args) const;

    // Replaces this data folder's content with a copy of `other`'s (a store made once, edited
    // apart by each case).
    void CopyDataFrom(const PlayerRun& other) const;
    // Writes a file of the data folder (a stored patch, a dump).
    void WriteDataFile(const std::filesystem::path& relative, std::string_view text) const;

    // Every row of the store (none when it cannot be read, which fails the test).
    [[nodiscard]] std::map<std::string, Runtime::StoredRow> Rows() const;
    // SQL statements on the store; fails the test when they fail.
    void Execute(const std::string& sql) const;

    // The copied configuration as text; one edit of it (the first `from` becomes `to`; fails the
    // test when `from` is not there).
    [[nodiscard]] std::string ConfigText() const;
    void ReplaceInConfig(std::string_view from, std::string_view to) const;

private:
    TempDir dir_;
};

} // namespace Testing
