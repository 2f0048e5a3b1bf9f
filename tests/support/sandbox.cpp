/*
 * Gives a test a temporary folder with its own HOME, and collects what is printed, logged or shown
 * in lists that the test can read. File helpers translate between `VrelFilename` and native UTF-8
 * paths, while small scoped types imitate a full disk or a standing clock, and a fake drive stands
 * in for cloud storage. Much of this changes the whole process, so destructors undo it before the
 * next test starts.
 */
#include "tests/support/sandbox.h"

#include <chrono>
#include <csignal>
#include <cwctype>
#include <fstream>

#include "platform/host/object.h"
#include "platform/os/faults.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"

void PrintTo(const VrelFilename& path, std::ostream* out) { *out << native(path); }

fs::path native(const VrelFilename& path) { return VrelOs::toUtf8(path.text()); }

void writeFile(const VrelFilename& file, const std::string& bytes) {
    fs::create_directories(native(file).parent_path());
    // Removing first creates a new file, so a read-only file can be replaced and a symbolic link
    // is not written through to its target.
    fs::remove(native(file));
    std::ofstream(native(file), std::ios::binary) << bytes;
}

std::string contentOf(const VrelFilename& file) {
    std::ostringstream bytes;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    bytes << std::ifstream(native(file), std::ios::binary).rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> filesIn(const VrelFilename& folder) {
    std::map<std::string, std::string> files;
    std::error_code missing;
    // With the error code, a missing folder gives an empty map instead of an exception.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(native(folder), missing)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(native(folder))] =
                contentOf(VrelFilename(VrelOs::fromUtf8(entry.path().native())));
    }
    return files;
}

VrelFilename respellOtherwise(const VrelFilename& file) {
    std::wstring leaf = file.leafName();
    // Only the first letter changes: "road.xml" becomes "Road.xml". A name that starts with a
    // digit stays as it is, and an empty name is not allowed.
    leaf.front() = std::iswupper(leaf.front()) ? std::towlower(leaf.front()) : std::towupper(leaf.front());
    fs::rename(native(file), native(file).parent_path() / VrelOs::toUtf8(leaf));
    return file.folder() + leaf;
}

Texts spellingsOf(const VrelFilename& file) {
    Texts names;
    for (const fs::directory_entry& entry : fs::directory_iterator(native(file.folder()))) {
        const std::wstring name = VrelOs::fromUtf8(entry.path().filename().native());
        // Two entries that differ only in case are both listed, so the result shows duplicates as
        // well as the spelling on disk.
        if (VrelOs::equalsNoCase(name, file.leafName()))
            names.push_back(name);
    }
    return names;
}

void setReadOnly(const VrelFilename& path, bool readOnly) {
    // Not symmetrical: write permission is taken from owner, group and others, but given back to
    // the owner only.
    if (readOnly) {
        fs::permissions(native(path),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    } else {
        fs::permissions(native(path), fs::perms::owner_write, fs::perm_options::add);
    }
}

std::string outputOf(const std::string& command) {
    // The exit status becomes part of the text, since the result of `pclose` is dropped: a command
    // that fails with 3 adds "exit 3".
    FILE* const pipe = popen((command + " 2>&1 || echo exit $?").c_str(), "r");
    std::string output;
    // `c` is an int so that the byte 0xFF stays distinct from `EOF`.
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;)
        output += static_cast<char>(c);
    pclose(pipe);
    return output;
}

FullDisk::FullDisk() {
    // By default this signal ends the process; when it is ignored, a write past the limit fails
    // with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_before);
    // Files can grow to 40 bytes and no further. Only the soft limit is lowered, because an
    // unprivileged process could not raise the hard limit again.
    const rlimit full{40, m_before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
}

FullDisk::~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_before); }

StandingFolder::StandingFolder(const VrelFilename& folder) {
    VrelOs::freezeStatus(folder.text());
    // One hour is 3,600,000,000,000 ns; measured against this clock, a file changed just now is an
    // hour old.
    VrelOs::holdClockAt(VrelOs::nanosecondsNow() + std::chrono::nanoseconds(std::chrono::hours(1)).count());
}

StandingFolder::~StandingFolder() {
    VrelOs::releaseClock();
    VrelOs::clearInjectedFaults();
}

void FakeCloudDrive::fileClosed(const std::wstring& path) {
    // Runs before the lock is taken, so a hook may close another file or read `closed` under the
    // mutex without a deadlock.
    if (onFileClosed)
        onFileClosed(path);
    const std::scoped_lock lock(mutex);
    closed.push_back(VrelFilename(path).leafName());
}

int FakeCloudDrive::deleteItem(const std::wstring& path) {
    // A nonzero `deleteError` imitates a failed deletion: the item stays on disk and the code is
    // returned.
    if (deleteError == 0)
        fs::remove_all(VrelOs::toUtf8(path));
    return deleteError;
}

bool FakeCloudDrive::createFolder(const std::wstring& path) {
    if (onFolderCreated)
        onFolderCreated(path);
    foldersCreated.push_back(VrelFilename(path).leafName());
    // False when the folder exists already; the request has been recorded by then either way.
    return fs::create_directories(VrelOs::toUtf8(path));
}

Sandbox::Sandbox()
    : m_commandLine(commandLineSink(), [this](const std::wstring& line) { printed.push_back(line); }),
      m_log(logSink(),
            [this](const std::wstring& text, VrelLogSeverity severity) {
                // Messages of lower severity are dropped.
                if (severity == kLogError)
                    errorsLogged.push_back(text);
            }),
      m_boxes(VrelOs::messageBoxSink(),
              [this](const std::wstring& body, const std::wstring& title) {
                  boxes.push_back(title + L": " + body);
              }),
      m_dialogs(dialogSink(),
                [this](const VrelMessageDialog& dialog) {
                    dialogs.push_back(dialog.firstText + L": " + dialog.secondText);
                }),
      m_events(eventSink(),
               [this](VrelEventKind kind, const std::wstring& subject, const std::wstring& message) {
                   events.push_back(std::to_wstring(kind) + L' ' + subject + L": " + message);
               }) {
    std::string folder = fs::canonical(fs::temp_directory_path()) / "vrel-test-XXXXXX";
    // `mkdtemp` replaces the six X characters in place, so `folder` holds the real name
    // afterwards.
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("no temporary folder");
    m_root = VrelFilename(VrelOs::fromUtf8(folder));
    setenv("HOME", (folder + "/home").c_str(), /*overwrite=*/1);
    // These would take precedence over folders derived from HOME and lead out of the sandbox.
    for (const char* const variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        unsetenv(variable);
}

Sandbox::~Sandbox() {
    // Derived fixtures and their drawings are already destroyed, so an object still open here was
    // never closed.
    EXPECT_EQ(ZkDbObject::openCount(), 0U);
    installCloudDriveTool(nullptr);
    zkedSetVar(L"ONLINEUSERID", 0);
    VrelOs::unmount(L"C:");
    VrelOs::unmount(L"\\\\server\\share");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(native(m_root))) {
        // Folders that a test made read-only would block the deletion below. The iterator enters a
        // folder only on its next step, after this has opened it. Links are skipped because the
        // change would reach their targets.
        if (!entry.is_symlink() && entry.is_directory())
            fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(native(m_root));
}

FakeCloudDrive& Sandbox::putOnCloud(const VrelFilename& folder) {
    const auto drive = std::make_shared<FakeCloudDrive>(folder);
    installCloudDriveTool(drive);
    zkedSetVar(L"ONLINEUSERID", L"ada");
    // The local pointer ends here, so the reference is good only while the installed tool is kept.
    return *drive;
}
