// Saving an edit plan to a file, and the form fields the plan's fills name.
#include <algorithm>
#include <fmt/format.h>

#include "args/command_args.h"
#include "args/edit_plan_decoding.h"
#include "commands/open_document.h"
#include "compose/save_plan.h"
#include "forms/form_field_listing.h"
#include "json/json_writer.h"
#include "protocol/command_table.h"

namespace tavorin::backend {
namespace {

template <typename Item, typename Id>
std::vector<std::uint32_t> sorted_ids(const std::vector<Item>& items, Id id_of) {
  std::vector<std::uint32_t> ids;
  ids.reserve(items.size());
  for (const Item& item : items) ids.push_back(id_of(item));
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The save's steps, told to the page as they begin, and how far each is
// ({"step","done","total"}: done of total answers or pages; total 0 for a
// step without a count), no more often than the save's counter allows.
inline constexpr std::string_view kSaveProgressEvent = "tavorin://save-progress";

const char* step_name(pdf::SaveStep step) {
  switch (step) {
    case pdf::SaveStep::Filling: return "filling";
    case pdf::SaveStep::Assembling: return "assembling";
    case pdf::SaveStep::Writing: return "writing";
    case pdf::SaveStep::Finishing: return "finishing";
  }
  return "writing";
}

// Holds the registry and then the signature set for the whole save, so the
// sources and signature pictures stay alive and unchanged; the open
// documents are only read.
Answer apply_plan(AppHandle& app, AppState& state, pdf::EditPlan plan, std::string path) {
  auto registry = state.registry.lock();
  auto signatures = state.signatures.lock();

  pdf::SourceMap sources;
  for (std::uint32_t id : sorted_ids(plan.pages, [](const pdf::PlannedPage& page) { return page.source; })) {
    auto document = registry->get_document(id);
    if (!document) return error_answer(document.error());
    sources.emplace(id, *document);
  }
  pdf::StampSignatureMap pictures;
  for (std::uint32_t id : sorted_ids(plan.stamps, [](const pdf::Stamp& stamp) { return stamp.signature; })) {
    const pdf::ExtractedSignature* picture = signatures->find(id);
    if (!picture) {
      return error_answer(pdf::CoreError::unsupported(fmt::format("подпись {} не найдена в библиотеке", id)));
    }
    pictures.emplace(id, picture);
  }

  const pdf::SaveProgress progress{[&app](const pdf::SaveCount& count) {
    app.emit(kSaveProgressEvent, fmt::format(R"({{"step":"{}","done":{},"total":{}}})", step_name(count.step),
                                             count.done, count.total));
  }};
  auto saved = pdf::save_edit_plan(plan, sources, pictures, path, &progress);
  if (!saved) return error_answer(saved.error());
  json::JsonWriter out(128);
  out.begin_object()
      .field("path", std::string_view(path))
      .field("byteLen", saved->byte_len)
      .field("pageCount", saved->page_count);
  // Fields of a later source whose names the output already had, made
  // unique: the person is told, since fills and scripts name fields. Only
  // a save that renamed any says so.
  if (!saved->renamed_fields.empty()) {
    out.key("renamedFields").begin_array();
    for (const auto& [from, to] : saved->renamed_fields) {
      out.begin_object().field("from", std::string_view(from)).field("to", std::string_view(to)).end_object();
    }
    out.end_array();
  }
  out.end_object();
  return JsonAnswer{out.take()};
}

Answer form_fields(AppState& state, std::uint32_t doc_id) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    const std::vector<pdf::FormFieldInfo> fields = pdf::list_form_fields(document);
    json::JsonWriter out(64 + fields.size() * 160);
    out.begin_array();
    for (const pdf::FormFieldInfo& field : fields) {
      out.begin_object()
          .field("name", std::string_view(field.name))
          .field("required", field.required)
          .field("kind", std::string_view(pdf::field_kind_name(field.kind)))
          .field("page", field.page)
          .field("x", field.x)
          .field("y", field.y)
          .field("width", field.width)
          .field("height", field.height)
          .key("value");
      if (field.value) {
        out.string(*field.value);
      } else {
        out.null();
      }
      out.key("options").begin_array();
      for (const std::string& option : field.options) out.string(option);
      out.end_array()
          .field("readOnly", field.read_only)
          .field("multiline", field.multiline)
          .key("exportValue");
      if (field.export_value) {
        out.string(*field.export_value);
      } else {
        out.null();
      }
      out.end_object();
    }
    out.end_array();
    return JsonAnswer{out.take()};
  });
}

const CommandRegistration kApplyPlan{
    "apply_plan",
    make_command(apply_plan, arg::app, arg::state, arg::record<pdf::EditPlan>("plan", args::decode_edit_plan),
                 arg::string("path"))};

const CommandRegistration kFormFields{"form_fields",
                                      make_command(form_fields, arg::state, arg::u32("docId"))};

}  // namespace
}  // namespace tavorin::backend
