#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "datashortcut/filer_contextual.h"
#include "datashortcut/folder.h"
#include "platform/os/files.h"

namespace VrelDataSharing {

/// Narrows a query to the shortcuts that are, or are not, filed in a folder of the project tree.
struct VrelShortcutFolderFilter {
    const VrelDataShortcutFolder* folder = nullptr;  ///< Null: no filtering.
    bool include = true;
    bool recursive = false;
};

struct VrelShortcutPairContainer;
struct VrelLoadRecord;

/// The store: the shortcuts of one project, in memory, and their files.
///
/// Queries never fail, and the pairs they answer share key and value with the store: change those only
/// through `replaceShortcut`. The store has no lock, and must be left alone while a background load runs.
class VREL_EXPORT VrelDataObjectFiler {
public:
    VrelDataObjectFiler();
    /// Waits for a background load, unless called from that load's `onLoadFinished`.
    virtual ~VrelDataObjectFiler();

    /// Takes ownership, after waiting for a background load, unless called from that load's
    /// `onLoadFinished`: then the object being called is freed once it has returned. Null puts a default
    /// object in place.
    void setContextual(std::unique_ptr<VrelDataObjectFilerContextual> contextual);

    // Loading.

    /// Loads a project and answers whether it is writable. False, and no change, when the folder does not
    /// exist or a load is under way, a background load until its `onLoadFinished` has returned.
    bool open(const VrelFilename& projectFolder, const std::wstring& description);
    /// Reads the project's files anew, on parallel tasks. A file that holds no usable shortcut is passed
    /// over. After an exception the store is empty.
    void load();
    /// Like `open`, but keeps the store as it stands where loading would rebuild it exactly so: the folder is
    /// the one of the last load, which read every file it listed, and lists the same files with the same
    /// signatures, off a cloud drive, each source drawing resolves as it did, and nothing has changed the
    /// stored pairs since. Where it loads,
    /// `beforeReading` is called first, so that others may let go of the pairs that are about to be dropped.
    VREL_INTERNAL bool refresh(const VrelFilename& projectFolder, const std::wstring& description,
                               const std::function<void()>& beforeReading);
    /// Grows with every pair stored, dropped or changed, a load's too.
    VREL_INTERNAL std::uint64_t getChangeCount() const;
    /// Runs `load`, then `onLoadFinished`, on a thread of its own, after waiting for the one under way. An
    /// exception of either is logged, each with a message of its own. The future is ready once the thread
    /// has let go of the store; the store's destructor joins the thread. Called from that `onLoadFinished`,
    /// it waits for nothing: the same thread loads again once the callback has returned, and the same future
    /// answers for both.
    std::shared_future<unsigned> loadAsync();
    static unsigned loadThreadProc(void* store);
    /// Forgets the project. The loaded flag stays.
    void clear();

    /// True for a new store too.
    bool isLoaded() const { return m_loaded; }
    /// Also ends the loading state, though a background load that still runs goes on refusing `open`.
    void setLoaded(bool loaded);
    bool isWritable() const { return m_writable; }

    // Queries. Equal keys come in the order of loading.

    std::size_t getCount() const;
    bool contains(const VrelShortcutPair& pair) const;
    /// In pair order. With `missingFilesOnly`, only the valid pairs whose file path leads to no file or
    /// folder: an empty path, a name that is gone, a link to nothing.
    VrelShortcutList getShortcuts(bool missingFilesOnly) const;
    VrelShortcutList findByName(const std::wstring& name) const;
    VrelShortcutList findByHandle(ZkDbHandle handle) const;
    VrelShortcutList findByClassName(const std::wstring& className) const;
    VrelShortcutList findByType(std::int32_t type, const VrelShortcutFolderFilter* filter) const;
    VrelShortcutList findByStatus(bool current, bool keySide) const;
    /// Ignores case and a trailing separator. Replaces the content of `found` and answers its length.
    std::size_t findBySourceDrawing(const std::wstring& drawingPath, VrelShortcutList& found) const;

    /// The shortcuts of one type from one drawing, the drawing as in `findBySourceDrawing`, and in the order
    /// of `findByType`. Takes time with the drawing's shortcuts, not with the type's.
    VREL_INTERNAL VrelShortcutList findByTypeAndSourceDrawing(std::int32_t type,
                                                              const std::wstring& drawingPath) const;

    /// The shortcuts of one type, with the handle or the name, that come from the drawing or carry the
    /// recorded path (both without case; an empty recorded path lets none through), in the order of
    /// `findByType`. Takes time with the number of the name's shortcuts and of the drawing's and the recorded
    /// path's, not with the type's or the handle's.
    VREL_INTERNAL VrelShortcutList findByTypeWithHandleOrName(std::int32_t type, ZkDbHandle handle,
                                                              const std::wstring& name,
                                                              const std::wstring& drawingPath,
                                                              const std::wstring& recordedPath) const;

    // Writing. A failed save goes to the callback object, whose default throws.

    /// Into the pair's own file, moved to this project, where it lies in the type folder of the pair's type;
    /// or else a new one there. The pair is not added to the store. False, and nothing written, for a pair
    /// whose type has no type folder.
    bool writeShortcut(const VrelShortcutPair& pair);
    /// Appends the pairs that were written, and answers the length of `written`.
    std::size_t writeShortcuts(const VrelShortcutList& pairs, VrelShortcutList& written);
    /// Tries every pair; true when all were written.
    bool writeAllShortcuts(const VrelShortcutList& pairs);
    /// Gives the stored pair new content, either part of which may be null, and rewrites its file. When that
    /// is refused, fails or throws, pair and file stay as they were. It never moves a shortcut to another
    /// file, so a change of class to a type of another type folder is refused.
    bool replaceShortcut(const VrelShortcutPair& pair, const VrelDataShortcutKey* newKey,
                         const VrelDataShortcutValue* newValue);
    /// Moves the file to the recycle bin and drops the pair. False, and no change, when the file is missing.
    bool deleteShortcut(const VrelShortcutPair& pair);

    // Tools for lists.

    /// False for a file whose status cannot be read.
    static bool isReadOnlyFile(const VrelFilename& file);
    /// Sorts both lists, unless one is empty.
    static VrelShortcutList intersectShortcuts(VrelShortcutList& a, VrelShortcutList& b);
    /// These take a sorted list, may overwrite it and the scratch list, and answer whichever holds the
    /// result.
    static VrelShortcutList& filterByFolder(VrelShortcutList& list, const VrelDataShortcutFolder& folder,
                                            bool include, bool recursive, VrelShortcutList& scratch);
    static VrelShortcutList& excludeFolderShortcuts(VrelShortcutList& list,
                                                    const VrelDataShortcutFolder& folder, bool recursive,
                                                    VrelShortcutList& scratch);
    /// Writes the pairs of a sorted list that are filed in the folder, then in its descendants, from
    /// `position` on. One that stands before `position` already is left out.
    static void appendFolderShortcuts(const VrelShortcutList& list, const VrelDataShortcutFolder& folder,
                                      bool recursive, VrelShortcutList& output, std::size_t& position);

    // For the module itself.

    using Change = std::function<void(const VrelShortcutPair& stored)>;

    /// The stored pair that equals the given one, or the empty pair.
    VREL_INTERNAL VrelShortcutPair findStored(const VrelShortcutPair& pair) const;
    /// Changes a stored pair in memory and sorts it anew. False, and no change, when it would equal another.
    VREL_INTERNAL bool modifyShortcut(const VrelShortcutPair& pair, const Change& change);
    /// Drops a pair and leaves its file alone.
    VREL_INTERNAL void forgetShortcut(const VrelShortcutPair& pair);

    VREL_INTERNAL bool writeShortcutFile(const VrelFilename& file, const VrelShortcutPair& pair) const;
    /// May run on many threads at once. `readFrom`, where given, takes the status of the file as it was
    /// opened, before it was read; it is left alone where no regular file could be read to its end.
    VREL_INTERNAL bool readShortcutFile(const VrelFilename& file, VrelShortcutPair& pair,
                                        VrelOs::FileStatus* readFrom = nullptr) const;
    VREL_INTERNAL VrelFilename makeShortcutFilePath(const VrelShortcutPair& pair) const;
    VREL_INTERNAL bool rebaseShortcutFile(VrelFilename& file) const;

private:
    /// Fills the record as it reads. Given the last load's record, it takes the files that are as that load
    /// read them from there, and answers nothing where the store may stay as it stands; it lets go of the
    /// last record once it has taken what it needs, and calls `beforeReading` before it reads or takes any.
    VREL_INTERNAL std::optional<VrelShortcutList> readShortcutFolder(
        VrelLoadRecord& record, std::unique_ptr<VrelLoadRecord>& last,
        const std::function<void()>& beforeReading) const;
    /// Without `beforeReading`, it always reads every file.
    VREL_INTERNAL void loadOrKeep(const std::function<void()>* beforeReading);
    VREL_INTERNAL void startBackgroundThread();
    /// None of these waits for or frees what a background load of this store on the calling thread uses.
    VREL_INTERNAL void waitForBackgroundLoad();
    VREL_INTERNAL void keepContextualForOwnLoad();
    VREL_INTERNAL void leaveOwnLoad();

    VrelFilename m_projectPath;
    bool m_writable = false;
    std::wstring m_description;
    std::unique_ptr<VrelShortcutPairContainer> m_shortcuts;
    /// Null when no load has ended since the store was made, cleared or failed to load.
    std::unique_ptr<VrelLoadRecord> m_lastLoad;
    std::atomic<bool> m_loaded = true;
    std::atomic<bool> m_loading = false;
    /// Unlike the loading state, which `setLoaded` ends, this lasts until the background load's
    /// `onLoadFinished` has returned.
    std::atomic<bool> m_readingInBackground = false;
    std::unique_ptr<VrelDataObjectFilerContextual> m_contextual;
    std::shared_future<unsigned> m_backgroundLoad;
    std::thread m_backgroundThread;
};

}  // namespace VrelDataSharing
