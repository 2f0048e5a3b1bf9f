#pragma once

#include <memory>
#include <vector>

#include "platform/base/shortcut_key.h"
#include "platform/base/shortcut_value.h"

namespace VrelDataSharing {

/// One shortcut. Copies share the key and the value, so a change through one is seen through all. The empty
/// pair stands for "no shortcut"; the accessors answer empty texts, 0 and false for a part that is missing.
class VrelShortcutPair {
public:
    VrelShortcutPair() = default;
    /// Holds copies of both.
    VrelShortcutPair(const VrelDataShortcutKey& key, const VrelDataShortcutValue& value);

    bool isValid() const { return m_key && m_value; }
    const std::shared_ptr<VrelDataShortcutKey>& getKey() const { return m_key; }
    const std::shared_ptr<VrelDataShortcutValue>& getValue() const { return m_value; }
    void setKey(std::shared_ptr<VrelDataShortcutKey> key) { m_key = std::move(key); }
    void setValue(std::shared_ptr<VrelDataShortcutValue> value) { m_value = std::move(value); }

    const std::wstring& getName() const { return value().getName(); }
    const std::wstring& getSourceDrawingPath() const { return key().getSourceDrawingPath(); }
    const VrelSharedText& sharedSourceDrawingPath() const { return key().sharedSourceDrawingPath(); }
    const std::wstring& getClassName() const { return key().getClassName(); }
    const std::wstring& getRecordedPath() const { return key().getRecordedPath(); }
    std::int32_t getType() const { return value().getType(); }
    ZkDbHandle getHandle() const { return key().getHandle(); }
    bool isKeyCurrent() const { return key().isCurrent(); }
    bool isValueCurrent() const { return value().isCurrent(); }
    VrelShortcutDependence getDependence() const { return {getName(), getHandle()}; }

    /// Named from the shortcut's side, so crosswise to the value's: the parent handle is the alignment's in
    /// the shortcut's own drawing, the second one its handle in the parent drawing.
    ZkDbHandle getParentHandle() const { return value().getSecondParentHandle(); }
    ZkDbHandle getSecondParentHandle() const { return value().getParentHandle(); }
    const std::wstring& getParentDrawingPath() const { return value().getParentDrawingPath(); }

    /// Pairs compare as their keys do.
    bool operator<(const VrelShortcutPair& other) const { return std::is_lt(key() <=> other.key()); }
    bool operator==(const VrelShortcutPair& other) const { return key() == other.key(); }

private:
    static const VrelShortcutPair& blank();
    const VrelDataShortcutKey& key() const { return m_key ? *m_key : *blank().m_key; }
    const VrelDataShortcutValue& value() const { return m_value ? *m_value : *blank().m_value; }

    std::shared_ptr<VrelDataShortcutKey> m_key;
    std::shared_ptr<VrelDataShortcutValue> m_value;
};

using VrelShortcutList = std::vector<VrelShortcutPair>;

}  // namespace VrelDataSharing
