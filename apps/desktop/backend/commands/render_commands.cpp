// render_page and render_region: a page, or a piece of a page image, as raw
// RGBA bytes behind an 8-byte header (width and height, u32 little-endian).
#include <new>

#include "args/command_args.h"
#include "commands/open_document.h"
#include "protocol/command_table.h"
#include "render/page_render.h"

namespace tavorin::backend {
namespace {

void write_u32_le(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The registry stays locked for the whole render; the engine draws straight
// into the answer behind its header (in memory the requester lends, when it
// does), so the pixels are never copied. A page not drawn within the time
// limit answers so and lets the engine go to the other commands.
Answer render(AppState& state, RawAnswerLender* lender, std::uint32_t doc_id, std::uint32_t index,
              const pdf::SizeRequest& request) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    RawAnswer answer;
    auto size = pdf::render_page_into(
        document, index, request,
        [&](std::uint32_t width, std::uint32_t height) -> std::uint8_t* {
          const std::size_t bytes = 8 + std::size_t{width} * height * 4;
          answer.lent = lender ? lender->lend(bytes) : nullptr;
          if (!answer.lent) {
            answer.data.reset(new (std::nothrow) std::uint8_t[bytes]);
            if (!answer.data) return nullptr;
          }
          answer.size = bytes;
          return answer.bytes() + 8;
        },
        pdf::kPictureTimeLimit);
    if (!size) return error_answer(size.error());
    write_u32_le(answer.bytes(), size->width);
    write_u32_le(answer.bytes() + 4, size->height);
    return answer;
  });
}

Answer render_page(AppState& state, RawAnswerLender* lender, std::uint32_t doc_id, std::uint32_t index,
                   std::uint32_t width) {
  return render(state, lender, doc_id, index, pdf::WidthRequest{width});
}

Answer render_region(AppState& state, RawAnswerLender* lender, std::uint32_t doc_id, std::uint32_t index,
                     std::uint32_t full_width, std::int32_t x, std::int32_t y, std::uint32_t width,
                     std::uint32_t height) {
  return render(state, lender, doc_id, index, pdf::RegionRequest{full_width, x, y, width, height});
}

const CommandRegistration kRenderPage{
    "render_page", make_command(render_page, arg::state, arg::lender, arg::u32("docId"), arg::u32("index"),
                                arg::u32("width"))};

const CommandRegistration kRenderRegion{
    "render_region",
    make_command(render_region, arg::state, arg::lender, arg::u32("docId"), arg::u32("index"),
                 arg::u32("fullWidth"), arg::i32("x"), arg::i32("y"), arg::u32("width"), arg::u32("height"))};

}  // namespace
}  // namespace tavorin::backend
