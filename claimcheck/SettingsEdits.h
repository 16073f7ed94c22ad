// Which of the window's four settings the user has changed since they were last loaded or
// saved, so that a reload of the settings file takes what someone else wrote there without
// throwing away what the user typed, and a check can keep what it sends.
//
// A field counts as edited while its text differs from the text it held right after the last
// load or save that set it. Comparing texts rather than watching key strokes keeps the rule
// true however the text came in (typed, pasted, undone), and an edit undone by hand is no edit
// any more.
#pragma once

#include "claimcheck/Settings.h"

#include <optional>

namespace claimcheck {

class SettingsEdits {
public:
    /// The fields `chosen` of `shown` were loaded: their texts are the file's.
    void loaded(const SettingsFields& shown,
                const SettingsFieldSet& chosen = SettingsFieldSet::all());
    /// The fields `chosen` of `shown` were saved: their texts are the file's.
    void saved(const SettingsFields& shown,
               const SettingsFieldSet& chosen = SettingsFieldSet::all());

    /// The fields whose text in `shown` differs from that of their last load or save.
    SettingsFieldSet edited(const SettingsFields& shown) const;

    /// The edited fields, unless the last save of these very texts failed (refused): trying
    /// again at every check would only repeat the failure.
    SettingsFieldSet worthSaving(const SettingsFields& shown) const;

    /// A save of `shown` failed; its fields stay edited.
    void refused(const SettingsFields& shown) { refused_ = shown; }

private:
    SettingsFields settled_; // the texts of the last load or save, field by field
    std::optional<SettingsFields> refused_;
};

} // namespace claimcheck
