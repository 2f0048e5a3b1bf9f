#pragma once

#include <optional>

#include "platform/base/attributes.h"
#include "platform/base/shortcut_key.h"
#include "platform/host/object.h"

struct VrelPoint {
    double x = 0;
    double y = 0;
    double z = 0;

    bool operator==(const VrelPoint&) const = default;
};

using VrelPoints = std::vector<VrelPoint>;

/// A design object of the product. With a reference key it is a data reference: it then holds a copy of its
/// source's content and change stamp.
class VrelDbEntityBase : public ZkDbDerived<VrelDbEntityBase, ZkDbEntity>, public VrelAttributeHost {
public:
    static ZkRxClass* desc();
    /// The first object of the class with exactly that name; null when there is none.
    static ZkDbObjectId findObjectIdByName(const ZkRxClass* cls, const std::wstring& name,
                                           const ZkDbDatabase* drawing);

    VrelDbEntityBase();

    /// The two set-up operations of a new object: the first gives it the default layer, the second makes its
    /// layer in the drawing.
    void setUpBeforeAdding();
    void setUpAfterAdding();
    /// Also takes the name template of the drawing's settings for the class.
    void setDatabaseDefaults(ZkDbDatabase& drawing) override;

    /// The name that shortcuts know the class by.
    virtual std::wstring getClassName() const { return isA()->name(); }
    /// The alignment that the object lies along, if it is of such a kind.
    virtual ZkDbObjectId parentId() const { return {}; }

    const std::wstring& name() const { return getString(kObjectNameAttribute); }
    void setName(const std::wstring& name) { writeAttribute({kObjectNameAttribute, name}); }
    const std::wstring& description() const { return m_description; }
    void setDescription(std::wstring description);
    const VrelPoints& points() const { return m_points; }
    void setPoints(VrelPoints points);
    ZkDbObjectId styleId() const { return m_styleId; }
    void setStyleId(ZkDbObjectId style) { change(m_styleId, style); }
    ZkDbObjectId getFolderId() const { return m_folderId; }
    /// False for anything but a folder of the object's own drawing.
    bool setFolderId(ZkDbObjectId folder);

    /// Two switches that the product's commands keep with an object.
    bool getOptionFlag() const { return m_optionFlag; }
    void setOptionFlag(bool on) { change(m_optionFlag, on); }
    bool getSecondOptionFlag() const { return m_secondOptionFlag; }
    void setSecondOptionFlag(bool on) { change(m_secondOptionFlag, on); }

    /// Random, never 0, and new with every edit of name, description or content. That of a reference changes
    /// only by copying and through `setChangeStamp`.
    virtual Tolv::ErrorStatus getChangeStamp(std::uint64_t& stamp) const;
    void setChangeStamp(std::uint64_t stamp) { change(m_stamp, stamp); }
    /// For a class whose `getChangeStamp` can fail: whether it then counts as changed, and else its plain
    /// stamp.
    virtual bool getStampFallbackFlag() const { return false; }
    virtual Tolv::ErrorStatus readOwnChangeStamp(std::uint64_t& stamp) const;

    bool isDataReference() const { return m_key.has_value(); }
    /// Null for an ordinary object.
    const VrelDataShortcutKey* getReferenceKey() const { return m_key ? &*m_key : nullptr; }
    VrelDataShortcutKey* getReferenceKey() { return m_key ? &*m_key : nullptr; }
    /// The first key makes the object a reference: it copies the source, and enters the drawing's reference
    /// registry and value store. A later one only replaces the key in those places.
    void setReferenceKey(const VrelDataShortcutKey& key);
    /// Brings the reference registry in step with the key.
    void referenceKeyChanged();
    /// Drops the key, which leaves an ordinary object.
    virtual void promote();

    /// The first flag locks the copy, the second lets the user work on it.
    /// The first flag locks a reference against edits, the second lets its user edit it all the same.
    bool getFirstReferenceFlag() const { return m_firstReferenceFlag; }
    bool getSecondReferenceFlag() const { return m_secondReferenceFlag; }
    void setReferenceFlags(bool readOnly, bool editable);
    /// A relinked reference has been pointed elsewhere and has not copied from there yet.
    bool isReferenceRelinked() const { return m_relinked; }
    void setReferenceRelinked(bool relinked) { change(m_relinked, relinked); }
    bool allowsValueStoreEntry() const { return isDataReference() && database(); }
    /// Whether the source may have parts that this reference could add to itself.
    virtual bool mayLackParts() const { return false; }

    /// Takes the content and the stamp of an object of the same class. False, with the old stamp, when that
    /// fails or the class needs more than its source to be copied.
    virtual bool copyContentFrom(const VrelDbEntityBase& source);
    /// Takes the stamp alone: the object counts as a copy of the source as it is now.
    void setSourceObject(const VrelDbEntityBase& source);

    void transfer(ZkDbFiler& filer) override;

protected:
    /// Begins an edit of what references copy.
    void markEdited();

    template <class Field>
    void change(Field& field, Field value) {
        assertWriteEnabled();
        field = std::move(value);
    }

private:
    void onAttributeChanging(VrelAttributeId id) override;
    void onLoaded() override { referenceKeyChanged(); }
    void onErasing() override { dropReferenceKey(); }
    void becomeReference(const VrelDataShortcutKey& key);
    void dropReferenceKey();
    void releaseStoreEntry(const VrelDataShortcutKey& key);

    std::wstring m_description;
    VrelPoints m_points;
    std::uint64_t m_stamp;
    ZkDbObjectId m_styleId;
    ZkDbObjectId m_folderId;
    std::optional<VrelDataShortcutKey> m_key;
    bool m_optionFlag = false;
    bool m_secondOptionFlag = false;
    bool m_firstReferenceFlag = false;
    bool m_secondReferenceFlag = false;
    bool m_relinked = false;
};
