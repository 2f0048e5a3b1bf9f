#include "platform/utility/xml.h"

#include <expat.h>

#include <algorithm>
#include <pugixml.hpp>

#include "platform/os/text.h"

namespace {

/// Counts how deep the elements nest while Expat reads, and stops it past the limit.
struct ExpatReader {
    static void XMLCALL onStart(void* self, const XML_Char*, const XML_Char**) {
        auto& reader = *static_cast<ExpatReader*>(self);
        if (++reader.depth > VrelXmlDocument::kDeepestNesting)
            XML_StopParser(reader.parser, /*resumable=*/XML_FALSE);
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) { --static_cast<ExpatReader*>(self)->depth; }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        XML_StopParser(static_cast<ExpatReader*>(self)->parser, /*resumable=*/XML_FALSE);
    }

    XML_Parser parser;
    int depth = 0;
};

/// pugixml accepts much that is not XML, so Expat sees every document first.
bool isWellFormed(std::string_view bytes) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    ExpatReader reader{parser.get()};
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), ExpatReader::onStart, ExpatReader::onEnd);
    XML_SetStartDoctypeDeclHandler(parser.get(), ExpatReader::onDoctype);

    constexpr std::size_t kChunkSize = 1 << 20;  // Expat copies what it is given.
    do {
        const std::string_view chunk = bytes.substr(0, kChunkSize);
        bytes.remove_prefix(chunk.size());
        if (XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), bytes.empty()) !=
            XML_STATUS_OK)
            return false;
    } while (!bytes.empty());
    return true;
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
    pugi::xpath_node_set found = pugi::xml_node(m_node).select_nodes(xpath);
    found.sort();
    std::vector<VrelXmlNode> nodes;
    for (const pugi::xpath_node& item : found)
        nodes.emplace_back(item.node().internal_object());
    return nodes;
}

VrelXmlNode VrelXmlNode::selectSingleNode(const char* xpath) const {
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

VrelOs::SaveResult VrelXmlDocument::saveReplacing(const VrelFilename& file) const {
    const std::optional<std::string> content = bytes();
    return content ? VrelOs::replaceFile(file.text(), *content) : VrelOs::SaveResult::Failed;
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
