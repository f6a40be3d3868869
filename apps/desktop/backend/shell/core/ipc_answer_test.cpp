/*
 * Pins the wire form of each kind of command answer and the form names the page reads; byte
 * buffers are checked both as JSON number arrays and as a framed head followed by raw bytes.
 */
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
  // The message, non-ASCII text included, comes through unchanged beside the code.
  EXPECT_EQ(error.text, R"({"code":"no_such_page","message":"страница 5 не существует"})");

  const IpcAnswer rejection = to_ipc_answer(backend::Rejection{"invalid args `docId`"});
  EXPECT_EQ(rejection.form, AnswerForm::Rejection);
  EXPECT_EQ(rejection.text, "invalid args `docId`");

  // An unknown command is a rejection, with the same 400 status as an argument error.
  const IpcAnswer unknown = to_ipc_answer(backend::NotACommand{"no_such_command"});
  EXPECT_EQ(unknown.form, AnswerForm::Rejection);
  EXPECT_EQ(unknown.text, "Command no_such_command not found");
}

// Byte buffers of a JSON answer go as raw bytes after a head that names
// them, to a requester that reads them so; as arrays of numbers to any other.
TEST(IpcAnswer, ByteBuffersTravelRawOnlyWhenAskedFor) {
  const auto answer = [] {
    json::JsonWriter out;
    out.begin_object().field("name", std::string_view("f")).key("bytes");
    // An empty buffer still gets a slot: "[]" in plain JSON, a reference of length zero in the
    // framed head.
    out.byte_slot({1, 2, 255}).key("more").byte_slot({}).end_object();
    return backend::json_answer(out);
  };
  const IpcAnswer plain = to_ipc_answer(answer());
  EXPECT_EQ(plain.form, AnswerForm::Json);
  EXPECT_EQ(plain.text, R"({"name":"f","bytes":[1,2,255],"more":[]})");

  const IpcAnswer framed = to_ipc_answer(answer(), true);
  ASSERT_EQ(framed.form, AnswerForm::Bytes);
  // Each reference gives an offset and a length in the region after the head: the three bytes sit
  // at [0,3], and the empty buffer at [3,0] starts where they end.
  const std::string head = R"({"name":"f","bytes":{"$bytes":[0,3]},"more":{"$bytes":[3,0]}})";
  EXPECT_EQ(framed.head_size, head.size());
  // The body is head then region: head.size() plus the 3 buffer bytes, so the last byte, 255, sits
  // at head.size() + 2.
  ASSERT_EQ(framed.raw.size, head.size() + 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(framed.raw.data.get()), head.size()), head);
  EXPECT_EQ(framed.raw.data[head.size() + 2], 255);

  // An answer without byte buffers stays JSON either way.
  EXPECT_EQ(to_ipc_answer(backend::JsonAnswer{"null"}, true).form, AnswerForm::Json);
}

TEST(IpcAnswer, FormNamesAreWhatThePageReads) {
  EXPECT_EQ(answer_form_name(AnswerForm::Json), "json");
  EXPECT_EQ(answer_form_name(AnswerForm::Raw), "raw");
  EXPECT_EQ(answer_form_name(AnswerForm::Bytes), "bytes");
  EXPECT_EQ(answer_form_name(AnswerForm::Handoff), "handoff");
  EXPECT_EQ(answer_form_name(AnswerForm::Error), "error");
  EXPECT_EQ(answer_form_name(AnswerForm::Rejection), "rejection");
}

}  // namespace
}  // namespace tavorin::shell
