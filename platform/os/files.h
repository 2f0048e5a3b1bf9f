#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files and folders, by any path that `toNativePath` accepts. Whatever has no write bit is read-only, for
// root too.
namespace VrelOs {

namespace posix {
class Names;
class OpenFolder;
}  // namespace posix

enum class FileKind { Missing, File, Folder, Other, Unknown };

struct FileStatus {
    FileKind kind = FileKind::Missing;  ///< Of what a link points to. `Unknown`: it could not be read.
    bool readOnly = false;
    std::uint64_t size = 0;
    std::uint64_t fileNumber = 0;
    std::int64_t changeTime = 0;  ///< In nanoseconds.

    bool exists() const { return kind != FileKind::Missing && kind != FileKind::Unknown; }
    bool operator==(const FileStatus&) const = default;
};

FileStatus fileStatus(std::wstring_view path);

/// The files of one folder whose names end as given, without case, as one listing of the folder shows them:
/// the names of what `VrelFileFinder().find` gives for the pattern "*" and the ending, in the same order,
/// each kept as the system spells it rather than in a string of its own. Each file's status is taken by its
/// listed name, the folder being looked up once: one status call each. That of a file whose kind the listing
/// had to look up (a link, or where the system does not tell) is the one it took then. For a folder of many
/// files that are mostly only looked at. Safe to use from several threads at once.
class FilesInFolder {
public:
    /// Nothing where the folder cannot be listed.
    static std::optional<FilesInFolder> list(std::wstring folder, std::wstring_view ending);
    FilesInFolder(FilesInFolder&&) noexcept;
    FilesInFolder& operator=(FilesInFolder&&) noexcept;
    ~FilesInFolder();

    std::size_t size() const { return m_files.size(); }
    std::wstring name(std::size_t file) const;
    /// The name's bytes as listed, which tell names apart as the names themselves do; as long as this lasts.
    std::string_view spelling(std::size_t file) const { return m_files[file]; }
    /// What `fileStatus` answers for the folder's path joined with the name; for a file whose kind the
    /// listing looked up, what it answered then.
    FileStatus status(std::size_t file) const;

private:
    FilesInFolder(std::wstring folder, const std::string& native, posix::Names names,
                  std::unique_ptr<posix::OpenFolder> open);

    std::wstring m_folder;
    std::string m_native;                   ///< Of the folder, with a separator at its end.
    std::unique_ptr<posix::Names> m_names;  ///< Which the views of the files point into.
    std::vector<std::string_view> m_files;  ///< In name order.
    using LookedAt = std::pair<std::string_view, FileStatus>;
    std::vector<LookedAt> m_lookedAt;           ///< The files whose kind the listing looked up, by name.
    std::unique_ptr<posix::OpenFolder> m_open;  ///< Through which it was listed.
};

/// The time now, as file times count it: in nanoseconds.
std::int64_t nanosecondsNow();
bool isReadable(std::wstring_view path);

enum class CaseTwin {
    None,
    OfName,        ///< The file's folder holds another name that equals its own without case.
    AmongFolders,  ///< A folder whose name equals one of the path's without case holds a file of that path.
};

/// Whether an existing file other than the one that the path names (as `toNativePath` looks it up, whether it
/// exists or not) has a whole path that equals this one without case, as another tool can make them: the host
/// cannot tell the two apart. The folders of the path are listed from the local folder of its drive or share,
/// or from "/", down to its own, with any that equal one of them without case: one listing for each of its
/// names where no folder has a twin. Only a `FolderListingsKept` keeps them. A folder that cannot be listed
/// is taken to hold the name as spelled, where that exists, and nothing else.
CaseTwin caseTwinOf(std::wstring_view path);

/// While one lives, on any thread, `caseTwinOf` lists each folder at most once and trusts that listing: for
/// one public call over many drawings of a few folders. A name that a kept listing shows in no spelling has
/// its folder listed anew, so that a file made meanwhile is checked as before; a twin made meanwhile may be
/// seen either way. What was kept goes when the last one ends, and none may outlive the public call that
/// made it: a folder's status does not show every change of its names on a shared drive.
class [[nodiscard]] FolderListingsKept {
public:
    FolderListingsKept();
    FolderListingsKept(const FolderListingsKept&) = delete;
    FolderListingsKept& operator=(const FolderListingsKept&) = delete;
    ~FolderListingsKept();
};

/// False when the path names no regular file that can be opened, or somebody holds a `flock` on it.
bool canLockExclusively(std::wstring_view path);

struct FolderEntry {
    std::wstring name;
    FileKind kind;
    bool isLink;
};

/// In name order; nothing when the folder cannot be read. Names with a backslash are left out: no path can
/// address them.
std::optional<std::vector<FolderEntry>> listFolder(std::wstring_view folder);

enum class FolderCreation { Created, FolderExists, FileExists, Failed };

/// Makes the missing parents too.
FolderCreation createFolders(std::wstring_view folder);

/// Nothing unless the path names a regular file that can be read to its end. `readFrom`, when given, receives
/// the status of the file that was read, as `fileStatus` would have answered it when it was opened; it is
/// left alone where the file could not be read to its end.
std::optional<std::string> readFile(std::wstring_view path, FileStatus* readFrom = nullptr);
/// The same, a piece of at most `pieceSize` bytes at a time, for a file too large to hold at once: hands the
/// pieces to `take` in order, the last one (empty for an empty file) marked so. False where `readFile` would
/// answer nothing, or when `take` answers false, which ends the reading; what `take` did before stands.
bool readFileInPieces(std::wstring_view path, std::size_t pieceSize,
                      const std::function<bool(std::string_view piece, bool last)>& take);

enum class SaveResult { Saved, AccessDenied, Failed };

/// All or nothing: a reader finds the old content or the new, whenever the process ends. The permissions of
/// an existing file are kept, and a read-only one is refused, as is a name whose status cannot be read. A
/// save that succeeds removes the temporary files that killed saves left in the folder, once they are an hour
/// older than the file it saved.
SaveResult saveFile(std::wstring_view path, std::string_view bytes);

/// Like `saveFile`, for a file of a fixed name or a drawing: a file whose name differs only in case is the
/// one replaced, as on the host's file system. The folder is scanned when the name is missing as spelled.
/// `savedAs`, when given, receives the status of the saved file as `fileStatus` answers it right after the
/// save, or an empty one where another file has already taken its place.
SaveResult replaceFile(std::wstring_view path, std::string_view bytes, FileStatus* savedAs = nullptr);

/// Like `saveFile`, but only where no file of that name exists yet: the content is written aside and linked
/// into place, or, where the file system cannot link, created exclusively. Of two processes that create one
/// file at once, one is `Saved` and the other fails, and the file holds the winner's content whole.
SaveResult createFile(std::wstring_view path, std::string_view bytes);

/// Saves the content of one file as another, in the same way, except that a link at the target's name is
/// refused, never written through.
bool copyFile(std::wstring_view source, std::wstring_view target);

enum class NewCopy { Made, NameTaken, Failed };

/// Copies a file to a name where nothing stands yet, as `createFile` creates one: never over a file, nor
/// through a link. `NameTaken` when a file, a folder or a link, even one that leads nowhere, has the name.
NewCopy copyFileAsNew(std::wstring_view source, std::wstring_view target);

/// Creates an empty file where there is none. Answers whether the file can be opened for writing.
bool touchFile(std::wstring_view path);

/// Copies as a file manager does: into `target` when that is a folder, else to that name. Links are copied
/// as links. A copy into the source itself is refused.
bool copyTree(std::wstring_view source, std::wstring_view target);

/// Only a folder that is empty.
bool removeEmptyFolder(std::wstring_view path);

/// Deletes for good; links are not followed. What is gone already counts as deleted.
bool removeTree(std::wstring_view path);

/// Moves to the freedesktop.org trash. What cannot be trashed stays where it is.
bool moveToTrash(std::wstring_view path);

}  // namespace VrelOs
