/*
 * Drives the command entry through TestBackend and invoke_handler. It checks that argument faults,
 * unknown names, bad JSON, bad byte references and unmanaged state all end as rejections before a
 * command body runs. It checks that documents open and close with rising ids and that errors come
 * back as {"code","message"}. It also checks that the registered commands and the known name list
 * match exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/command_table.h"
#include "testing/invoke.h"

namespace tavorin::backend {
namespace {

using testing::TestBackend;

// The fixture folder comes from the TAVORIN_FIXTURES_DIR macro, so the test reads real files.
const std::string kMinimal = std::string(TAVORIN_FIXTURES_DIR) + "/pdf/minimal-document.pdf";

TEST(InvokeHandler, ArgumentFaultsAreRejectedBeforeTheBodyRuns) {
  struct Case {
    std::string command;
    std::string args;
    std::string answer;
  };
  // 4294967296 is 2^32, one past the largest u32, and 1.0 is refused because it is a float, not an
  // integer. "[1]" is no object, so docId counts as missing. Lookup is exact, so "Open_document"
  // and the empty name are unknown.
  const Case cases[] = {
      {"close_document", R"({"docId": "1"})",
       "rejected: invalid args `docId` for command `close_document`: invalid type: string \"1\", expected "
       "u32"},
      {"close_document", R"({"docId": 4294967296})",
       "rejected: invalid args `docId` for command `close_document`: invalid value: integer `4294967296`, "
       "expected u32"},
      {"close_document", R"({"docId": -1})",
       "rejected: invalid args `docId` for command `close_document`: invalid value: integer `-1`, expected "
       "u32"},
      {"close_document", R"({"docId": 1.0})",
       "rejected: invalid args `docId` for command `close_document`: invalid type: floating point `1.0`, "
       "expected u32"},
      {"close_document", R"({"docId": null})",
       "rejected: invalid args `docId` for command `close_document`: invalid type: null, expected u32"},
      {"close_document", "{}",
       "rejected: invalid args `docId` for command `close_document`: command close_document missing required "
       "key docId"},
      {"close_document", "[1]",
       "rejected: invalid args `docId` for command `close_document`: command close_document missing required "
       "key docId"},
      {"open_document", R"({"path": 7})",
       "rejected: invalid args `path` for command `open_document`: invalid type: integer `7`, expected a "
       "string"},
      {"open_document", R"({"path": "x", "password": 5})",
       "rejected: invalid args `password` for command `open_document`: invalid type: integer `5`, expected a "
       "string"},
      {"Open_document", "{}", "rejected: Command Open_document not found"},
      {"open_documents", "{}", "rejected: Command open_documents not found"},
      {"", "{}", "rejected: Command  not found"},
  };
  for (const auto& c : cases) {
    TestBackend backend;
    EXPECT_EQ(backend.run(c.command, c.args), c.answer) << c.command << " " << c.args;
    // A fresh backend per case, with last_id still 0, shows that no document was registered, so no
    // body got as far as opening one.
    EXPECT_EQ(backend.state.registry.lock()->last_id(), 0u);
  }
}

// A byte reference outside the bytes sent, or malformed, refuses the call
// before its body runs (the slices themselves: WriteTempPdf).
TEST(InvokeHandler, ByteReferencesOutsideTheBytesSentAreRefused) {
  TestBackend backend;
  // All three bad references below are judged against these 6 bytes.
  const std::uint8_t region[] = {1, 2, 3, 4, 5, 6};
  const auto run = [&](std::string_view args) {
    Answer answer = invoke_handler("add_signature", Payload::text_with_bytes(args, region), backend.context);
    auto* rejected = std::get_if<Rejection>(&answer);
    return rejected ? rejected->text : std::string("not rejected");
  };
  // Offset 3 plus length 4 reaches byte 7, past the 6 bytes sent.
  EXPECT_EQ(run(R"({"width":1,"height":1,"rgba":{"$bytes":[3,4]}})"),
            "invalid bytes for command `add_signature`: 4 bytes from byte 3 lie beyond the 6 bytes sent");
  EXPECT_EQ(run(R"({"width":1,"height":1,"rgba":{"$bytes":[1]}})"),
            "invalid bytes for command `add_signature`: a reference is [offset, length] in whole numbers");
  // 18446744073709551615 is 2^64 - 1; the offset check refuses it before any subtraction could
  // wrap.
  EXPECT_EQ(
      run(R"({"width":1,"height":1,"rgba":{"$bytes":[18446744073709551615,2]}})"),
      "invalid bytes for command `add_signature`: 2 bytes from byte 18446744073709551615 lie beyond the 6 "
      "bytes sent");
  // Without bytes sent, a reference is an object like any other.
  EXPECT_EQ(
      backend.run("add_signature", R"({"width":1,"height":1,"rgba":{"$bytes":[1,4]}})"),
      "rejected: invalid args `rgba` for command `add_signature`: invalid type: map, expected a sequence");
}

TEST(InvokeHandler, BadBodiesAreRejectionsNeverCrashes) {
  TestBackend backend;
  // The cases are an unclosed object, text that is not JSON, half a million opening brackets and a
  // valid object followed by trailing text; each must come back as an invalid-JSON rejection.
  for (const std::string& body : {std::string("{"), std::string("nonsense"), std::string(500000, '['),
                                  std::string("{\"docId\": 1} trailing")}) {
    EXPECT_TRUE(backend.run("close_document", body).starts_with("rejected: invalid JSON for command"))
        << body.substr(0, 20);
  }
  // A raw byte body names the first key the command reads.
  Answer answer = invoke_handler("close_document", Payload::raw_bytes(), backend.context);
  ASSERT_TRUE(std::holds_alternative<Rejection>(answer));
  EXPECT_EQ(
      std::get<Rejection>(answer).text,
      "invalid args `docId` for command `close_document`: command close_document expected a value for key "
      "docId but the IPC call used a bytes payload");
}

TEST(InvokeHandler, UnmanagedStateIsRejected) {
  // Every member of the context is null, so the command's need for `state` is refused.
  CommandContext empty;
  Answer answer = invoke_handler("close_document", Payload::text(R"({"docId": 1})"), empty);
  ASSERT_TRUE(std::holds_alternative<Rejection>(answer));
  EXPECT_EQ(std::get<Rejection>(answer).text,
            "state not managed for field `state` on command `close_document`");
}

TEST(InvokeHandler, OpenAndCloseDocuments) {
  TestBackend backend;
  const std::string open_args = "{\"path\": \"" + kMinimal + "\", \"password\": null, \"unused\": [1, 2]}";
  // Ids start at 1. The "unused" key is ignored and a null password is accepted.
  EXPECT_EQ(backend.run("open_document", open_args),
            "ok: {\"docId\":1,\"info\":{\"label\":\"minimal-document.pdf\",\"byteLen\":16978,\"pageCount\":1,"
            "\"pages\":[{\"index\":0,\"widthPt\":595.276,\"heightPt\":841.89,\"rotationDeg\":null}],"
            "\"hasForm\":false}}");
  EXPECT_TRUE(backend.run("open_document", open_args).starts_with("ok: {\"docId\":2,"));
  EXPECT_EQ(backend.run("close_document", R"({"docId": 1})"), "ok: true");
  // Closing an id that is already closed, or one never given out, answers false rather than
  // failing.
  EXPECT_EQ(backend.run("close_document", R"({"docId": 1})"), "ok: false");
  EXPECT_EQ(backend.run("close_document", R"({"docId": 99})"), "ok: false");
  // Id 1 is not reused after it was closed; the next open gets 3.
  EXPECT_TRUE(backend.run("open_document", open_args).starts_with("ok: {\"docId\":3,"));

  EXPECT_EQ(backend.run("open_document", R"({"path": "/no/such/file.pdf"})"),
            "error: {\"code\":\"io\",\"message\":\"не удалось открыть файл: нет такого файла или папки\"}");
  const std::string password = std::string(TAVORIN_FIXTURES_DIR) + "/pdf/libreoffice-writer-password.pdf";
  EXPECT_EQ(backend.run("open_document", "{\"path\": \"" + password + "\"}"),
            "error: {\"code\":\"password_required\",\"message\":\"документ защищён паролем\"}");
  // Both failed opens above left no id used, so this open gets 4.
  EXPECT_TRUE(backend.run("open_document", "{\"path\": \"" + password + "\", \"password\": \"openpassword\"}")
                  .starts_with("ok: {\"docId\":4,"));
}

TEST(CommandTable, EveryRegisteredCommandIsAPageCommand) {
  const auto known = known_command_names();
  // names() is sorted, so a failure names the commands in a stable order.
  const auto registered = CommandTable::instance().names();
  EXPECT_FALSE(registered.empty());
  for (std::string_view name : registered) {
    EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
  }
  // The count must change together with the list in command_table.cpp.
  EXPECT_EQ(known.size(), 39u);
}

TEST(CommandTable, EveryPageCommandIsRegistered) {
  // Together with the previous test, this makes the registered commands and the known list the
  // same set.
  for (std::string_view name : known_command_names()) {
    EXPECT_NE(CommandTable::instance().find(name), nullptr) << name << " is not registered";
  }
}

}  // namespace
}  // namespace tavorin::backend
