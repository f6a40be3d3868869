#include "objects/file_pictures.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "files/inline_pictures.h"
#include "files/picture_samples.h"
#include "files/saved_pdf_streams.h"
#include "page_content/content_lexer.h"
#include "page_content/saved_page_objects.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Forms are followed this deep, as a cover follows them.
constexpr int kDeepestForm = 32;

struct Candidate {
  std::span<const std::uint8_t> data;
  PdfValue dictionary;
  std::optional<PdfValue> spaces;        // the ColorSpace dictionary of the resources it is drawn with
  const std::string* content = nullptr;  // an inline picture's content
  std::optional<bool> cuttable;          // answered on first ask
};

bool is_space(std::uint8_t c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
}

}  // namespace

struct FilePictures::Read {
  std::vector<std::uint8_t> bytes;  // the file read whole, when the engine reads it from one
  std::optional<SavedPdf> file;
  std::deque<std::string> contents;  // the contents inline pictures lie in
  std::vector<Candidate> pictures;
  std::set<std::uint32_t> forms_seen;

  void walk(const PdfValue* resources_value, const std::string* content, int depth) {
    const auto resources = dictionary_of(*file, resources_value);
    const auto spaces = resources ? dictionary_of(*file, resources->find("ColorSpace")) : std::nullopt;
    if (content) {
      if (const auto tokens = read_content_tokens(*content)) {
        for (const ContentToken& token : *tokens) {
          if (token.kind != ContentToken::Kind::InlineImage || token.data_end < token.data_begin ||
              token.data_end > content->size()) {
            continue;
          }
          pictures.push_back(
              {std::span(reinterpret_cast<const std::uint8_t*>(content->data()) + token.data_begin,
                         token.data_end - token.data_begin),
               inline_picture_dictionary(token.value), spaces, content, std::nullopt});
        }
      }
    }
    const auto xobjects = resources ? dictionary_of(*file, resources->find("XObject")) : std::nullopt;
    if (!xobjects) return;
    for (const auto& [name, entry] : xobjects->entries) {
      if (entry.kind != Kind::Reference) continue;
      const auto object = file->object(entry.object);
      if (!object || !object->is_stream) continue;
      const PdfValue* subtype = object->value.find("Subtype");
      if (!subtype || subtype->kind != Kind::Name) continue;
      if (subtype->text == "Image") {
        if (const auto data = file->stream_data(*object))
          pictures.push_back({*data, object->value, spaces, nullptr, std::nullopt});
      } else if (subtype->text == "Form" && depth < kDeepestForm && forms_seen.insert(entry.object).second) {
        auto form_content = decoded_stream(*file, *object);
        if (!form_content) continue;
        contents.push_back(std::move(*form_content));
        const PdfValue* own = object->value.find("Resources");
        walk(own ? own : resources_value, &contents.back(), depth + 1);
      }
    }
  }

  bool answer(Candidate& picture) {
    if (picture.cuttable) return *picture.cuttable;
    const PdfValue* spaces = picture.spaces ? &*picture.spaces : nullptr;
    bool cuttable = false;
    if (picture.content) {
      cuttable = inline_picture_kind(*file, *picture.content, picture.dictionary, spaces) &&
                 picture_samples(*file, picture.dictionary, picture.data, CoveredLook::White, spaces,
                                 *picture.content);
    } else {
      cuttable = picture_samples(*file, picture.dictionary, picture.data, CoveredLook::White).has_value();
    }
    picture.cuttable = cuttable;
    return cuttable;
  }
};

FilePictures::FilePictures(const OwnedDocument& document, std::uint32_t page)
    : document_(document), page_(page) {}

FilePictures::~FilePictures() = default;

std::optional<bool> FilePictures::cuttable(std::span<const std::uint8_t> raw) {
  if (!read_) {
    read_ = std::make_unique<Read>();
    std::span<const std::uint8_t> bytes = document_.source().data;
    const LoadedDocument& loaded = document_.loaded();
    // Read, not mapped: a file another program cuts short meanwhile ends
    // the reading instead of the process.
    if (bytes.empty() && loaded.source_fd() >= 0 && !loaded.source_rewritten()) {
      read_->bytes.resize(loaded.byte_len());
      std::size_t done = 0;
      while (done < read_->bytes.size()) {
        const ssize_t got = ::pread(loaded.source_fd(), read_->bytes.data() + done,
                                    read_->bytes.size() - done, static_cast<off_t>(done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
      }
      if (done == read_->bytes.size()) bytes = read_->bytes;
    }
    if (!bytes.empty()) read_->file = SavedPdf::read(bytes, CrossReferences::TablesAndStreams);
    const auto page = read_->file ? find_saved_page(*read_->file, page_) : std::nullopt;
    if (page) {
      auto content = page_content(*read_->file, page->object.value);
      read_->contents.push_back(content ? std::move(*content) : std::string());
      read_->walk(page->resources ? &*page->resources : nullptr, content ? &read_->contents.back() : nullptr,
                  0);
    }
  }
  // Several pictures may be stored alike: the picture is cut when each is.
  std::optional<bool> answer;
  for (Candidate& picture : read_->pictures) {
    // An inline picture's data as the content lexer reads it may end in
    // the white space before its EI.
    const auto data = picture.data;
    if (data.size() < raw.size() || !std::equal(raw.begin(), raw.end(), data.begin())) continue;
    if (!picture.content && data.size() != raw.size()) continue;
    if (!std::all_of(data.begin() + static_cast<std::ptrdiff_t>(raw.size()), data.end(), is_space)) continue;
    answer = answer.value_or(true) && read_->answer(picture);
  }
  return answer;
}

}  // namespace tavorin::pdf
