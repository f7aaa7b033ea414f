// The message-box service. The program uses the Qt implementation; tests use
// RecordingMessageBoxService, which records every box and answers with
// scripted buttons.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "resources/StringIds.h"

namespace platform {

enum class Icon { None, Stop, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Who owns the box. The windows module maps these onto real widgets.
enum class Owner { None, MdiClient, Frame, ActiveWindow, SystemModal };

struct MessageBoxRequest {
    Owner owner = Owner::None;
    std::string caption;  // code page 1252 (UTF-8 in the installer)
    std::string text;     // code page 1252 (UTF-8 in the installer)
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 0;  // 0 = first button, 1 = second, 2 = third
};

class MessageBoxService {
  public:
    virtual ~MessageBoxService() = default;
    virtual Answer show(const MessageBoxRequest& request) = 0;
};

// The service in force. Never null: until one is installed, a service that
// writes the box to standard error and answers with its default button.
MessageBoxService& Messages();
// Installs a service (not owned); nullptr restores the standard-error one.
void SetMessageBoxService(MessageBoxService* service);

// Writes "caption: text" to standard error and answers with the default button.
class StderrMessageBoxService : public MessageBoxService {
  public:
    Answer show(const MessageBoxRequest& request) override;
};

// For tests: records every request; answers with the queued answers in order,
// then with the default button.
class RecordingMessageBoxService : public MessageBoxService {
  public:
    Answer show(const MessageBoxRequest& request) override;
    void queueAnswer(Answer a) { answers_.push_back(a); }
    const std::vector<MessageBoxRequest>& shown() const { return shown_; }
    void clear() {
        shown_.clear();
        answers_.clear();
    }

  private:
    std::vector<MessageBoxRequest> shown_;
    std::deque<Answer> answers_;
};

// Installs a RecordingMessageBoxService for the lifetime of the object.
class ScopedRecordingMessages {
  public:
    ScopedRecordingMessages() { SetMessageBoxService(&service_); }
    ~ScopedRecordingMessages() { SetMessageBoxService(nullptr); }
    RecordingMessageBoxService* operator->() { return &service_; }
    RecordingMessageBoxService& service() { return service_; }

  private:
    RecordingMessageBoxService service_;
};

// The answer a box gives when the user just presses Enter.
Answer DefaultAnswer(const MessageBoxRequest& request);
// The answer of a box that is cancelled (Esc, or the program ending): Cancel
// where it has one, else No, else Abort, else OK.
Answer CancelAnswer(const MessageBoxRequest& request);
// The answer's button as named in texts: "OK", "Cancel", "Yes" ...
const char* AnswerName(Answer answer);

// Formats like printf into at most 255 characters and shows it with OK, no
// icon, no owner, under the caption.
void ErrorBox(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

// System-modal, stop icon, text NoMemoryText (string table), caption
// ProgramName (string table).
void OutOfMemoryBox();

// Copies the text `id` into buffer (at most size - 1 characters and a NUL)
// and returns the number of characters copied.
int LoadText(resources::StringId id, char* buffer, int size);
// The text `id`. Every StringId has a text (strings.inc), so this cannot fail.
std::string LoadText(resources::StringId id);

}  // namespace platform
