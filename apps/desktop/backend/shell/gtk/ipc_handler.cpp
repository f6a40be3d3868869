#include "gtk/ipc_handler.h"

#include <libsoup/soup.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/command_lanes.h"
#include "core/ipc_request.h"
#include "core/page_origin.h"
#include "gtk/answer_delivery.h"
#include "gtk/command_run.h"
#include "gtk/ipc_reply.h"
#include "gtk/object_ref.h"
#include "gtk/page_window.h"
#include "gtk/shell_app.h"
#include "gtk/shell_operations.h"

namespace tavorin::shell {

namespace {

// A request of the page's own, in one of our windows, named and with its body.
struct PageRequest {
  WebKitWebView* view;
  PageWindow* window;
  std::string name;
  std::string body;
};

std::optional<PageRequest> check_page_request(ShellApp& shell, WebKitURISchemeRequest* request,
                                              IpcReply& reply);
std::optional<CommandRequest> check_command_request(WebKitURISchemeRequest* request, PageRequest page,
                                                    IpcReply& reply);
void queue_command(ShellApp& shell, WebKitWebView* view, CommandRequest command, IpcReply reply);

}  // namespace

void handle_ipc_request(ShellApp& shell, WebKitURISchemeRequest* request) {
  IpcReply reply(request);
  std::optional<PageRequest> page = check_page_request(shell, request, reply);
  if (!page) return;
  if (page->name.starts_with("plugin:"))
    return run_shell_operation(shell, *page->window, page->name, page->body, std::move(reply));
  WebKitWebView* view = page->view;
  std::optional<CommandRequest> command = check_command_request(request, std::move(*page), reply);
  if (!command) return;
  queue_command(shell, view, std::move(*command), std::move(reply));
}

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

// The checks every request gets: our page, in our window, POSTing a name.
// A request that fails one is answered here (a preflight too).
std::optional<PageRequest> check_page_request(ShellApp& shell, WebKitURISchemeRequest* request,
                                              IpcReply& reply) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  PageWindow* window = view ? shell.find_window(view) : nullptr;
  const char* view_uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!window || !ipc_request_allowed(origin_of(request), view_uri ? view_uri : "")) {
    reply.send(rejection_answer("запрос пришёл не со страницы приложения"));
    return std::nullopt;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::strcmp(method, "OPTIONS") == 0) {
    reply.send_preflight();
    return std::nullopt;
  }
  if (!method || std::strcmp(method, "POST") != 0) {
    reply.send(rejection_answer("команды принимаются только запросом POST"));
    return std::nullopt;
  }
  auto name = command_from_ipc_path(webkit_uri_scheme_request_get_path(request));
  if (!name) {
    reply.send(rejection_answer("в запросе нет имени команды"));
    return std::nullopt;
  }
  return PageRequest{view, window, std::move(*name), read_body(request)};
}

// The checks of a backend command's transport: the address's options, and
// the byte region its references name (after the JSON text in the body, or
// handed over beside the request). A request that fails one is answered here.
std::optional<CommandRequest> check_command_request(WebKitURISchemeRequest* request, PageRequest page,
                                                    IpcReply& reply) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const auto options = ipc_request_options(uri ? uri : "");
  if (!options) {
    reply.send(rejection_answer("непонятный адрес запроса"));
    return std::nullopt;
  }
  std::optional<MappedBytes> beside;
  if (options->beside_id) {
    beside = page.window->request_bytes().take(*options->beside_id);
    if (!beside) {
      reply.send(rejection_answer("байты запроса не дошли до приложения"));
      return std::nullopt;
    }
  } else if (options->head_size && *options->head_size > page.body.size()) {
    reply.send(rejection_answer("заголовок запроса длиннее самого запроса"));
    return std::nullopt;
  }
  return CommandRequest{std::move(page.name), std::move(page.body), *options, std::move(beside),
                        page.window->answer_files()};
}

// The command runs on the worker; the reply is finished on the main loop,
// where the view is looked up again in case its window has gone.
void queue_command(ShellApp& shell, WebKitWebView* view, CommandRequest command, IpcReply reply) {
  auto files = command.files;
  const JobLane lane = command_lane(command.name);
  shell.worker().submit<CommandOutcome>(
      lane, [&shell, command = std::move(command)]() mutable { return run_command(shell, command); },
      [&shell, view = ObjectRef<WebKitWebView>::share(view), reply = std::move(reply),
       files = std::move(files)](CommandOutcome outcome) mutable {
        deliver_command_outcome(shell, view.get(), std::move(reply), std::move(outcome), std::move(files));
      });
}

}  // namespace

}  // namespace tavorin::shell
