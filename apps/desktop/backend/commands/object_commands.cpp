// The page-object commands: records of a page's objects or of one object,
// live edits of an object or of a group of objects as one change, and whether covering an area would leave
// text in the file.
#include "args/command_args.h"
#include "args/live_op_decoding.h"
#include "commands/object_records_json.h"
#include "commands/open_document.h"
#include "live_edits/live_edit.h"
#include "objects/describe_objects.h"
#include "objects/redaction_check.h"
#include "protocol/command_table.h"

namespace tavorin::backend {
namespace {

// Detailed records unless `brief` is true.
Answer list_objects(AppState& state, std::uint32_t doc_id, std::uint32_t page, std::optional<bool> brief) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    const auto detail = brief.value_or(false) ? pdf::DescriptionDetail::Brief : pdf::DescriptionDetail::Full;
    auto infos = pdf::list_page_objects(document, page, detail);
    if (!infos) return error_answer(infos.error());
    json::JsonWriter out(96 * infos->size() + 2);
    write_object_list(out, *infos);
    return JsonAnswer{out.take()};
  });
}

// One detailed record, or null when the page has no such object.
Answer object_info(AppState& state, std::uint32_t doc_id, std::uint32_t page, std::uint32_t index) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    auto info = pdf::describe_object_at(document, page, index);
    if (!info) return error_answer(info.error());
    json::JsonWriter out;
    if (*info) {
      write_page_object(out, **info);
    } else {
      out.null();
    }
    return JsonAnswer{out.take()};
  });
}

// Null once the object is changed in the open document.
Answer edit_object(AppState& state, std::uint32_t doc_id, std::uint32_t page, std::uint32_t object,
                   pdf::LiveOp op) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    if (auto edited = pdf::edit_page_object(document, page, object, op); !edited) {
      return error_answer(edited.error());
    }
    return JsonAnswer{"null"};
  });
}

// Null once every object of the group is changed; on a failure nothing is.
Answer edit_objects(AppState& state, std::uint32_t doc_id, std::uint32_t page,
                    std::vector<pdf::ObjectLiveEdit> edits) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    if (auto edited = pdf::edit_page_objects(document, page, edits); !edited) {
      return error_answer(edited.error());
    }
    return JsonAnswer{"null"};
  });
}

// True when a cover over the area (fractions of the page as displayed)
// would leave text in the file.
Answer redaction_blocked(AppState& state, std::uint32_t doc_id, std::uint32_t page, float x, float y,
                         float width, float height) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    auto blocked = pdf::redaction_blocked(document, page, {x, y, width, height});
    if (!blocked) return error_answer(blocked.error());
    return JsonAnswer{*blocked ? "true" : "false"};
  });
}

const CommandRegistration kListObjects{
    "list_objects",
    make_command(list_objects, arg::state, arg::u32("docId"), arg::u32("page"), arg::optional_bool("brief"))};
const CommandRegistration kObjectInfo{"object_info", make_command(object_info, arg::state, arg::u32("docId"),
                                                                  arg::u32("page"), arg::u32("index"))};
const CommandRegistration kEditObject{
    "edit_object", make_command(edit_object, arg::state, arg::u32("docId"), arg::u32("page"),
                                arg::u32("object"), arg::record<pdf::LiveOp>("op", args::decode_live_op))};
const CommandRegistration kEditObjects{
    "edit_objects",
    make_command(edit_objects, arg::state, arg::u32("docId"), arg::u32("page"),
                 arg::record<std::vector<pdf::ObjectLiveEdit>>("edits", args::decode_live_edits))};
const CommandRegistration kRedactionBlocked{
    "redaction_blocked", make_command(redaction_blocked, arg::state, arg::u32("docId"), arg::u32("page"),
                                      arg::f32("x"), arg::f32("y"), arg::f32("width"), arg::f32("height"))};

}  // namespace
}  // namespace tavorin::backend
