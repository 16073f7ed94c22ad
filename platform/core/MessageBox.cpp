/*
 * Routes message boxes to whichever service is current and supplies the standard error box.
 * Showing a message fills a request with the application title and passes it to the installed
 * service, or to the stderr one when none is installed. The current service and the title are
 * process-wide state kept without a lock.
 */
#include "platform/core/MessageBox.h"

#include "platform/core/Errors.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

StderrMessageBoxService& defaultService() {
    static StderrMessageBoxService service;
    return service;
}

// Not owned; null means the default service. An installed service must outlive its scope object.
MessageBoxService* currentService = nullptr;

std::string& titleStorage() {
    static std::string title;
    return title;
}

} // namespace

MessageBoxService& messageBoxes() {
    return currentService != nullptr ? *currentService : defaultService();
}

ScopedMessageBoxService::ScopedMessageBoxService(MessageBoxService& service)
    : previous_(currentService) {
    // Scopes must end in reverse order of creation, or a stale pointer is restored.
    currentService = &service;
}

ScopedMessageBoxService::~ScopedMessageBoxService() {
    currentService = previous_;
}

MessageResult firstButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return MessageResult::Ok;
    case MessageButtons::Cancel:
        return MessageResult::Cancel;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageResult::Yes;
    }
    return MessageResult::Ok;
}

MessageResult StderrMessageBoxService::show(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s\n", request.text.c_str());
    std::fflush(stderr);
    return firstButton(request.buttons);
}

MessageResult RecordingMessageBoxService::show(const MessageBoxRequest& request) {
    shown.push_back(request);
    return hasAnswer ? answer : firstButton(request.buttons);
}

const std::string& applicationTitle() {
    return titleStorage();
}

void setApplicationTitle(std::string title) {
    titleStorage() = std::move(title);
}

MessageResult showMessage(const std::string& text, MessageKind kind, MessageButtons buttons) {
    return messageBoxes().show({text, applicationTitle(), kind, buttons});
}

std::string applicationErrorText(const std::string& message) {
    // The cast ranks bytes above 127 after "." even where char is signed. "Disk full" becomes
    // "Disk full.", while "Done!" stays, as "!" sorts before ".".
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

void showApplicationError(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error) != nullptr) {
        return;
    }
    showMessage(applicationErrorText(error.what()), MessageKind::Error, MessageButtons::Ok);
}

} // namespace platform
