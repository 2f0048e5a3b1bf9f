#pragma once

#include <memory>
#include <string>

/// The tool that keeps cloud drives in step, supplied by the embedding program. It is called from worker
/// threads too, so it must be thread-safe.
class VrelCloudDriveTool {
public:
    virtual ~VrelCloudDriveTool() = default;

    virtual bool isAvailable() = 0;
    virtual bool controls(const std::wstring& path) = 0;
    virtual bool isValidItem(const std::wstring& path) = 0;
    virtual void fileClosed(const std::wstring& path) = 0;
    /// Answers 0, or one of the tool's error codes.
    virtual int deleteItem(const std::wstring& path) = 0;
    virtual bool createFolder(const std::wstring& path) = 0;
    virtual std::wstring workspace() = 0;
};

/// Without a tool, nothing is on a cloud drive.
void installCloudDriveTool(std::shared_ptr<VrelCloudDriveTool> tool);
std::shared_ptr<VrelCloudDriveTool> installedCloudDriveTool();
