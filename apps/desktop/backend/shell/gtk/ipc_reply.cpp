/*
 * Answers one custom-scheme request once. IpcReply holds a reference to the request. finish and
 * send_preflight build a response and drop that reference, so later calls do nothing, and the
 * destructor sends a rejection if no answer went out. send picks the body and content type from
 * the answer form; send_handoff sends an empty body with the handoff id in a header. Each finished
 * answer allows the page origin, exposes the custom headers and forbids caching.
 */
#include "gtk/ipc_reply.h"

#include <libsoup/soup.h>

#include <fmt/format.h>

#include <string>

#include "core/app_config.h"

namespace tavorin::shell {

IpcReply::IpcReply(WebKitURISchemeRequest* request)
    : request_(ObjectRef<WebKitURISchemeRequest>::share(request)) {}

IpcReply::~IpcReply() {
  // A reply dropped unanswered, for example by a callback that never ran, still finishes the
  // request.
  if (request_) send(rejection_answer("запрос остался без ответа"));
}

void IpcReply::finish(int status, const char* content_type, GBytes* body, AnswerForm form,
                      const char* handoff_id, std::optional<std::size_t> head) {
  // Already answered: nothing is sent twice.
  if (!request_) return;
  const auto stream = ObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body));
  const auto response = ObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  // The header map replaces the one set_content_type fills, so the type goes in it too.
  // The response takes it over (set_http_headers).
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_set_content_type(headers, content_type, nullptr);
  const std::string origin(kPageOrigin);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
  soup_message_headers_append(headers, "Access-Control-Expose-Headers",
                              "X-Tavorin-Answer, X-Tavorin-Handoff, X-Tavorin-Head, Server-Timing");
  // Only a non-negative time is reported; for example, 12.3456 ms becomes "command;dur=12.346".
  if (command_ms_ >= 0) {
    soup_message_headers_append(headers, "Server-Timing",
                                fmt::format("command;dur={:.3f}", command_ms_).c_str());
  }
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Tavorin-Answer", std::string(answer_form_name(form)).c_str());
  if (handoff_id) soup_message_headers_append(headers, "X-Tavorin-Handoff", handoff_id);
  if (head) soup_message_headers_append(headers, "X-Tavorin-Head", std::to_string(*head).c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request_.get(), response.get());
  request_.reset();
}

void IpcReply::send(IpcAnswer answer) {
  if (answer.form == AnswerForm::Raw || answer.form == AnswerForm::Bytes) {
    // The raw buffer moves into the GBytes without a copy and is freed with delete[] when the body
    // is released.
    std::uint8_t* data = answer.raw.data.release();
    g_autoptr(GBytes) body = g_bytes_new_with_free_func(
        data, answer.raw.size, [](gpointer bytes) { delete[] static_cast<std::uint8_t*>(bytes); }, data);
    std::optional<std::size_t> head;
    // The head size header is sent only for the Bytes form.
    if (answer.form == AnswerForm::Bytes) head = answer.head_size;
    finish(answer.status, "application/octet-stream", body, answer.form, nullptr, head);
    return;
  }
  const char* type = answer.form == AnswerForm::Rejection ? "text/plain; charset=utf-8" : "application/json";
  // The text moves to a heap string that the GBytes points into and deletes on release, so the
  // body is not copied.
  auto* text = new std::string(std::move(answer.text));
  g_autoptr(GBytes) body = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, text);
  finish(answer.status, type, body, answer.form, nullptr);
}

void IpcReply::send_handoff(std::uint64_t id, std::optional<std::size_t> head) {
  // The bytes travel by the handoff, so the body is empty and the id goes out as a decimal header.
  g_autoptr(GBytes) body = g_bytes_new_static("", 0);
  finish(200, "application/octet-stream", body, AnswerForm::Handoff, std::to_string(id).c_str(), head);
}

void IpcReply::send_preflight() {
  if (!request_) return;
  g_autoptr(GBytes) body = g_bytes_new_static("", 0);
  const auto stream = ObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body));
  const auto response =
      ObjectRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), 0));
  webkit_uri_scheme_response_set_status(response.get(), 204, nullptr);
  // The response takes the header map over (set_http_headers).
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_set_content_type(headers, "text/plain", nullptr);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kPageOrigin).c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers", "content-type");
  // Lets the browser reuse this preflight answer for 600 seconds.
  soup_message_headers_append(headers, "Access-Control-Max-Age", "600");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request_.get(), response.get());
  request_.reset();
}

}  // namespace tavorin::shell
