// The base of every service record, and the field wrappers that carry presence flags.
//
// A record is a plain class whose public members are its fields, named by their XML names
// ("type", "name" and "property" become type_, name_ and property_). Required fields are plain
// members; optional fields are Optional<T> and lists are List<T>, both of which set their
// presence flag when assigned. Object fields hold std::unique_ptr: a record owns its nested
// records and list items and destroys them with itself.
//
// How each field travels in XML is data, not code: every record class has a RecordInfo (its
// registered type name and namespace and its FieldInfo table in field order), which one
// generic writer and one generic reader walk (XmlMapping.h).
#pragma once

#include "assignment_api/ServiceNamespaces.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace assignment {

class TRemotable;

enum class FieldForm : std::uint8_t { attribute, element };
enum class FieldKind : std::uint8_t { value, object, list };

/// How one field is named, placed and reached. Built by the helpers in FieldTable.h; the
/// function pointers are the only per-type code and are generated from the member's type.
struct FieldInfo {
    std::string_view xmlName;
    FieldForm form;
    XmlNamespace ns; ///< the element's namespace; none for attributes
    FieldKind kind;
    bool optional; ///< has a presence flag (optional fields and lists)

    /// The presence flag; always true for required fields.
    bool (*isPresent)(const TRemotable&);

    // kind == value
    bool (*isNull)(const TRemotable&); ///< a null decimal/date/time/dateTime
    std::string (*toText)(const TRemotable&);
    void (*assignText)(TRemotable&, std::string_view); ///< converts, assigns, sets the flag
    bool nullable;                                     ///< a value object (null until set)

    // kind == object
    const TRemotable* (*object)(const TRemotable&);
    TRemotable& (*assignNewObject)(TRemotable&); ///< a new empty record, assigned

    // kind == list
    std::size_t (*itemCount)(const TRemotable&);
    const TRemotable& (*item)(const TRemotable&, std::size_t);
    TRemotable& (*appendNewItem)(TRemotable&); ///< a new empty item, appended
};

/// A registered record class.
struct RecordInfo {
    std::string_view typeName;
    XmlNamespace ns;
    std::span<const FieldInfo> fields;
    std::unique_ptr<TRemotable> (*create)();
};

/// Serialization options of a record.
enum SerializationOption : unsigned {
    /// The record is a message's literal parameter: written without any xsi:type.
    xoLiteralParam = 1u << 0,
};

/// Base of every record: the SOAP layer creates, writes and fills records through it.
class TRemotable {
public:
    virtual ~TRemotable() = default;
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;

    virtual const RecordInfo& recordInfo() const = 0;

    bool hasOption(SerializationOption option) const { return (options_ & option) != 0; }

protected:
    TRemotable() = default;
    explicit TRemotable(unsigned options)
        : options_(options) {}

private:
    unsigned options_ = 0;
};

/// Binds a record class to its registration (Derived::typeInfo(), defined with the tables).
template <class Derived, class Base = TRemotable>
class TRegistered : public Base {
public:
    const RecordInfo& recordInfo() const override { return Derived::typeInfo(); }

protected:
    using Base::Base;
};

/// A request or response record: carries the literal-parameter option from construction.
template <class Derived>
class TWrapper : public TRegistered<Derived> {
protected:
    TWrapper()
        : TRegistered<Derived>(xoLiteralParam) {}
};

/// An optional field: its value and a presence flag that assigning sets.
template <class T>
class Optional {
public:
    Optional() = default;
    Optional& operator=(T value) {
        value_ = std::move(value);
        specified_ = true;
        return *this;
    }

    bool specified() const { return specified_; }
    const T& value() const { return value_; }
    /// Changes through this reference (into a nested record, say) leave the flag as it is.
    T& value() { return value_; }

private:
    T value_{};
    bool specified_ = false;
};

/// A list field: owned items in order, and a presence flag that assigning or adding sets.
template <class T>
class List {
public:
    using Items = std::vector<std::unique_ptr<T>>;

    List() = default;
    List& operator=(Items items) {
        items_ = std::move(items);
        specified_ = true;
        return *this;
    }
    /// Appends `item` (a new empty one by default) and returns it.
    T& add(std::unique_ptr<T> item = std::make_unique<T>()) {
        items_.push_back(std::move(item));
        specified_ = true;
        return *items_.back();
    }

    bool specified() const { return specified_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](std::size_t index) { return *items_[index]; }
    const T& operator[](std::size_t index) const { return *items_[index]; }
    const Items& items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    Items items_;
    bool specified_ = false;
};

} // namespace assignment
