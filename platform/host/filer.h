#pragma once

#include <concepts>
#include <stdexcept>
#include <string>

#include "platform/host/object_id.h"
#include "platform/os/text.h"
#include "platform/utility/xml.h"

/// Thrown while a drawing is read, to give the whole file up.
class ZkDbBadDrawing : public std::runtime_error {
public:
    ZkDbBadDrawing() : std::runtime_error("the drawing file is damaged") {}
};

/// Carries fields between an object and its element of the drawing file. One list of calls serves both
/// directions.
class ZkDbFiler {
public:
    enum Direction { kReading, kWriting };

    ZkDbFiler(const ZkDbDatabase& drawing, VrelXmlNode element, Direction direction)
        : m_drawing(drawing), m_element(element), m_direction(direction) {}

    bool isReading() const { return m_direction == kReading; }
    VrelXmlNode element() const { return m_element; }

    void field(const char* name, std::wstring& text);
    void field(const char* name, bool& flag);
    void field(const char* name, double& number);
    /// The id of an object of another open drawing is saved as null.
    void field(const char* name, ZkDbObjectId& id);

    template <std::integral Number>
    void field(const char* name, Number& number) {
        std::wstring text = std::to_wstring(number);
        field(name, text);
        number = parsed<Number>(text);
    }

    /// One child element for each item, filled by `transferItem(filer, item)`.
    template <class Items, class Transfer>
    void list(const char* name, Items& items, Transfer transferItem) {
        if (isReading()) {
            items.clear();
            for (const VrelXmlNode child : m_element.children(name)) {
                ZkDbFiler filer(m_drawing, child, m_direction);
                transferItem(filer, items.emplace_back());
            }
        } else {
            for (auto& item : items) {
                ZkDbFiler filer(m_drawing, VrelWin32Utils::appendXmlElement(m_element, name), m_direction);
                transferItem(filer, item);
            }
        }
    }

private:
    template <class Number>
    static Number parsed(std::wstring_view text) {
        const auto number = VrelOs::parseNumber<Number>(text);
        if (!number)
            throw ZkDbBadDrawing();
        return *number;
    }

    const ZkDbDatabase& m_drawing;
    VrelXmlNode m_element;
    Direction m_direction;
};
