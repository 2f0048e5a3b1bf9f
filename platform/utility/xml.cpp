#include "platform/utility/xml.h"

#include <expat.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <pugixml.hpp>

#include "platform/os/files.h"
#include "platform/os/text.h"

namespace {

/// Each element alone, as a node of a document of its own.
class ElementRelay {
public:
    ElementRelay(const VrelXmlDocument::StartElement& onStart, const std::function<void()>& onEnd)
        : m_onStart(onStart), m_onEnd(onEnd) {}

    bool start(const char* name, const char** attributes) {
        m_element.reset();
        pugi::xml_node element = m_element.append_child(name);
        for (; *attributes; attributes += 2)
            element.append_attribute(attributes[0]).set_value(attributes[1]);
        return m_onStart(VrelXmlNode(element.internal_object()));
    }
    void end() const { m_onEnd(); }

private:
    const VrelXmlDocument::StartElement& m_onStart;
    const std::function<void()>& m_onEnd;
    pugi::xml_document m_element;
};

/// Counts how deep the elements nest while Expat reads, and stops it past the limit, or where the relay says.
struct ExpatReader {
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        auto& reader = *static_cast<ExpatReader*>(self);
        if (reader.stopped)
            return;
        if (++reader.depth > VrelXmlDocument::kDeepestNesting ||
            (reader.relay && !reader.relay->start(name, attributes)))
            reader.stop();
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) {
        auto& reader = *static_cast<ExpatReader*>(self);
        if (reader.stopped)
            return;
        --reader.depth;
        if (reader.relay)
            reader.relay->end();
    }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<ExpatReader*>(self)->stop();
    }

    /// Expat may still call back, for an empty element that it was stopped in.
    void stop() {
        stopped = true;
        XML_StopParser(parser, /*resumable=*/XML_FALSE);
    }

    XML_Parser parser;
    ElementRelay* relay = nullptr;
    int depth = 0;
    bool stopped = false;
};

/// Feeds Expat the pieces that `read` hands to its argument, and answers whether it took them all: a
/// well-formed document without DOCTYPE that nests no deeper than the limit.
bool parseWithExpat(
    const std::function<bool(const std::function<bool(std::string_view piece, bool last)>&)>& read,
    ElementRelay* relay = nullptr) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    ExpatReader reader{parser.get(), relay};
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), ExpatReader::onStart, ExpatReader::onEnd);
    XML_SetStartDoctypeDeclHandler(parser.get(), ExpatReader::onDoctype);
    return read([&](std::string_view piece, bool last) {
        return XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()), last) == XML_STATUS_OK;
    });
}

/// pugixml accepts much that is not XML, so Expat sees every document first.
bool isWellFormed(std::string_view bytes) {
    constexpr std::size_t kChunkSize = 1 << 20;  // Expat copies what it is given.
    return parseWithExpat([bytes](const auto& take) mutable {
        do {
            const std::string_view chunk = bytes.substr(0, kChunkSize);
            bytes.remove_prefix(chunk.size());
            if (!take(chunk, bytes.empty()))
                return false;
        } while (!bytes.empty());
        return true;
    });
}

/// How deep the elements below a node nest, without recursion.
int nestingDepth(pugi::xml_node top) {
    int deepest = 0;
    int depth = 0;
    for (pugi::xml_node node = top.first_child(); node && node != top;) {
        if (node.type() == pugi::node_element)
            deepest = std::max(deepest, depth + 1);
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node != top && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node != top)
            node = node.next_sibling();
    }
    return deepest;
}

/// Calls `visit` with each node below the top, in document order, until it answers false.
template <class Visit>
void visitDescendants(pugi::xml_node top, const Visit& visit) {
    for (pugi::xml_node node = top.first_child(); node;) {
        if (!visit(node))
            return;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != top && !node.next_sibling())
            node = node.parent();
        node = node == top ? pugi::xml_node() : node.next_sibling();
    }
}

bool isPlainName(std::string_view name) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    return !name.empty() && isLetter(name.front()) && std::ranges::all_of(name, [&](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

/// The element names of a path of the form "//a/b/c", which is walked here: pugixml would compile it anew at
/// every call, and most files are read with such paths. Nothing for a path of any other form.
std::optional<std::vector<std::string_view>> descendantPathNames(std::string_view xpath) {
    if (!xpath.starts_with("//"))
        return std::nullopt;
    std::vector<std::string_view> names;
    for (std::string_view rest = xpath.substr(2);; rest.remove_prefix(names.back().size() + 1)) {
        names.push_back(rest.substr(0, rest.find('/')));
        if (!isPlainName(names.back()))
            return std::nullopt;
        if (names.back().size() == rest.size())
            return names;
    }
}

/// Whether the node is an element that ends the path: its name is the last, its parent's the one before...
bool endsPath(pugi::xml_node node, const std::vector<std::string_view>& names) {
    for (auto name = names.rbegin(); name != names.rend(); ++name, node = node.parent()) {
        if (node.type() != pugi::node_element || *name != node.name())
            return false;
    }
    return true;
}

/// The elements anywhere in the node's document that end the path, in document order, as XPath finds them.
std::vector<VrelXmlNode> elementsEnding(pugi::xml_node node, const std::vector<std::string_view>& names,
                                        std::size_t most) {
    std::vector<VrelXmlNode> found;
    if (node && most > 0) {
        visitDescendants(node.root(), [&](pugi::xml_node descendant) {
            if (endsPath(descendant, names))
                found.emplace_back(descendant.internal_object());
            return found.size() < most;
        });
    }
    return found;
}

/// pugixml would cut a text at a null character without a word; another forbidden one fails the save instead.
std::string toStoredText(std::wstring_view text) {
    std::string bytes = VrelOs::toUtf8(text);
    std::ranges::replace(bytes, '\0', '\1');
    return bytes;
}

/// Escapes carriage returns, which pugixml leaves bare in element text, where any reader would drop them.
struct ByteWriter : pugi::xml_writer {
    void write(const void* data, std::size_t size) override {
        std::string_view rest(static_cast<const char*>(data), size);
        for (std::size_t at = 0; (at = rest.find('\r')) != std::string_view::npos; rest.remove_prefix(at + 1))
            bytes.append(rest.substr(0, at)).append("&#13;");
        bytes.append(rest);
    }

    std::string bytes;
};

}  // namespace

std::vector<VrelXmlNode> VrelXmlNode::children(const char* name) const {
    std::vector<VrelXmlNode> nodes;
    for (const pugi::xml_node child : pugi::xml_node(m_node).children(name)) {
        if (child.type() == pugi::node_element)
            nodes.emplace_back(child.internal_object());
    }
    return nodes;
}

std::vector<VrelXmlNode> VrelXmlNode::selectNodes(const char* xpath) const {
    if (const auto names = descendantPathNames(xpath))
        return elementsEnding(pugi::xml_node(m_node), *names, std::numeric_limits<std::size_t>::max());
    pugi::xpath_node_set found = pugi::xml_node(m_node).select_nodes(xpath);
    found.sort();
    std::vector<VrelXmlNode> nodes;
    for (const pugi::xpath_node& item : found)
        nodes.emplace_back(item.node().internal_object());
    return nodes;
}

VrelXmlNode VrelXmlNode::selectSingleNode(const char* xpath) const {
    if (const auto names = descendantPathNames(xpath)) {
        const std::vector<VrelXmlNode> found = elementsEnding(pugi::xml_node(m_node), *names, 1);
        return found.empty() ? VrelXmlNode() : found.front();
    }
    return VrelXmlNode(pugi::xml_node(m_node).select_node(xpath).node().internal_object());
}

std::string VrelXmlNode::name() const { return pugi::xml_node(m_node).name(); }

std::wstring VrelXmlNode::text() const {
    std::wstring text;
    for (const pugi::xml_node child : pugi::xml_node(m_node)) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += VrelOs::fromUtf8(child.value());
    }
    return text;
}

void VrelXmlNode::setText(std::wstring_view text) const {
    pugi::xml_node(m_node).text().set(toStoredText(text).c_str());
}

struct VrelXmlDocument::Content {
    std::string bytes;  ///< Parsed in place: the tree points into them.
    pugi::xml_document tree;
};

VrelXmlDocument::VrelXmlDocument() : m_content(std::make_unique<Content>()) {}

VrelXmlDocument::~VrelXmlDocument() = default;

VrelXmlNode VrelXmlDocument::node() const { return VrelXmlNode(m_content->tree.internal_object()); }

void VrelXmlDocument::appendDeclaration() {
    pugi::xml_node declaration = m_content->tree.append_child(pugi::node_pi);
    declaration.set_name("xml");
    declaration.set_value("version='1.0'");
}

void VrelXmlDocument::appendComment(const char* text) {
    m_content->tree.append_child(pugi::node_comment).set_value(text);
}

bool VrelXmlDocument::load(const VrelFilename& file, VrelOs::FileStatus* readFrom) {
    constexpr unsigned kOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_comments |
                                  pugi::parse_pi | pugi::parse_declaration;
    auto& [bytes, tree] = *m_content;
    tree.reset();
    bytes = VrelOs::readFile(file.text(), readFrom).value_or("");
    if (!isWellFormed(bytes) || !tree.load_buffer_inplace(bytes.data(), bytes.size(), kOptions))
        return false;

    // Whatever the file was in, a save writes UTF-8.
    if (tree.first_child().type() == pugi::node_declaration)
        tree.first_child().remove_attribute("encoding");
    return true;
}

bool VrelXmlDocument::readElements(const VrelFilename& file, const StartElement& onStart,
                                   const std::function<void()>& onEnd) {
    constexpr std::size_t kPieceSize = 1 << 16;  // Expat copies what it is given.
    ElementRelay relay(onStart, onEnd);
    return parseWithExpat(
        [&file](const auto& take) { return VrelOs::readFileInPieces(file.text(), kPieceSize, take); },
        &relay);
}

/// Nothing when the document is too deep, or holds text that XML cannot carry.
std::optional<std::string> VrelXmlDocument::bytes() const {
    const int depth = nestingDepth(m_content->tree.root());
    if (depth > kDeepestNesting)
        return std::nullopt;
    // Indentation grows with the square of the depth, so a deep document is written as it stands.
    const unsigned layout = depth <= kDeepestIndented ? pugi::format_indent : pugi::format_raw;
    ByteWriter writer;
    m_content->tree.save(writer, "  ", layout | pugi::format_no_declaration, pugi::encoding_utf8);
    if (!isWellFormed(writer.bytes))
        return std::nullopt;
    return std::move(writer.bytes);
}

VrelOs::SaveResult VrelXmlDocument::save(const VrelFilename& file) const {
    const std::optional<std::string> content = bytes();
    return content ? VrelOs::saveFile(file.text(), *content) : VrelOs::SaveResult::Failed;
}

VrelOs::SaveResult VrelXmlDocument::saveReplacing(const VrelFilename& file,
                                                  VrelOs::FileStatus* savedAs) const {
    const std::optional<std::string> content = bytes();
    return content ? VrelOs::replaceFile(file.text(), *content, savedAs) : VrelOs::SaveResult::Failed;
}

VrelOs::SaveResult VrelXmlDocument::saveAsNew(const VrelFilename& file) const {
    const std::optional<std::string> content = bytes();
    return content ? VrelOs::createFile(file.text(), *content) : VrelOs::SaveResult::Failed;
}

namespace VrelWin32Utils {

VrelXmlNode appendXmlElement(VrelXmlNode parent, const char* name) {
    return VrelXmlNode(pugi::xml_node(parent.native()).append_child(name).internal_object());
}

std::wstring getXmlStringAttribute(VrelXmlNode node, const char* path) {
    const char* const name = path + (std::string_view(path).find('@') + 1);
    return VrelOs::fromUtf8(pugi::xml_node(node.native()).attribute(name).value());
}

bool getXmlBoolAttribute(VrelXmlNode node, const char* path) {
    const std::wstring text = getXmlStringAttribute(node, path);
    return text == L"true" || text == L"1";
}

std::int16_t getXmlShortAttribute(VrelXmlNode node, const char* path) {
    return VrelOs::parseNumber<std::int16_t>(getXmlStringAttribute(node, path)).value_or(0);
}

std::uint32_t getXmlUIntAttribute(VrelXmlNode node, const char* path) {
    return VrelOs::parseNumber<std::uint32_t>(getXmlStringAttribute(node, path)).value_or(0);
}

void setXmlStringAttribute(VrelXmlNode node, const char* name, std::wstring_view value) {
    pugi::xml_node element(node.native());
    pugi::xml_attribute attribute = element.attribute(name);
    (attribute ? attribute : element.append_attribute(name)).set_value(toStoredText(value).c_str());
}

void setXmlBoolAttribute(VrelXmlNode node, const char* name, bool value) {
    setXmlStringAttribute(node, name, value ? L"true" : L"false");
}

void setXmlShortAttribute(VrelXmlNode node, const char* name, std::int16_t value) {
    setXmlStringAttribute(node, name, std::to_wstring(value));
}

void setXmlUIntAttribute(VrelXmlNode node, const char* name, std::uint32_t value) {
    setXmlStringAttribute(node, name, std::to_wstring(value));
}

}  // namespace VrelWin32Utils
