/*
 * Passes message-box requests to whichever service is set, so that the same request can end in a
 * window, on stderr or in a recorded list. ErrorBox and OutOfMemoryBox fill in a request and send
 * it through Messages. The two services here answer without a user, falling back on DefaultAnswer,
 * while CancelAnswer serves a box that was closed without a choice.
 */
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "resources/StringTable.h"

namespace platform {
namespace {

// Built on first use, so that a box can be shown whatever order the program's statics are set up
// in.
StderrMessageBoxService& StderrService() {
    static StderrMessageBoxService service;
    return service;
}

MessageBoxService* g_service = nullptr;

}  // namespace

MessageBoxService& Messages() {
    return g_service ? *g_service : StderrService();
}

// Only the pointer is kept: the service must outlive its use here, and nullptr brings the stderr
// service back.
void SetMessageBoxService(MessageBoxService* service) {
    g_service = service;
}

// Each array lists the answers in button order, and defaultButton counts from 0. For YesNo, 1
// gives No, while 2 or -1 is out of range and gives Yes.
Answer DefaultAnswer(const MessageBoxRequest& request) {
    static constexpr Answer kOk[] = {Answer::Ok};
    static constexpr Answer kOkCancel[] = {Answer::Ok, Answer::Cancel};
    static constexpr Answer kYesNo[] = {Answer::Yes, Answer::No};
    static constexpr Answer kYesNoCancel[] = {Answer::Yes, Answer::No, Answer::Cancel};
    static constexpr Answer kRetryCancel[] = {Answer::Retry, Answer::Cancel};
    static constexpr Answer kAbortRetryIgnore[] = {Answer::Abort, Answer::Retry, Answer::Ignore};
    const Answer* buttons = kOk;
    int count = 1;
    switch (request.buttons) {
        case Buttons::Ok:
            break;
        case Buttons::OkCancel:
            buttons = kOkCancel, count = 2;
            break;
        case Buttons::YesNo:
            buttons = kYesNo, count = 2;
            break;
        case Buttons::YesNoCancel:
            buttons = kYesNoCancel, count = 3;
            break;
        case Buttons::RetryCancel:
            buttons = kRetryCancel, count = 2;
            break;
        case Buttons::AbortRetryIgnore:
            buttons = kAbortRetryIgnore, count = 3;
            break;
    }
    // A default button the box does not have falls back to the first, as a
    // message box does.
    const int index =
        request.defaultButton >= 0 && request.defaultButton < count ? request.defaultButton : 0;
    return buttons[index];
}

// Boxes without a Cancel button need an answer of their own: No for YesNo, Abort for
// AbortRetryIgnore, and for Ok its single one.
Answer CancelAnswer(const MessageBoxRequest& request) {
    switch (request.buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        case Buttons::OkCancel:
        case Buttons::YesNoCancel:
        case Buttons::RetryCancel:
            break;
    }
    return Answer::Cancel;
}

const char* AnswerName(Answer answer) {
    switch (answer) {
        case Answer::Ok:
            return "OK";
        case Answer::Cancel:
            return "Cancel";
        case Answer::Abort:
            return "Abort";
        case Answer::Retry:
            return "Retry";
        case Answer::Ignore:
            return "Ignore";
        case Answer::Yes:
            return "Yes";
        case Answer::No:
            return "No";
    }
    return "";
}

Answer StderrMessageBoxService::show(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return DefaultAnswer(request);
}

Answer RecordingMessageBoxService::show(const MessageBoxRequest& request) {
    shown_.push_back(request);
    // Prepared answers are used up in order, with no check that the box has such a button; once
    // they run out, the default answer is given.
    if (answers_.empty())
        return DefaultAnswer(request);
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

void ErrorBox(const char* caption, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 255 bytes plus the NUL.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBoxRequest request;
    request.owner = Owner::None;
    request.caption = caption;
    request.text = text;
    request.icon = Icon::None;
    request.buttons = Buttons::Ok;
    Messages().show(request);
}

void OutOfMemoryBox() {
    MessageBoxRequest request;
    request.owner = Owner::SystemModal;
    request.caption = resources::Text(resources::kProgramName);
    request.text = resources::Text(resources::kNoMemoryText);
    request.icon = Icon::Stop;
    request.buttons = Buttons::Ok;
    Messages().show(request);
}

int LoadText(resources::StringId id, char* buffer, int size) {
    if (size <= 0)
        return 0;
    const char* text = resources::Text(id);
    // One byte is kept for the NUL: a text of 10 bytes with size 8 copies 7 bytes and returns 7,
    // not the full length.
    const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

std::string LoadText(resources::StringId id) {
    return resources::Text(id);
}

}  // namespace platform
