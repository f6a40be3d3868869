#include "gtk/ipc_handler.h"

#include <libsoup/soup.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/answer_files.h"
#include "core/ipc_request.h"
#include "core/page_origin.h"
#include "gtk/ipc_reply.h"
#include "gtk/object_ref.h"
#include "gtk/page_window.h"
#include "gtk/raw_handoff.h"
#include "gtk/shell_app.h"
#include "gtk/shell_operations.h"
#include "protocol/invoke_handler.h"

namespace tavorin::shell {

namespace {

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  const auto stream = ObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  char buffer[64 * 1024];
  gssize count = 0;
  while ((count = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr)) > 0) {
    body.append(buffer, static_cast<std::size_t>(count));
  }
  return body;
}

std::optional<std::string_view> origin_of(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  if (!origin) return std::nullopt;
  return std::string_view(origin);
}

}  // namespace

void handle_ipc_request(ShellApp& shell, WebKitURISchemeRequest* request) {
  IpcReply reply(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  PageWindow* window = view ? shell.find_window(view) : nullptr;
  const char* view_uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!window || !ipc_request_allowed(origin_of(request), view_uri ? view_uri : "")) {
    reply.send(rejection_answer("запрос пришёл не со страницы приложения"));
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::strcmp(method, "OPTIONS") == 0) {
    reply.send_preflight();
    return;
  }
  if (!method || std::strcmp(method, "POST") != 0) {
    reply.send(rejection_answer("команды принимаются только запросом POST"));
    return;
  }
  const auto command = command_from_ipc_path(webkit_uri_scheme_request_get_path(request));
  if (!command) {
    reply.send(rejection_answer("в запросе нет имени команды"));
    return;
  }
  std::string body = read_body(request);
  if (command->starts_with("plugin:")) {
    run_shell_operation(shell, *window, *command, body, std::move(reply));
    return;
  }
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const auto options = ipc_request_options(uri ? uri : "");
  if (!options) {
    reply.send(rejection_answer("непонятный адрес запроса"));
    return;
  }
  // The byte region its references name: after the JSON text in the body,
  // or handed over beside the request.
  std::optional<MappedBytes> beside;
  if (options->beside_id) {
    beside = window->request_bytes().take(*options->beside_id);
    if (!beside) {
      reply.send(rejection_answer("байты запроса не дошли до приложения"));
      return;
    }
  } else if (options->head_size && *options->head_size > body.size()) {
    reply.send(rejection_answer("заголовок запроса длиннее самого запроса"));
    return;
  }

  // The command runs on the worker; the reply is finished here on the main
  // loop, where the view is looked up again in case its window has gone.
  // A large raw answer goes out in the memory file the command wrote it
  // into (`file`), or else in a sealed copy (`sealed`).
  struct Outcome {
    IpcAnswer answer;
    double command_ms = 0;
    std::optional<AnswerFile> file;
    std::expected<SealedAnswer, std::string> sealed = std::unexpected(std::string());
  };
  shell.worker().submit<Outcome>(
      [&shell, name = std::string(*command), body = std::move(body), options = *options,
       beside = std::make_shared<std::optional<MappedBytes>>(std::move(beside)),
       files = window->answer_files()] {
        Outcome outcome;
        AnswerFileLender lender(files, kHandoffMinimumBytes);
        backend::CommandContext context = shell.command_context();
        if (options.handoff) context.lender = &lender;
        const gint64 started = g_get_monotonic_time();
        backend::Payload payload = backend::Payload::text(body);
        if (*beside) {
          payload = backend::Payload::text_with_bytes(body, (*beside)->bytes());
        } else if (options.head_size) {
          const std::string_view all(body);
          const auto region = all.substr(*options.head_size);
          payload = backend::Payload::text_with_bytes(
              all.substr(0, *options.head_size),
              std::span(reinterpret_cast<const std::uint8_t*>(region.data()), region.size()));
        }
        outcome.answer =
            to_ipc_answer(backend::invoke_handler(name, payload, context), options.framed_answers);
        beside->reset();  // the region is let go on the worker, as soon as the command is done
        outcome.command_ms = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
        const bool bytes = outcome.answer.form == AnswerForm::Raw || outcome.answer.form == AnswerForm::Bytes;
        outcome.file = lender.take(outcome.answer.raw);
        if (outcome.file) {
          outcome.answer = IpcAnswer{outcome.answer.form, 200, {}, {}, outcome.answer.head_size};
        } else if (options.handoff && bytes && outcome.answer.raw.size >= kHandoffMinimumBytes) {
          outcome.sealed = seal_raw_answer(std::span(outcome.answer.raw.data.get(), outcome.answer.raw.size));
          // Released here rather than on the main thread: the page gets the file.
          if (outcome.sealed)
            outcome.answer = IpcAnswer{outcome.answer.form, 200, {}, {}, outcome.answer.head_size};
        }
        return outcome;
      },
      [&shell, view = ObjectRef<WebKitWebView>::share(view), reply = std::move(reply),
       files = window->answer_files()](Outcome outcome) mutable {
        reply.set_command_duration(outcome.command_ms);
        // Without a memory file (not asked for, too small, or not made) the
        // bytes go in the body.
        if (!outcome.file && !outcome.sealed) return reply.send(std::move(outcome.answer));
        if (!shell.find_window(view.get())) return reply.send(rejection_answer("окно страницы уже закрыто"));
        // A Bytes answer names the size of its head beside the delivery.
        std::optional<std::size_t> head;
        if (outcome.answer.form == AnswerForm::Bytes) head = outcome.answer.head_size;
        auto finish = [reply = std::move(reply),
                       head](std::expected<std::uint64_t, std::string> delivered) mutable {
          if (delivered) return reply.send_handoff(*delivered, head);
          reply.send(rejection_answer("ответ не передан странице: " + delivered.error()));
        };
        if (!outcome.file) {
          const SealedAnswer sealed = std::move(*outcome.sealed);
          return hand_off_raw_answer(view.get(), sealed.fd(), sealed.size(), std::move(finish));
        }
        auto reader = outcome.file->open_for_reading();
        if (!reader) return finish(std::unexpected(reader.error()));
        const std::size_t size = outcome.file->size();
        // The file is used again once the helper has read it, and only for this page.
        hand_off_raw_answer(
            view.get(), *reader, size,
            [finish = std::move(finish), files = std::move(files),
             file = std::move(*outcome.file)](std::expected<std::uint64_t, std::string> delivered) mutable {
              if (delivered) files->give_back(std::move(file));
              finish(std::move(delivered));
            });
        ::close(*reader);
      });
}

}  // namespace tavorin::shell
