#pragma once

#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include "platform/base/shortcut_pair.h"
#include "platform/os/path_text.h"
#include "platform/os/text.h"

namespace VrelDataSharing {

struct ByPair {};
struct ByObjectName {};
struct BySourceDrawing {};
struct ByClassName {};
struct ByValueType {};
struct ByObjectHandle {};
struct ByKeyCurrent {};
struct ByValueCurrent {};

template <class Tag, class Key, Key (VrelShortcutPair::*Accessor)() const>
using PairIndex = boost::multi_index::ordered_non_unique<
    boost::multi_index::tag<Tag>, boost::multi_index::const_mem_fun<VrelShortcutPair, Key, Accessor>>;

/// Orders drawing paths without case and without a trailing separator, so that an equal range holds every
/// spelling that names one drawing.
struct DrawingPathOrder {
    bool operator()(std::wstring_view a, std::wstring_view b) const {
        return VrelOs::compareNoCase(VrelOs::withoutTrailingSeparator(a),
                                     VrelOs::withoutTrailingSeparator(b)) < 0;
    }
};

/// The indices read through the pairs' pointers, so whatever they order by may change only inside `modify`.
struct VrelShortcutPairContainer
    : boost::multi_index_container<
          VrelShortcutPair,
          boost::multi_index::indexed_by<
              boost::multi_index::ordered_unique<boost::multi_index::tag<ByPair>,
                                                 boost::multi_index::identity<VrelShortcutPair>>,
              PairIndex<ByObjectName, const std::wstring&, &VrelShortcutPair::getName>,
              boost::multi_index::ordered_non_unique<
                  boost::multi_index::tag<BySourceDrawing>,
                  boost::multi_index::const_mem_fun<VrelShortcutPair, const std::wstring&,
                                                    &VrelShortcutPair::getSourceDrawingPath>,
                  DrawingPathOrder>,
              PairIndex<ByClassName, const std::wstring&, &VrelShortcutPair::getClassName>,
              PairIndex<ByValueType, std::int32_t, &VrelShortcutPair::getType>,
              PairIndex<ByObjectHandle, ZkDbHandle, &VrelShortcutPair::getHandle>,
              PairIndex<ByKeyCurrent, bool, &VrelShortcutPair::isKeyCurrent>,
              PairIndex<ByValueCurrent, bool, &VrelShortcutPair::isValueCurrent>>> {};

}  // namespace VrelDataSharing
