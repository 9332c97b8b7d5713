/*
 * Runs the program as a child process over a private copy of its resources and data, then lets a
 * test look at what the run left behind. Run() completes the flags and hands them to RunWith(),
 * which spawns the child, waits and collects the exit code and stderr. The remaining methods edit
 * or read the files between runs, and report trouble as test failures.
 */
#include "tests/support/PlayerRun.h"

#include "tests/support/FileText.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Testing {

namespace fs = std::filesystem;

PlayerRun::PlayerRun() {
    fs::copy(ProgramPath().parent_path() / "resources", Resources(), fs::copy_options::recursive);
    fs::create_directories(Data());
}

const PlayerRun& PlayerRun::Written() {
    static const PlayerRun* run = [] {
        auto* made = new PlayerRun();
        const auto outcome = made->Run({"--locale", "de_DE"});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        return made;
    }();
    return *run;
}

RunOutcome PlayerRun::Run(const std::vector<std::string>& extra, int frames) const {
    std::vector<std::string> args = {"--headless"};
    const auto given = [&](std::string_view flag) { return std::find(extra.begin(), extra.end(), flag) != extra.end(); };
    const std::vector<std::pair<std::string, std::string>> defaults = {
        {"--frames", std::to_string(frames)},
        {"--data-dir", Data().string()},
        {"--resources", Resources().string()},
        {"--log-level", "info"},
    };
    // With `extra` {"--frames", "2"}, the default pair for --frames is left out and the other
    // three stay. Only an exact match counts, so "--frames=2" would not displace the default.
    for (const auto& [flag, value] : defaults)
        if (!given(flag)) {
            args.push_back(flag);
            args.push_back(value);
        }
    args.insert(args.end(), extra.begin(), extra.end());
    return RunWith(args);
}

RunOutcome PlayerRun::RunWith(const std::vector<std::string>& args) const {
    std::vector<std::string> line = {ProgramPath().string()};
    line.insert(line.end(), args.begin(), args.end());
    const fs::path errors = dir_ / "errors.txt";
    // Wait() uses its default limit. When that runs out, the exit code stays empty, `errors` holds
    // what was written so far, and the child is killed as this function returns.
    Child child = Child::Spawn(line, "", errors);
    RunOutcome outcome;
    outcome.exitCode = child.Wait();
    outcome.errors = ReadFile(errors);
    return outcome;
}

void PlayerRun::CopyDataFrom(const PlayerRun& other) const {
    // Emptying the folder first matters, since fs::copy without an overwrite option fails on files
    // that already exist.
    fs::remove_all(Data());
    fs::copy(other.Data(), Data(), fs::copy_options::recursive);
    fs::remove(Data() / "prefs.sqlite.lock");
}

void PlayerRun::WriteDataFile(const fs::path& relative, std::string_view text) const {
    fs::create_directories((Data() / relative).parent_path());
    WriteFile(Data() / relative, text);
}

std::map<std::string, Runtime::StoredRow> PlayerRun::Rows() const {
    std::string error;
    auto rows = Runtime::ReadStoredRows(Store(), error);
    EXPECT_TRUE(rows.has_value()) << Store() << ": " << error;
    // EXPECT_TRUE does not leave the function, so a failed read still needs a value to return.
    return rows.value_or(std::map<std::string, Runtime::StoredRow>{});
}

void PlayerRun::Execute(const std::string& sql) const {
    std::string error;
    EXPECT_TRUE(Runtime::ExecuteOnStoredRows(Store(), sql, error)) << sql << ": " << error;
}

std::string PlayerRun::ConfigText() const {
    return ReadFile(ConfigFile());
}

void PlayerRun::ReplaceInConfig(std::string_view from, std::string_view to) const {
    std::string text = ConfigText();
    const auto at = text.find(from);
    // ASSERT_NE returns from this method only; the configuration stays as it was, and the calling
    // test goes on.
    ASSERT_NE(at, std::string::npos) << "'" << from << "' is not in the shipped configuration";
    text.replace(at, from.size(), to);
    WriteFile(ConfigFile(), text);
}

} // namespace Testing
