#include "gtk/ipc_reply.h"

#include <libsoup/soup.h>

#include <fmt/format.h>

#include <string>

#include "core/app_config.h"

namespace tavorin::shell {

IpcReply::IpcReply(WebKitURISchemeRequest* request) : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

IpcReply::IpcReply(IpcReply&& other) noexcept : request_(other.request_), command_ms_(other.command_ms_) {
  other.request_ = nullptr;
}

IpcReply::~IpcReply() {
  if (request_) send(rejection_answer("запрос остался без ответа"));
}

void IpcReply::finish(int status, const char* content_type, GBytes* body, AnswerForm form, const char* handoff_id) {
  if (!request_) return;
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  // The header map replaces the one set_content_type fills, so the type goes in it too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_set_content_type(headers, content_type, nullptr);
  const std::string origin(kPageOrigin);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
  soup_message_headers_append(headers, "Access-Control-Expose-Headers",
                              "X-Tavorin-Answer, X-Tavorin-Handoff, Server-Timing");
  if (command_ms_ >= 0) {
    soup_message_headers_append(headers, "Server-Timing", fmt::format("command;dur={:.3f}", command_ms_).c_str());
  }
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Tavorin-Answer", std::string(answer_form_name(form)).c_str());
  if (handoff_id) soup_message_headers_append(headers, "X-Tavorin-Handoff", handoff_id);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request_, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_object_unref(request_);
  request_ = nullptr;
}

void IpcReply::send(IpcAnswer answer) {
  if (answer.form == AnswerForm::Raw) {
    std::uint8_t* data = answer.raw.data.release();
    GBytes* body = g_bytes_new_with_free_func(data, answer.raw.size,
                                              [](gpointer bytes) { delete[] static_cast<std::uint8_t*>(bytes); },
                                              data);
    finish(answer.status, "application/octet-stream", body, answer.form, nullptr);
    g_bytes_unref(body);
    return;
  }
  const char* type = answer.form == AnswerForm::Rejection ? "text/plain; charset=utf-8" : "application/json";
  auto* text = new std::string(std::move(answer.text));
  GBytes* body = g_bytes_new_with_free_func(text->data(), text->size(),
                                            [](gpointer owned) { delete static_cast<std::string*>(owned); }, text);
  finish(answer.status, type, body, answer.form, nullptr);
  g_bytes_unref(body);
}

void IpcReply::send_handoff(std::uint64_t id) {
  GBytes* body = g_bytes_new_static("", 0);
  finish(200, "application/octet-stream", body, AnswerForm::Handoff, std::to_string(id).c_str());
  g_bytes_unref(body);
}

void IpcReply::send_preflight() {
  if (!request_) return;
  GBytes* body = g_bytes_new_static("", 0);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, 0);
  webkit_uri_scheme_response_set_status(response, 204, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_set_content_type(headers, "text/plain", nullptr);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kPageOrigin).c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers", "content-type");
  soup_message_headers_append(headers, "Access-Control-Max-Age", "600");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request_, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
  g_object_unref(request_);
  request_ = nullptr;
}

}  // namespace tavorin::shell
