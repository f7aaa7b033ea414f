/*
 * Exercises message boxes without a screen. A scoped recorder takes the place of the service that
 * Messages() returns, keeps the requests shown to it and answers them from a queue. Tests show a
 * request directly or go through ErrorBox and OutOfMemoryBox, then read the recorded request back
 * field by field. DefaultAnswer and CancelAnswer are checked as functions of a request alone, with
 * no recorder. The recorder must be in place before the call under test, or the box would go to
 * the ordinary service.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/StringIds.h"

namespace platform {
namespace {

void ExpectOutOfMemoryBox(const MessageBoxRequest& box) {
    EXPECT_EQ(box.owner, Owner::SystemModal);
    EXPECT_EQ(box.icon, Icon::Stop);
    EXPECT_EQ(box.buttons, Buttons::Ok);
    EXPECT_EQ(box.caption, "Tabrix");
    EXPECT_EQ(box.text, "Not enough memory to perform requested action.");
}

TEST(MessageBox, RecordingServiceAnswersAsScriptedThenWithTheDefaultButton) {
    ScopedRecordingMessages messages;
    MessageBoxRequest request;
    request.caption = "Install";
    request.text = "Retry?";
    request.buttons = Buttons::AbortRetryIgnore;
    request.defaultButton = 1;
    // Two answers serve three calls. The third finds the queue empty and falls back on the default
    // button: index 1 of Abort, Retry, Ignore is Retry.
    messages->queueAnswer(Answer::Ignore);
    messages->queueAnswer(Answer::Abort);
    EXPECT_EQ(Messages().show(request), Answer::Ignore);
    EXPECT_EQ(Messages().show(request), Answer::Abort);
    EXPECT_EQ(Messages().show(request), Answer::Retry);
    // ASSERT stops the test here on a wrong count, before index 2 is read.
    ASSERT_EQ(messages->shown().size(), 3u);
    EXPECT_EQ(messages->shown()[2].text, "Retry?");
    EXPECT_EQ(messages->shown()[2].buttons, Buttons::AbortRetryIgnore);
}

TEST(MessageBox, DefaultAnswerIsTheDefaultButtonOrElseTheFirst) {
    struct Case {
        Buttons buttons;
        int defaultButton;
        Answer expected;
    };
    // Buttons count from 0, and an index past the last one falls back to the first: Ok with 2
    // gives Ok, YesNoCancel with 3 gives Yes.
    const Case cases[] = {
        {Buttons::Ok, 0, Answer::Ok},
        {Buttons::Ok, 2, Answer::Ok},
        {Buttons::OkCancel, 1, Answer::Cancel},
        {Buttons::YesNo, 0, Answer::Yes},
        {Buttons::YesNo, 1, Answer::No},
        {Buttons::YesNoCancel, 2, Answer::Cancel},
        {Buttons::YesNoCancel, 3, Answer::Yes},
        {Buttons::RetryCancel, 0, Answer::Retry},
        {Buttons::AbortRetryIgnore, 2, Answer::Ignore},
    };
    for (const Case& c : cases) {
        MessageBoxRequest request;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        EXPECT_EQ(DefaultAnswer(request), c.expected)
            << static_cast<int>(c.buttons) << " " << c.defaultButton;
    }
}

// A box cancelled (Esc, or the program ending) answers Cancel where it has
// one, else No: never the default button, so never a Yes nobody gave.
TEST(MessageBox, CancelAnswerIsCancelOrNoWhateverTheDefault) {
    struct Case {
        Buttons buttons;
        Answer expected;
    };
    // Two sets have neither Cancel nor No: Ok answers Ok, and AbortRetryIgnore answers Abort.
    const Case cases[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No},
        {Buttons::YesNoCancel, Answer::Cancel},
        {Buttons::RetryCancel, Answer::Cancel},
        {Buttons::AbortRetryIgnore, Answer::Abort},
    };
    for (const Case& c : cases) {
        // Index 3 is past the end of every set, so a default that names no button is tried as
        // well.
        for (const int defaultButton : {0, 1, 2, 3}) {
            MessageBoxRequest request;
            request.buttons = c.buttons;
            request.defaultButton = defaultButton;
            EXPECT_EQ(CancelAnswer(request), c.expected)
                << static_cast<int>(c.buttons) << " " << defaultButton;
        }
    }
}

TEST(MessageBox, ServiceIsRestoredWhenTheRecorderGoes) {
    // Declared outside the block so that the recorder's address can still be compared once the
    // recorder is gone. It is not dereferenced.
    MessageBoxService* during = nullptr;
    {
        ScopedRecordingMessages messages;
        during = &Messages();
        EXPECT_EQ(during, &messages.service());
    }
    EXPECT_NE(&Messages(), during);
    // The cast gives null for any other type, so this pins down which service is back in place.
    EXPECT_NE(dynamic_cast<StderrMessageBoxService*>(&Messages()), nullptr);
}

TEST(ErrorBox, FormatsIntoAnOkBoxWithoutIconOrOwner) {
    ScopedRecordingMessages messages;
    ErrorBox("AddArticleRecord", "Error %d. File Number %d.", 2, 14);
    ASSERT_EQ(messages->shown().size(), 1u);
    const MessageBoxRequest& box = messages->shown()[0];
    EXPECT_EQ(box.caption, "AddArticleRecord");
    EXPECT_EQ(box.text, "Error 2. File Number 14.");
    EXPECT_EQ(box.owner, Owner::None);
    EXPECT_EQ(box.icon, Icon::None);
    EXPECT_EQ(box.buttons, Buttons::Ok);
}

TEST(ErrorBox, TextIsCutAt255Characters) {
    ScopedRecordingMessages messages;
    const std::string long_name(400, 'n');
    // The opening quote uses one of the 255 characters, so 254 of the 400 letters fit and the
    // closing quote is cut off.
    ErrorBox("ListAdd", "'%s'", long_name.c_str());
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "'" + std::string(254, 'n'));
}

TEST(OutOfMemoryBox, IsSystemModalWithTheStopIcon) {
    ScopedRecordingMessages messages;
    OutOfMemoryBox();
    ASSERT_EQ(messages->shown().size(), 1u);
    ExpectOutOfMemoryBox(messages->shown()[0]);
}

TEST(LoadText, CopiesAtMostSizeMinusOneCharacters) {
    ScopedRecordingMessages messages;
    char buffer[32];
    // The count leaves out the terminating null: size 4 holds "Tab" and returns 3, and size 1 has
    // room for the null alone and returns 0.
    EXPECT_EQ(LoadText(resources::kProgramName, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Tabrix");
    EXPECT_EQ(LoadText(resources::kProgramName, buffer, 4), 3);
    EXPECT_STREQ(buffer, "Tab");
    EXPECT_EQ(LoadText(resources::kProgramName, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadText(resources::kIniFileName), "TABRIX.INI");
    EXPECT_TRUE(messages->shown().empty());
}

}  // namespace
}  // namespace platform
