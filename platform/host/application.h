#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/host/runtime_class.h"
#include "platform/os/sink.h"

class ZkDbDatabase;

class ZkDbHostApplicationServices {
public:
    /// The drawing the user works in; null when there is none, and again when it is destroyed.
    ZkDbDatabase* workingDatabase() const { return m_workingDatabase; }
    void setWorkingDatabase(ZkDbDatabase* drawing) { m_workingDatabase = drawing; }

    /// The registry paths of the product's keys. Where "RoamableRootFolder" or "ProjDir" is missing, it is
    /// first set to a new folder of the user's, as an installer would. Both are thread-safe.
    std::wstring getUserRegistryProductRootKey() const;
    std::wstring getMachineRegistryProductRootKey() const;

private:
    ZkDbDatabase* m_workingDatabase = nullptr;
};

ZkDbHostApplicationServices* zkdbHostApplicationServices();

/// Makes a drawing the working one for the length of a scope.
class [[nodiscard]] ZkDbWorkingDatabaseScope {
public:
    explicit ZkDbWorkingDatabaseScope(ZkDbDatabase* drawing) {
        zkdbHostApplicationServices()->setWorkingDatabase(drawing);
    }
    ZkDbWorkingDatabaseScope(const ZkDbWorkingDatabaseScope&) = delete;
    ZkDbWorkingDatabaseScope& operator=(const ZkDbWorkingDatabaseScope&) = delete;
    ~ZkDbWorkingDatabaseScope() { zkdbHostApplicationServices()->setWorkingDatabase(m_previous); }

private:
    ZkDbDatabase* m_previous = zkdbHostApplicationServices()->workingDatabase();
};

/// Prints a line on the command line. The format is printf's, with "%s" for the argument.
void zkutPrintf(const std::wstring& format, const std::wstring& argument);
VrelOs::Sink<std::wstring>& commandLineSink();

/// The system variables. They last as long as the process and are thread-safe.
using ZkVariableValue = std::variant<int, std::wstring>;
std::optional<ZkVariableValue> zkedGetVar(const std::wstring& name);
void zkedSetVar(const std::wstring& name, ZkVariableValue value);

/// A service that a program may put into `zkrxSysRegistry`, under `zkrxServiceKey<VrelSubEntServices>()`,
/// when its drawings stand for other files than the ones they were read from.
struct VrelSubEntServices : ZkRxObject {
    /// Empty when the drawing's own file name holds.
    virtual std::wstring getSourceName(const ZkDbDatabase& drawing) const = 0;
};
