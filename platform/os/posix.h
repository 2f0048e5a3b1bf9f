#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Thin wrappers over system calls on native paths. Private to this folder, and not installed.
namespace VrelOs::posix {

using Status = struct stat;

/// An open file descriptor. Opening never blocks, not even on a pipe.
class File {
public:
    File(const std::string& path, int flags, mode_t mode = 0666);
    /// Counts as a file at `savedAs` for injected faults: a save's temporary file stands for its target.
    File(const std::string& path, int flags, mode_t mode, std::string savedAs);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    explicit operator bool() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    std::optional<Status> status() const;
    bool write(std::string_view bytes) const;
    bool sync() const;
    /// Fills the front of the buffer and answers how far: 0 at the end of the file, nothing on an error.
    std::optional<std::size_t> read(char* buffer, std::size_t size) const;
    bool close();

private:
    std::string m_faultPath;
    int m_descriptor;
};

struct Entry {
    std::string name;
    unsigned char type;  ///< A DT_ value of <dirent.h>.
};

/// In no particular order, without "." and "..".
std::optional<std::vector<Entry>> list(const std::string& folder);

/// A folder held open, so that it is listed and the names in it are looked up without walking its path again.
/// Opening it reads nothing, and no injected fault counts it.
class OpenFolder {
public:
    explicit OpenFolder(const std::string& path);
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    explicit operator bool() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    /// As `status` answers for the path that the name makes in this folder, whose own path, with a separator
    /// at its end, is `folder`: faults and frozen statuses see that path.
    std::optional<Status> status(std::string_view name, std::string_view folder) const;

private:
    int m_descriptor;
};

/// The same names as the system gives them, in blocks: for a folder of many names, without a string for each.
class Names {
public:
    /// Each name and its DT_ type, in the order listed; the views last as long as this.
    void forEach(const std::function<void(std::string_view name, unsigned char type)>& take) const;

private:
    friend std::optional<Names> listNames(const std::string& folder);
    friend std::optional<Names> listNames(const OpenFolder& folder, const std::string& path);
    /// Of the folder open at the descriptor, from where it stands.
    static std::optional<Names> read(int folder);

    /// Each as the system filled it, of the size it filled.
    std::vector<std::vector<char>> m_blocks;
};

std::optional<Names> listNames(const std::string& folder);
/// Of a folder just opened, whose path is `path`, once: nothing where it is not open, or its names cannot be
/// read.
std::optional<Names> listNames(const OpenFolder& folder, const std::string& path);

std::optional<Status> status(const std::string& path);
std::optional<Status> linkStatus(const std::string& path);
std::string parentOf(const std::string& path);
std::string leafOf(const std::string& path);

/// The kernel lets root write anywhere; this rule holds for root too.
inline bool isReadOnly(const Status& status) { return (status.st_mode & 0222) == 0; }
bool isInReadOnlyFolder(const std::string& path);

/// These answer as the system calls do, with `errno` set on a failure.
bool rename(const std::string& from, const std::string& to);
bool link(const std::string& existing, const std::string& name);
bool unlink(const std::string& path);

/// Makes the folder and its missing parents. Answers 0 or an errno value, EEXIST when the name is taken.
int makeFolders(const std::string& path, mode_t mode = 0777);

}  // namespace VrelOs::posix
