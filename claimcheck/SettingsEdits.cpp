/*
 * Compares the shown texts with the settled ones through a table of member pointers that pairs
 * each text with its flag. Loads and saves settle the chosen texts; a field that differs from its
 * settled text is edited.
 */
#include "claimcheck/SettingsEdits.h"

#include <array>
#include <string>

namespace claimcheck {

namespace {

struct FieldMembers {
    std::string SettingsFields::*text;
    bool SettingsFieldSet::*chosen;
};

constexpr std::array<FieldMembers, 4> kFields{{
    {&SettingsFields::Username, &SettingsFieldSet::Username},
    {&SettingsFields::Password, &SettingsFieldSet::Password},
    {&SettingsFields::url, &SettingsFieldSet::url},
    {&SettingsFields::CheckMinutes, &SettingsFieldSet::CheckMinutes},
}};

} // namespace

void SettingsEdits::loaded(const SettingsFields& shown, const SettingsFieldSet& chosen) {
    for (const FieldMembers& field : kFields) {
        if (chosen.*field.chosen) {
            settled_.*field.text = shown.*field.text;
        }
    }
}

void SettingsEdits::saved(const SettingsFields& shown, const SettingsFieldSet& chosen) {
    loaded(shown, chosen);
    // A successful save ends the refusal, while a load leaves it standing.
    refused_.reset();
}

SettingsFieldSet SettingsEdits::edited(const SettingsFields& shown) const {
    SettingsFieldSet edited;
    for (const FieldMembers& field : kFields) {
        edited.*field.chosen = shown.*field.text != settled_.*field.text;
    }
    return edited;
}

SettingsFieldSet SettingsEdits::worthSaving(const SettingsFields& shown) const {
    // All four texts must match the refused ones, so changing any field allows another try.
    if (refused_ == shown) {
        return {};
    }
    return edited(shown);
}

} // namespace claimcheck
