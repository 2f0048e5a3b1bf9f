#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utility/filename.h"

namespace pugi {
struct xml_node_struct;
}

/// An element of a document, or the document itself; usable while the document lives. A null node is safe to
/// use: it has nothing and takes nothing.
class VrelXmlNode {
public:
    VrelXmlNode() = default;
    explicit VrelXmlNode(pugi::xml_node_struct* node) : m_node(node) {}

    explicit operator bool() const { return m_node != nullptr; }
    pugi::xml_node_struct* native() const { return m_node; }

    /// Both in document order.
    std::vector<VrelXmlNode> children(const char* name) const;
    std::vector<VrelXmlNode> selectNodes(const char* xpath) const;
    VrelXmlNode selectSingleNode(const char* xpath) const;

    /// Empty for the document itself and for a null node.
    std::string name() const;
    std::wstring text() const;
    void setText(std::wstring_view text) const;

private:
    pugi::xml_node_struct* m_node = nullptr;
};

/// Texts come back exactly as they were written, blanks and line breaks included. Separate documents can be
/// used on separate threads.
class VrelXmlDocument {
public:
    /// How deep elements may nest in a document that is loaded or saved: room for a project's folder tree
    /// of 1,000 levels inside its file, and a bound on what a hostile file can make a reader do.
    static constexpr int kDeepestNesting = 1'024;
    /// Deeper documents are saved without indentation, which would grow with the square of their depth.
    static constexpr int kDeepestIndented = 16;

    VrelXmlDocument();
    ~VrelXmlDocument();

    VrelXmlNode node() const;
    void appendDeclaration();
    void appendComment(const char* text);

    /// Reads UTF-8 or UTF-16. False when the file cannot be read, is not well-formed, has a DOCTYPE or nests
    /// deeper than `kDeepestNesting`. Needs a few times the file's size in memory, whatever its content.
    /// `readFrom`, when given, receives the status of the file that was read (`VrelOs::readFile`).
    bool load(const VrelFilename& file, VrelOs::FileStatus* readFrom = nullptr);

    /// Takes an element alone, with its name and attributes but without content, usable during the call only;
    /// false stops the reading.
    using StartElement = std::function<bool(VrelXmlNode element)>;
    /// Reads a document too large to hold as a tree, a piece of the file at a time: hands each element to
    /// `onStart` in document order, and calls `onEnd` at its end. False for the files that `load` refuses, or
    /// when `onStart` answered false; what the calls did before stands, as the end of a file is read last.
    static bool readElements(const VrelFilename& file, const StartElement& onStart,
                             const std::function<void()>& onEnd);

    /// Writes UTF-8, all or nothing. A text that XML cannot carry, or elements nested deeper than
    /// `kDeepestNesting`, fail the save.
    VrelOs::SaveResult save(const VrelFilename& file) const;
    /// The same, over a file whose name differs only in case (`VrelOs::replaceFile`): for files of a fixed
    /// name and drawings. `savedAs`, when given, receives the status of the saved file.
    VrelOs::SaveResult saveReplacing(const VrelFilename& file, VrelOs::FileStatus* savedAs = nullptr) const;
    /// The same, but only where no file of that name exists yet (`VrelOs::createFile`).
    VrelOs::SaveResult saveAsNew(const VrelFilename& file) const;

private:
    std::optional<std::string> bytes() const;

    struct Content;
    std::unique_ptr<Content> m_content;
};

namespace VrelWin32Utils {

/// Null when the parent is.
VrelXmlNode appendXmlElement(VrelXmlNode parent, const char* name);

/// The getters take "./@name", "@name" or the bare name. What is absent or ill-formed reads as empty, false
/// or 0.
std::wstring getXmlStringAttribute(VrelXmlNode node, const char* path);
bool getXmlBoolAttribute(VrelXmlNode node, const char* path);
std::int16_t getXmlShortAttribute(VrelXmlNode node, const char* path);
std::uint32_t getXmlUIntAttribute(VrelXmlNode node, const char* path);

/// The setters add the attribute, or replace its value.
void setXmlStringAttribute(VrelXmlNode node, const char* name, std::wstring_view value);
void setXmlBoolAttribute(VrelXmlNode node, const char* name, bool value);
void setXmlShortAttribute(VrelXmlNode node, const char* name, std::int16_t value);
void setXmlUIntAttribute(VrelXmlNode node, const char* name, std::uint32_t value);

}  // namespace VrelWin32Utils
