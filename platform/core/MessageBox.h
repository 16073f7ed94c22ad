// Modal message boxes as a service.
//
// Every failure a user must see goes through the current service: the desktop programs install
// one that shows a QMessageBox, the command-line tools one that prints to stderr, and tests one
// that records, so that each "shows X in an error box" can be asserted.
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace platform {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class MessageButtons { Ok, Cancel, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageKind kind = MessageKind::Information;
    MessageButtons buttons = MessageButtons::Ok;

    friend bool operator==(const MessageBoxRequest&, const MessageBoxRequest&) = default;
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual MessageResult show(const MessageBoxRequest& request) = 0;
};

/// The service in use; a StderrMessageBoxService until another is installed.
MessageBoxService& messageBoxes();

/// Installs a service for the lifetime of this object and restores the previous one after.
class ScopedMessageBoxService {
public:
    explicit ScopedMessageBoxService(MessageBoxService& service);
    ~ScopedMessageBoxService();
    ScopedMessageBoxService(const ScopedMessageBoxService&) = delete;
    ScopedMessageBoxService& operator=(const ScopedMessageBoxService&) = delete;

private:
    MessageBoxService* previous_;
};

/// Prints the text of each box to stderr and answers as if its first button was pressed.
class StderrMessageBoxService final : public MessageBoxService {
public:
    MessageResult show(const MessageBoxRequest& request) override;
};

/// Keeps every request and answers each with `answer` (or the first button when unset).
class RecordingMessageBoxService final : public MessageBoxService {
public:
    MessageResult show(const MessageBoxRequest& request) override;

    std::vector<MessageBoxRequest> shown;
    bool hasAnswer = false;
    MessageResult answer = MessageResult::Ok;

    void answerWith(MessageResult result) {
        hasAnswer = true;
        answer = result;
    }
};

/// The button a box answers with when it is simply confirmed.
MessageResult firstButton(MessageButtons buttons);

/// The application title, the caption of message boxes and of the standard error box.
const std::string& applicationTitle();
void setApplicationTitle(std::string title);

/// Shows a box with the application title as caption.
MessageResult showMessage(const std::string& text, MessageKind kind, MessageButtons buttons);

/// The standard error box's text: the message with "." appended when its last character sorts
/// after "." in character order.
std::string applicationErrorText(const std::string& message);

/// Shows an exception no handler caught in the standard error box (error icon, one OK button,
/// the application title as caption). A silent abort shows nothing.
void showApplicationError(const std::exception& error);

} // namespace platform
