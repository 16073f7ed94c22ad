// Builds the FieldInfo of a record member from its type, so that a class's field table is one
// line per field: attribute<&C::m>("xml-name") or element<&C::m>("xmlName", namespace).
//
// The member's type decides everything else: Optional<T> has a presence flag, List<T> is a list,
// std::unique_ptr<R> a nested record, and any other type a simple value with a ValueCodec.
#pragma once

#include "assignment_api/Enumerations.h"
#include "assignment_api/Remotable.h"
#include "assignment_api/ValueText.h"
#include "assignment_api/XSValues.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace assignment::fields {

// Has no definition, so a member whose type has no specialisation stops the build when its table
// is compiled instead of failing at run time.
template <class T>
struct ValueCodec;

template <>
struct ValueCodec<std::string> {
    static constexpr bool kNullable = false;
    static bool isNull(const std::string&) { return false; }
    static std::string toText(const std::string& value) { return value; }
    static std::string fromText(std::string_view text) { return std::string(text); }
};

template <>
struct ValueCodec<std::int32_t> {
    static constexpr bool kNullable = false;
    static bool isNull(std::int32_t) { return false; }
    static std::string toText(std::int32_t value) { return integerToXml(value); }
    static std::int32_t fromText(std::string_view text) { return intFromXml(text); }
};

template <>
struct ValueCodec<std::int64_t> {
    static constexpr bool kNullable = false;
    static bool isNull(std::int64_t) { return false; }
    static std::string toText(std::int64_t value) { return integerToXml(value); }
    static std::int64_t fromText(std::string_view text) { return longFromXml(text); }
};

template <>
struct ValueCodec<bool> {
    static constexpr bool kNullable = false;
    static bool isNull(bool) { return false; }
    static std::string toText(bool value) { return std::string(booleanToXml(value)); }
    static bool fromText(std::string_view text) { return booleanFromXml(text); }
};

// Covers each enumeration that has an enumInfo overload, so a new one needs no codec of its own.
// An empty text gives the first member, and a text that matches no literal or name throws.
template <ServiceEnumeration E>
struct ValueCodec<E> {
    static constexpr bool kNullable = false;
    static bool isNull(E) { return false; }
    static std::string toText(E value) { return std::string(toXml(value)); }
    static E fromText(std::string_view text) { return enumFromXml<E>(text); }
};

// Null is not the same as missing: an Optional<TXSValue<...>> can be specified and still hold a
// null value, which is why FieldInfo keeps optional and nullable apart.
template <class LexicalForm>
struct ValueCodec<TXSValue<LexicalForm>> {
    using Value = TXSValue<LexicalForm>;
    static constexpr bool kNullable = true;
    static bool isNull(const Value& value) { return value.isNull(); }
    static std::string toText(const Value& value) { return value.text(); }
    static Value fromText(std::string_view text) { return Value::fromXS(text); }
};

template <>
struct ValueCodec<TBase64Binary> {
    static constexpr bool kNullable = false;
    static bool isNull(const TBase64Binary&) { return false; }
    static std::string toText(const TBase64Binary& value) { return value.text(); }
    static TBase64Binary fromText(std::string_view text) { return TBase64Binary::fromXS(text); }
};

/// Presence: a plain member is always present; Optional<T> carries the flag.
template <class Slot>
struct Presence {
    using Value = Slot;
    static constexpr bool kOptional = false;
    static bool present(const Slot&) { return true; }
    static const Value& get(const Slot& slot) { return slot; }
    static void assign(Slot& slot, Value value) { slot = std::move(value); }
};

// Unwraps Optional so that FieldOps works on the inner type: Optional<std::int32_t> uses the
// std::int32_t codec, and Optional<std::unique_ptr<R>> counts as a nested record. get does not
// test the flag, so ask present first.
template <class T>
struct Presence<Optional<T>> {
    using Value = T;
    static constexpr bool kOptional = true;
    static bool present(const Optional<T>& slot) { return slot.specified(); }
    static const Value& get(const Optional<T>& slot) { return slot.value(); }
    static void assign(Optional<T>& slot, Value value) { slot = std::move(value); }
};

template <class T>
struct IsRecordPointer : std::false_type {};
// A pointer to a class not derived from TRemotable gives false and falls through to the value
// branch of info, where no codec fits it. R must be complete here, so a table needs the record's
// definition and not just a forward declaration.
template <class R>
struct IsRecordPointer<std::unique_ptr<R>> : std::is_base_of<TRemotable, R> {};

template <class T>
struct IsList : std::false_type {};
template <class R>
struct IsList<List<R>> : std::true_type {};

template <auto Member>
struct MemberOf;
// Deduces the class and the member type from the pointer. As the pointer is a template argument,
// each field gets plain functions of its own with nothing to store. The cast to C is unchecked:
// the record passed in must be a C or derive from it.
template <class C, class M, M C::*Pointer>
struct MemberOf<Pointer> {
    using Class = C;
    using Slot = M;
    static const M& slot(const TRemotable& record) {
        return static_cast<const C&>(record).*Pointer;
    }
    static M& slot(TRemotable& record) { return static_cast<C&>(record).*Pointer; }
};

template <auto Member>
struct FieldOps {
    using Access = MemberOf<Member>;
    using Slot = typename Access::Slot;
    using P = Presence<Slot>;
    using Value = typename P::Value;

    static bool isPresent(const TRemotable& record) {
        // Presence treats anything but an Optional as present, which would be wrong for a list
        // nobody has set, so the list's own flag is asked.
        if constexpr (IsList<Slot>::value) {
            return Access::slot(record).specified();
        } else {
            return P::present(Access::slot(record));
        }
    }

    // Simple values.
    static bool isNull(const TRemotable& record) {
        return ValueCodec<Value>::isNull(P::get(Access::slot(record)));
    }
    static std::string toText(const TRemotable& record) {
        return ValueCodec<Value>::toText(P::get(Access::slot(record)));
    }
    static void assignText(TRemotable& record, std::string_view text) {
        // The text is converted before the slot is touched, so a text the codec rejects throws and
        // leaves the old value in place.
        P::assign(Access::slot(record), ValueCodec<Value>::fromText(text));
    }

    // Nested records.
    static const TRemotable* object(const TRemotable& record) {
        // Null when the pointer is empty. A plain std::unique_ptr still counts as present then, so
        // the result needs its own test.
        return P::get(Access::slot(record)).get();
    }
    static TRemotable& assignNewObject(TRemotable& record) {
        auto created = std::make_unique<typename Value::element_type>();
        // Taken before the move: ownership passes to the slot, but the record stays at its place
        // on the heap, so the caller can fill it through this reference.
        auto& result = *created;
        P::assign(Access::slot(record), std::move(created));
        return result;
    }

    // Lists.
    static std::size_t itemCount(const TRemotable& record) { return Access::slot(record).size(); }
    static const TRemotable& item(const TRemotable& record, std::size_t index) {
        return Access::slot(record)[index];
    }
    static TRemotable& appendNewItem(TRemotable& record) { return Access::slot(record).add(); }

    // Sets only the functions of the field's own kind; the others keep FieldInfo's defaults, so
    // read kind before calling one. Only the branch taken is instantiated, which is why a list
    // needs no codec. An Optional<bool>, for example, becomes a value with optional true and
    // nullable false.
    static constexpr FieldInfo info(std::string_view xmlName, FieldForm form, XmlNamespace ns) {
        FieldInfo field{};
        field.xmlName = xmlName;
        field.form = form;
        field.ns = ns;
        field.isPresent = &isPresent;
        if constexpr (IsList<Slot>::value) {
            field.kind = FieldKind::list;
            field.optional = true;
            field.itemCount = &itemCount;
            field.item = &item;
            field.appendNewItem = &appendNewItem;
        } else if constexpr (IsRecordPointer<Value>::value) {
            field.kind = FieldKind::object;
            field.optional = P::kOptional;
            field.object = &object;
            field.assignNewObject = &assignNewObject;
        } else {
            field.kind = FieldKind::value;
            field.optional = P::kOptional;
            field.isNull = &isNull;
            field.toText = &toText;
            field.assignText = &assignText;
            field.nullable = ValueCodec<Value>::kNullable;
        }
        return field;
    }
};

/// A field written as an unqualified attribute (simple values only).
template <auto Member>
constexpr FieldInfo attribute(std::string_view xmlName) {
    // A function parameter is not a constant expression, so a result built from xmlName could not
    // go into the static_assert. The kind depends on the member's type alone, so a probe with an
    // empty name gives the same answer.
    constexpr FieldInfo kProbe =
        FieldOps<Member>::info({}, FieldForm::attribute, XmlNamespace::none);
    static_assert(kProbe.kind == FieldKind::value, "only simple values are attributes");
    return FieldOps<Member>::info(xmlName, FieldForm::attribute, XmlNamespace::none);
}

/// A field written as a child element in namespace `ns`.
template <auto Member>
constexpr FieldInfo element(std::string_view xmlName, XmlNamespace ns) {
    return FieldOps<Member>::info(xmlName, FieldForm::element, ns);
}

/// The registration of record class R with its field table.
template <class R>
constexpr RecordInfo record(std::string_view typeName, XmlNamespace ns,
                            std::span<const FieldInfo> fields) {
    // The table is only viewed through the span, so it has to outlive the RecordInfo. The factory
    // hands out the new R as a TRemotable, so a record can be created from its registration alone;
    // R needs a default constructor.
    return RecordInfo{typeName, ns, fields, []() -> std::unique_ptr<TRemotable> {
                          return std::make_unique<R>();
                      }};
}

} // namespace assignment::fields
