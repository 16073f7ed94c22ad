#include "assignment_api/XmlMapping.h"

#include "assignment_api/SoapNames.h"

#include <string>
#include <vector>

namespace assignment {

EPropertyElementError::EPropertyElementError(std::string_view text)
    : platform::EConvertError("Invalid property element: " + std::string(text)) {}

namespace {

/// The default namespace in scope at `node` ("" when none is declared).
std::string_view defaultNamespaceAt(pugi::xml_node node) {
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const auto declaration = node.attribute("xmlns")) {
            return declaration.value();
        }
    }
    return {};
}

/// A prefix bound to the schema-instance namespace at `node`, or "" when there is none.
std::string instancePrefixAt(pugi::xml_node node) {
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        for (const auto& attribute : node.attributes()) {
            const std::string_view name = attribute.name();
            if (name.starts_with("xmlns:") && attribute.value() == kXmlSchemaInstanceNamespace) {
                return std::string(name.substr(6));
            }
        }
    }
    return {};
}

class RecordWriter {
public:
    explicit RecordWriter(pugi::xml_node parent)
        : instancePrefix_(instancePrefixAt(parent)) {}

    /// A child element without a prefix, declaring the default namespace where it changes.
    pugi::xml_node addElement(pugi::xml_node parent, std::string_view localName,
                              std::string_view ns, std::string_view inScope) {
        auto element = parent.append_child(std::string(localName).c_str());
        if (ns != inScope) {
            element.append_attribute("xmlns").set_value(std::string(ns).c_str());
        }
        return element;
    }

    void writeFields(pugi::xml_node element, const TRemotable& record, std::string_view inScope) {
        for (const FieldInfo& field : record.recordInfo().fields) {
            if (field.isPresent(record)) {
                writeField(element, record, field, inScope);
            }
        }
    }

private:
    void writeField(pugi::xml_node element, const TRemotable& record, const FieldInfo& field,
                    std::string_view inScope) {
        const std::string_view ns = namespaceFor(field.ns);
        switch (field.kind) {
        case FieldKind::value:
            if (field.nullable && field.isNull(record)) {
                // A null value object is written like a null record; as an attribute, not at all.
                if (field.form == FieldForm::element) {
                    addNilElement(element, field.xmlName, ns, inScope);
                }
            } else if (field.form == FieldForm::attribute) {
                element.append_attribute(std::string(field.xmlName).c_str())
                    .set_value(field.toText(record).c_str());
            } else {
                const std::string text = field.toText(record);
                auto child = addElement(element, field.xmlName, ns, inScope);
                if (!text.empty()) {
                    child.text().set(text.c_str());
                }
            }
            break;
        case FieldKind::object:
            if (const TRemotable* object = field.object(record)) {
                writeFields(addElement(element, field.xmlName, ns, inScope), *object, ns);
            } else {
                addNilElement(element, field.xmlName, ns, inScope);
            }
            break;
        case FieldKind::list:
            for (std::size_t i = 0, count = field.itemCount(record); i < count; ++i) {
                writeFields(addElement(element, field.xmlName, ns, inScope), field.item(record, i),
                            ns);
            }
            break;
        }
    }

    void addNilElement(pugi::xml_node parent, std::string_view localName, std::string_view ns,
                       std::string_view inScope) {
        auto element = addElement(parent, localName, ns, inScope);
        if (instancePrefix_.empty()) {
            element.append_attribute("xmlns:xsi")
                .set_value(std::string(kXmlSchemaInstanceNamespace).c_str());
            element.append_attribute("xsi:nil").set_value("true");
        } else {
            element.append_attribute((instancePrefix_ + ":nil").c_str()).set_value("true");
        }
    }

    std::string instancePrefix_;
};

pugi::xml_attribute findAttribute(pugi::xml_node element, std::string_view name) {
    for (const auto& attribute : element.attributes()) {
        if (name == attribute.name()) {
            return attribute;
        }
    }
    return {};
}

/// Reads one record tree. The element children of every record being read sit on one shared
/// stack, so a response of thousands of records does not allocate a list per record.
class RecordReader {
public:
    explicit RecordReader(bool consume)
        : consume_(consume) {}

    void readFields(pugi::xml_node element, TRemotable& record) {
        const auto& fields = record.recordInfo().fields;
        if (fields.empty()) {
            return;
        }
        const std::size_t begin = children_.size();
        for (auto child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) {
                children_.push_back({child, localName(child), false});
            }
        }
        const std::size_t end = children_.size();
        for (const FieldInfo& field : fields) {
            readField(element, begin, end, record, field);
        }
        children_.resize(begin);
    }

private:
    struct Child {
        pugi::xml_node node;
        std::string_view localName;
        bool used = false;
    };

    /// The first child in [begin, end) not yet used whose local name is `name`, marked used.
    pugi::xml_node takeChild(std::size_t begin, std::size_t end, std::string_view name) {
        for (std::size_t i = begin; i < end; ++i) {
            if (!children_[i].used && children_[i].localName == name) {
                children_[i].used = true;
                return children_[i].node;
            }
        }
        return {};
    }

    void readField(pugi::xml_node element, std::size_t begin, std::size_t end, TRemotable& record,
                   const FieldInfo& field) {
        if (field.form == FieldForm::attribute) {
            if (const auto attribute = findAttribute(element, field.xmlName)) {
                field.assignText(record, attribute.value());
            }
            return;
        }
        switch (field.kind) {
        case FieldKind::value:
            if (const auto child = takeChild(begin, end, field.xmlName)) {
                // A nil value object stays null, so that what the writer writes for a null one
                // reads back as null instead of failing as an empty date.
                if (!(field.nullable && isNil(child))) {
                    field.assignText(record, textOf(child));
                }
            }
            break;
        case FieldKind::object:
            if (const auto child = takeChild(begin, end, field.xmlName); child && !isNil(child)) {
                readFields(child, field.assignNewObject(record));
                release(element, child);
            }
            break;
        case FieldKind::list:
            // By index: reading an item pushes onto the stack and may move it.
            for (std::size_t i = begin; i < end; ++i) {
                if (!children_[i].used && children_[i].localName == field.xmlName) {
                    children_[i].used = true;
                    readFields(children_[i].node, field.appendNewItem(record));
                    release(element, children_[i].node);
                }
            }
            break;
        }
    }

    std::string_view textOf(pugi::xml_node element) { return elementText(element, text_); }

    /// Frees a record's element once it has been read, when reading consumes the tree. Its
    /// entry on the stack is marked used and never looked at again.
    void release(pugi::xml_node parent, pugi::xml_node child) const {
        if (consume_) {
            parent.remove_child(child);
        }
    }

    bool consume_;
    std::vector<Child> children_;
    std::string text_;
};

} // namespace

pugi::xml_node writeRecord(pugi::xml_node parent, const TRemotable& record,
                           std::string_view localName, std::string_view namespaceUri) {
    RecordWriter writer(parent);
    auto element = writer.addElement(parent, localName, namespaceUri, defaultNamespaceAt(parent));
    writer.writeFields(element, record, namespaceUri);
    return element;
}

pugi::xml_node writeRecord(pugi::xml_node parent, const TRemotable& record) {
    const RecordInfo& info = record.recordInfo();
    return writeRecord(parent, record, info.typeName, namespaceFor(info.ns));
}

std::string_view elementText(pugi::xml_node element, std::string& scratch) {
    // With embedded text, the element's value is the text before its first child node.
    const std::string_view leading = element.value();
    const auto first = element.first_child();
    if (!first) {
        return leading;
    }
    if (leading.empty() && !first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        return first.value();
    }
    scratch.assign(leading);
    for (auto child = first; child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            scratch += child.value();
        }
    }
    return scratch;
}

void readRecord(pugi::xml_node element, TRemotable& record) {
    RecordReader(false).readFields(element, record);
}

void takeRecord(pugi::xml_node element, TRemotable& record) {
    RecordReader(true).readFields(element, record);
}

} // namespace assignment
