#pragma once

#include <unordered_map>

#include <boost/multi_index/composite_key.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include "platform/base/shortcut_pair.h"
#include "platform/os/path_text.h"
#include "platform/os/text.h"
#include "shortcuts/pairs.h"

namespace VrelDataSharing {

struct ByPair {};
struct ByObjectName {};
struct BySourceDrawing {};
struct ByDrawingAndHandle {};
struct ByClassName {};
struct ByValueType {};
struct ByObjectHandle {};
struct ByKeyCurrent {};
struct ByValueCurrent {};
struct ByRecordedPath {};

template <class Tag, class Key, Key (VrelShortcutPair::*Accessor)() const>
using PairIndex = boost::multi_index::ordered_non_unique<
    boost::multi_index::tag<Tag>, boost::multi_index::const_mem_fun<VrelShortcutPair, Key, Accessor>>;

/// Drawing paths without case and without a trailing separator, so that one key finds every spelling that
/// names one drawing. A stored pair's path is hashed once for all the pairs that share it.
struct DrawingPathHash {
    std::size_t operator()(const VrelSharedText& path) const { return path.pathHash(); }
    std::size_t operator()(std::wstring_view path) const { return VrelOs::hashPathNoCase(path); }
};
struct DrawingPathEqual {
    bool operator()(const VrelSharedText& a, const VrelSharedText& b) const {
        return a.isSameAs(b) || (*this)(a.text(), b.text());
    }
    bool operator()(std::wstring_view a, const VrelSharedText& b) const { return (*this)(a, b.text()); }
    bool operator()(const VrelSharedText& a, std::wstring_view b) const { return (*this)(a.text(), b); }
    bool operator()(std::wstring_view a, std::wstring_view b) const { return isSameDrawingPath(a, b); }
};

using DrawingPath = boost::multi_index::const_mem_fun<VrelShortcutPair, const VrelSharedText&,
                                                      &VrelShortcutPair::sharedSourceDrawingPath>;

/// Orders as `std::less`, and does not compare a text with itself: the pairs of one class share its name.
struct LessUnlessSame {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return &a != &b && a < b; }
};

/// One object of one drawing, found without walking the pairs of its handle in every other drawing, nor
/// every pair of its drawing.
using DrawingAndHandle = boost::multi_index::composite_key<
    VrelShortcutPair, DrawingPath,
    boost::multi_index::const_mem_fun<VrelShortcutPair, ZkDbHandle, &VrelShortcutPair::getHandle>>;

/// The indices read through the pairs' pointers, so whatever they order by may change only inside `modify`.
struct VrelShortcutPairContainer
    : boost::multi_index_container<
          VrelShortcutPair,
          boost::multi_index::indexed_by<
              boost::multi_index::ordered_unique<boost::multi_index::tag<ByPair>,
                                                 boost::multi_index::identity<VrelShortcutPair>>,
              PairIndex<ByObjectName, const std::wstring&, &VrelShortcutPair::getName>,
              boost::multi_index::hashed_non_unique<boost::multi_index::tag<BySourceDrawing>, DrawingPath,
                                                    DrawingPathHash, DrawingPathEqual>,
              boost::multi_index::hashed_non_unique<
                  boost::multi_index::tag<ByDrawingAndHandle>, DrawingAndHandle,
                  boost::multi_index::composite_key_hash<DrawingPathHash, std::hash<ZkDbHandle>>,
                  boost::multi_index::composite_key_equal_to<DrawingPathEqual, std::equal_to<ZkDbHandle>>>,
              boost::multi_index::ordered_non_unique<
                  boost::multi_index::tag<ByClassName>,
                  boost::multi_index::const_mem_fun<VrelShortcutPair, const std::wstring&,
                                                    &VrelShortcutPair::getClassName>,
                  LessUnlessSame>,
              PairIndex<ByValueType, std::int32_t, &VrelShortcutPair::getType>,
              PairIndex<ByObjectHandle, ZkDbHandle, &VrelShortcutPair::getHandle>,
              PairIndex<ByKeyCurrent, bool, &VrelShortcutPair::isKeyCurrent>,
              PairIndex<ByValueCurrent, bool, &VrelShortcutPair::isValueCurrent>,
              boost::multi_index::hashed_non_unique<
                  boost::multi_index::tag<ByRecordedPath>,
                  boost::multi_index::const_mem_fun<VrelShortcutPair, const std::wstring&,
                                                    &VrelShortcutPair::getRecordedPath>,
                  VrelOs::HashNoCase, VrelOs::EqualNoCase>>> {
    /// These keep, for every stored pair, its place among the pairs of its type in `ByValueType`, so that a
    /// few pairs found through another index can be put in that order without walking the type. Store and
    /// change pairs only through them.
    bool add(const VrelShortcutPair& pair);
    /// Adds each in turn: for a load, whose pairs were read on other threads.
    void addAll(const VrelShortcutList& pairs);
    void remove(const VrelShortcutPair& pair);
    void removeAll();
    template <class Change, class Restore>
    bool change(iterator stored, const Change& change, const Restore& restore) {
        ++m_changes;
        const std::int32_t type = stored->getType();
        const bool changed = modify(stored, change, restore);
        if (stored->getType() != type)
            rankAfterTypeChange(stored);
        return changed;
    }

    /// Puts pairs of one type in the order of `ByValueType`.
    void sortByTypeOrder(VrelShortcutList& ofOneType) const;

    /// Grows with every pair stored, dropped or changed through the calls above, so that an equal count tells
    /// that neither the pairs nor their places in the indices have changed.
    std::uint64_t changeCount() const { return m_changes; }

private:
    void rankAfterTypeChange(iterator stored);

    /// Within one type, a lower rank stands before a higher one; across types ranks mean nothing.
    std::unordered_map<const VrelDataShortcutKey*, std::int64_t> m_typeRanks;
    std::int64_t m_lastRank = 0;
    std::uint64_t m_changes = 0;
};

}  // namespace VrelDataSharing
