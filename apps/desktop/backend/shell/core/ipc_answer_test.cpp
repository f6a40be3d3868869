#include "core/ipc_answer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tavorin::shell {
namespace {

TEST(IpcAnswer, EachAnswerOfACommandHasItsForm) {
  const IpcAnswer json = to_ipc_answer(backend::JsonAnswer{"[1,2]"});
  EXPECT_EQ(json.form, AnswerForm::Json);
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.text, "[1,2]");

  backend::RawAnswer raw{std::make_unique<std::uint8_t[]>(3), 3};
  std::memcpy(raw.data.get(), "abc", 3);
  const IpcAnswer bytes = to_ipc_answer(std::move(raw));
  EXPECT_EQ(bytes.form, AnswerForm::Raw);
  EXPECT_EQ(bytes.raw.size, 3u);
  EXPECT_EQ(std::memcmp(bytes.raw.data.get(), "abc", 3), 0);

  const IpcAnswer error =
      to_ipc_answer(backend::ErrorAnswer{pdf::CommandError{"страница 5 не существует", 4}});
  EXPECT_EQ(error.form, AnswerForm::Error);
  EXPECT_EQ(error.text, R"({"code":"no_such_page","message":"страница 5 не существует"})");

  const IpcAnswer rejection = to_ipc_answer(backend::Rejection{"invalid args `docId`"});
  EXPECT_EQ(rejection.form, AnswerForm::Rejection);
  EXPECT_EQ(rejection.text, "invalid args `docId`");

  const IpcAnswer unknown = to_ipc_answer(backend::NotACommand{"no_such_command"});
  EXPECT_EQ(unknown.form, AnswerForm::Rejection);
  EXPECT_EQ(unknown.text, "Command no_such_command not found");
}

TEST(IpcAnswer, FormNamesAreWhatThePageReads) {
  EXPECT_EQ(answer_form_name(AnswerForm::Json), "json");
  EXPECT_EQ(answer_form_name(AnswerForm::Raw), "raw");
  EXPECT_EQ(answer_form_name(AnswerForm::Handoff), "handoff");
  EXPECT_EQ(answer_form_name(AnswerForm::Error), "error");
  EXPECT_EQ(answer_form_name(AnswerForm::Rejection), "rejection");
}

}  // namespace
}  // namespace tavorin::shell
