#pragma once

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/base/reporting.h"
#include "platform/host/application.h"
#include "platform/utility/cloud_drive_tool.h"
#include "platform/utility/filename.h"

using namespace testing;
namespace fs = std::filesystem;
using Texts = std::vector<std::wstring>;

void PrintTo(const VrelFilename& path, std::ostream* out);

fs::path native(const VrelFilename& path);
/// Makes the missing folders too.
void writeFile(const VrelFilename& file, const std::string& bytes);
std::string contentOf(const VrelFilename& file);
/// All files below a folder, by their path from there, with their content.
std::map<std::string, std::string> filesIn(const VrelFilename& folder);
void setReadOnly(const VrelFilename& path, bool readOnly = true);
/// Renames a file to its name with the first letter in the other case, and answers the new path.
VrelFilename respellOtherwise(const VrelFilename& file);
/// The names in the file's folder that equal its own without case.
Texts spellingsOf(const VrelFilename& file);
/// What a shell command prints, followed by "exit N" if it fails.
std::string outputOf(const std::string& command);

/// While it lives, no file can grow past a few bytes.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();

private:
    rlimit m_before{};
};

/// While it lives, the folder's status stands still whatever is added to it, as a share's attribute cache
/// leaves it, and the clock by which files settle stands an hour on, as for an old project folder.
class StandingFolder {
public:
    explicit StandingFolder(const VrelFilename& folder);
    StandingFolder(const StandingFolder&) = delete;
    StandingFolder& operator=(const StandingFolder&) = delete;
    ~StandingFolder();
};

/// A cloud drive over one local folder.
struct FakeCloudDrive : VrelCloudDriveTool {
    explicit FakeCloudDrive(VrelFilename folder) : root(std::move(folder)) {}

    bool isAvailable() override { return available; }
    bool controls(const std::wstring& path) override { return path.starts_with(root.text()); }
    bool isValidItem(const std::wstring&) override { return true; }
    void fileClosed(const std::wstring& path) override;
    int deleteItem(const std::wstring& path) override;
    bool createFolder(const std::wstring& path) override;
    std::wstring workspace() override { return L""; }

    VrelFilename root;
    bool available = true;
    int deleteError = 0;
    std::function<void(const std::wstring&)> onFileClosed;
    std::function<void(const std::wstring&)> onFolderCreated;
    std::mutex mutex;
    Texts closed;
    Texts foldersCreated;
};

/// Gives a test a folder of its own, with the user's home in it, and catches what the platform would show.
/// No test may end with an object still open.
class Sandbox : public Test {
protected:
    Sandbox();
    ~Sandbox() override;

    VrelFilename at(std::wstring_view relative) const { return m_root + relative; }
    /// Installs a tool for the folder, and signs a user in.
    FakeCloudDrive& putOnCloud(const VrelFilename& folder);

    Texts printed;
    Texts errorsLogged;
    Texts boxes;
    Texts dialogs;
    Texts events;

private:
    VrelFilename m_root;
    VrelOs::SinkRedirection<std::wstring> m_commandLine;
    VrelOs::SinkRedirection<std::wstring, VrelLogSeverity> m_log;
    VrelOs::SinkRedirection<std::wstring, std::wstring> m_boxes;
    VrelOs::SinkRedirection<VrelMessageDialog> m_dialogs;
    VrelOs::SinkRedirection<VrelEventKind, std::wstring, std::wstring> m_events;
};
