#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

class ZkDbDatabase;

struct VrelParsendFile {
    std::wstring name;  ///< Of the first object that needs the file.
    std::wstring path;
};

/// Answers whether a file is to be listed.
using VrelParsendFileFilter = std::function<bool(const VrelParsendFile&)>;

/// Lists the files that must be sent along with a drawing.
class VrelParsendFileCollector {
public:
    enum FileType { kSurfaceSources = 1002, kOtherSources = 1009 };

    /// Whether files that do not exist are listed too.
    void setFirstOption(bool listMissing) { m_listMissing = listMissing; }
    /// Whether the drawing's own file heads the list.
    void setSecondOption(bool listDrawing) { m_listDrawing = listDrawing; }
    void setDatabase(ZkDbDatabase* drawing) { m_drawing = drawing; }

    /// Appends the source drawings of the data references, type by type and each once. False without a
    /// drawing.
    bool collect(std::span<const FileType> types, std::vector<VrelParsendFile>& files,
                 const VrelParsendFileFilter* filter) const;

private:
    ZkDbDatabase* m_drawing = nullptr;
    bool m_listMissing = false;
    bool m_listDrawing = false;
};
