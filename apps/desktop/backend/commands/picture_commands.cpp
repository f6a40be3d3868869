// Pictures: a picture file turned into a one-page PDF (image_to_pdf), and a
// picture placed on a page of an open document (add_image).
#include "args/command_args.h"
#include "args/structured_decoding.h"
#include "commands/open_document.h"
#include "compose/picture_to_pdf.h"
#include "identity/app_folders.h"
#include "identity/private_dirs.h"
#include "identity/private_temp_dir.h"
#include "json/json_writer.h"
#include "live_edits/place_image.h"
#include "protocol/command_table.h"

namespace tavorin::backend {
namespace {

Answer image_to_pdf(AppHandle& app, std::string path) {
  // The picture cache, which the start-up empties: in the cache folder, or
  // in the temporary folder when no home folder is known.
  auto cache = app.app_cache_dir();
  const std::filesystem::path folder = cache ? *cache / platform::kPictureCacheFolderName
                                             : platform::temporary_dir() / platform::kPictureCacheFolderName;
  auto written = pdf::convert_picture_file_to_pdf(path, folder, platform::create_private_dirs);
  if (!written) return error_answer(written.error());
  json::JsonWriter writer;
  writer.string(*written);
  return JsonAnswer{writer.take()};
}

// {"width", "height", "rgba"}, or the array of the three.
args::Decoded<pdf::ImageInput> decode_image_input(json::JsonRef value) {
  static const args::Member<pdf::ImageInput> kMembers[] = {
      args::member("width", &pdf::ImageInput::width, args::decode_u32),
      args::member("height", &pdf::ImageInput::height, args::decode_u32),
      args::member("rgba", &pdf::ImageInput::rgba, args::decode_byte_array),
  };
  return args::decode_struct<pdf::ImageInput>(value, "ImageInput", kMembers);
}

// The registry mutex is held for the whole edit; the PDFium lock is taken
// inside it.
Answer add_image(AppState& state, std::uint32_t doc_id, std::uint32_t page_index, pdf::ImageInput image,
                 float x, float y, float width, float height) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) -> Answer {
    auto index = pdf::add_image_to_page(document, page_index, std::move(image), x, y, width, height);
    if (!index) return error_answer(index.error());
    return JsonAnswer{std::to_string(*index)};
  });
}

const CommandRegistration kImageToPdf{"image_to_pdf",
                                      make_command(image_to_pdf, arg::app, arg::string("path"))};

const CommandRegistration kAddImage{
    "add_image", make_command(add_image, arg::state, arg::u32("docId"), arg::u32("pageIndex"),
                              arg::record<pdf::ImageInput>("image", decode_image_input), arg::f32("x"),
                              arg::f32("y"), arg::f32("width"), arg::f32("height"))};

}  // namespace
}  // namespace tavorin::backend
