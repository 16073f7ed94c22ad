// The message-box service of the desktop programs: every box is a modal QMessageBox.
#pragma once

#include "platform/core/MessageBox.h"

namespace platform {

class QtMessageBoxService final : public MessageBoxService {
public:
    /// Shows the box modally (the application's other windows and timers go on) and returns
    /// the button pressed; closing the box counts as its escape button.
    MessageResult show(const MessageBoxRequest& request) override;
};

} // namespace platform
